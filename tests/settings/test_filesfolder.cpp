/*
 * Checks where the program keeps its files and how that folder comes to exist. The path rules are
 * tried on a function that takes both variables as arguments, and then on the real process
 * environment, which guard objects change and put back. The folder tests each build a temporary
 * fixture, make there what the data row says exists already, call the code, and then look at the
 * folders, their modes and the files that must have survived. Environment and umask belong to the
 * whole process, so a guard has to live exactly as long as the calls that depend on it.
 */
#include "settings/DoubleClickFile.h"
#include "settings/FilesFolder.h"
#include "settings/ProgramFiles.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QTest>

#include <cstdlib>
#include <optional>

using namespace SettingsTest;

namespace {

// Sets or unsets one environment variable for the life of the object.
class EnvironmentVariable final
{
public:
    // A null value unsets the variable and "" sets it to an empty text; the tests need both
    // states, since code reading the environment can tell them apart.
    EnvironmentVariable(const char *name, const char *value)
        : m_name(name)
    {
        // The old text is copied before the change, because setenv and unsetenv may invalidate
        // what getenv points to.
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Two guards on one variable must end in the reverse order of their making, which nested
    // scopes ensure; otherwise the wrong value would be left behind.
    ~EnvironmentVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char *m_name;
    // Empty when the variable was unset before, which is not the same as set to "".
    std::optional<std::string> m_old;
};

// Sets the umask for the life of the object.
class Umask final
{
public:
    // umask sets the new mask and returns the old one in a single call, so the old mask needs no
    // separate read.
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {}
    ~Umask() { ::umask(m_old); }
    // A copy would put the old mask back a second time, at the end of its own life.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_old;
};

// The permission bits of a path, following links; -1 when it is not a folder.
int folderMode(const std::string &path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    // 07777 keeps the set-user, set-group and sticky bits beside the nine permission bits, so an
    // unexpected one of these shows up too.
    return static_cast<int>(st.st_mode & 07777);
}

// A null pointer where a test row leaves a variable unset.
const char *orNull(const QByteArray &value)
{
    // QByteArray() is null and QByteArray("") is not, so a row can ask for an unset or an empty
    // variable. The pointer leads into value and is good only while value lives.
    return value.isNull() ? nullptr : value.constData();
}

} // namespace

class TestFilesFolder final : public QObject
{
    Q_OBJECT

private slots:
    void usersOwnFolderOf_data();
    void usersOwnFolderOf();
    void withoutHomeTheAccountsHomeCounts();
    void filesFolderByPlace();
    void makesTheFolderWithItsParents_data();
    void makesTheFolderWithItsParents();
    void aFolderThatCannotBeMadeIsNamed_data();
    void aFolderThatCannotBeMadeIsNamed();
    void madeFoldersAreTheUsersAlone_data();
    void madeFoldersAreTheUsersAlone();
};

// An empty expected path means that no usable home was found. In that column null and empty
// compare equal; in the two input columns the difference counts.
void TestFilesFolder::usersOwnFolderOf_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray unset;
    QTest::newRow("data home") << QByteArray("/data") << QByteArray("/home/u")
                               << QByteArray("/data/XQTimer");
    // Slashes at the end go before the name is added: /data// gives /data/XQTimer.
    QTest::newRow("data home with a slash")
        << QByteArray("/data//") << QByteArray("/home/u") << QByteArray("/data/XQTimer");
    QTest::newRow("relative data home is ignored") << QByteArray("data") << QByteArray("/home/u")
                                                   << QByteArray("/home/u/.local/share/XQTimer");
    QTest::newRow("empty data home")
        << QByteArray("") << QByteArray("/home/u") << QByteArray("/home/u/.local/share/XQTimer");
    QTest::newRow("no data home") << unset << QByteArray("/home/u/")
                                  << QByteArray("/home/u/.local/share/XQTimer");
    // The root is itself a slash, and the result must still begin with exactly one.
    QTest::newRow("home is the root")
        << unset << QByteArray("/") << QByteArray("/.local/share/XQTimer");
    // 0xE9 and 0xE0 are Latin-1 letters that do not form valid UTF-8 here, so a conversion on the
    // way would change them.
    QTest::newRow("bytes kept") << QByteArray("/d\xe9j\xe0") << unset
                                << QByteArray("/d\xe9j\xe0/XQTimer");
    QTest::newRow("relative home") << unset << QByteArray("home") << QByteArray();
    QTest::newRow("no home at all") << unset << unset << QByteArray();
    QTest::newRow("empty home") << QByteArray("") << QByteArray("") << QByteArray();
}

void TestFilesFolder::usersOwnFolderOf()
{
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(UsersOwnFolderOf(orNull(xdgDataHome), orNull(home))),
             expected);
}

void TestFilesFolder::withoutHomeTheAccountsHomeCounts()
{
    // Unset for the whole test, because an absolute data home would win over HOME.
    const EnvironmentVariable data("XDG_DATA_HOME", nullptr);
    std::string expected;
    {
        // The account's home differs between machines, so the path found without HOME is kept and
        // serves as the expected value for the empty HOME below.
        const EnvironmentVariable home("HOME", nullptr);
        expected = UsersOwnFolder();
    }
    QVERIFY(!expected.empty());
    QVERIFY(expected.ends_with("/.local/share/XQTimer"));
    {
        const EnvironmentVariable home("HOME", "");
        QCOMPARE(UsersOwnFolder(), expected);
    }
    const EnvironmentVariable home("HOME", "/somewhere/else");
    QCOMPARE(UsersOwnFolder(), std::string("/somewhere/else/.local/share/XQTimer"));
}

void TestFilesFolder::filesFolderByPlace()
{
    // Set for both calls: the place beside the program must ignore it, and the user's own folder
    // must not depend on who runs the test.
    const EnvironmentVariable data("XDG_DATA_HOME", "/data");
    QCOMPARE(FilesFolder(FilesPlace::BesideProgram, ProgramFolderOf("/usr/lib/xqtm/XQTM")),
             std::string("/usr/lib/xqtm"));
    QCOMPARE(FilesFolder(FilesPlace::UsersOwnFolder, ProgramFolderOf("/usr/lib/xqtm/XQTM")),
             std::string("/data/XQTimer"));
}

void TestFilesFolder::makesTheFolderWithItsParents_data()
{
    // Bytes rather than a QString, because the parent in the last row is not valid UTF-8 and has
    // to reach the file system unchanged.
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<QStringList>("existing"); // made before, as folders
    QTest::newRow("first start, no data home yet")
        << QByteArray(".local/share/XQTimer") << QStringList();
    QTest::newRow("data home exists")
        << QByteArray(".local/share/XQTimer") << QStringList{".local/share"};
    QTest::newRow("folder exists") << QByteArray("XQTimer") << QStringList{"XQTimer"};
    QTest::newRow("both exist") << QByteArray("XQTimer") << QStringList{"XQTimer/ダブルクリック"};
    QTest::newRow("a Latin-1 parent") << QByteArray("d\xe9j\xe0/XQTimer") << QStringList();
}

void TestFilesFolder::makesTheFolderWithItsParents()
{
    QFETCH(QByteArray, relative);
    QFETCH(QStringList, existing);
    const auto fixture = makeFolder();
    for (const QString &name : existing)
        QVERIFY(QDir(fixture->path()).mkpath(name));
    const std::string base = local(fixture->path());
    const std::string folder = base + "/" + relative.toStdString();
    const std::string kept = folder + "/ダブルクリック/kept.txt";
    if (existing.contains("XQTimer/ダブルクリック"))
        QVERIFY(writeBytes(QFile::decodeName(kept.c_str()), "mine"));

    MakeFilesFolder(folder);
    MakeFilesFolder(folder); // a second start changes nothing

    struct stat st = {};
    QVERIFY(::stat((folder + "/ダブルクリック").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (existing.contains("XQTimer/ダブルクリック"))
        QCOMPARE(readBytes(QFile::decodeName(kept.c_str())), QByteArray("mine"));
}

void TestFilesFolder::aFolderThatCannotBeMadeIsNamed_data()
{
    QTest::addColumn<QString>("file");     // a file made in the fixture first
    QTest::addColumn<QString>("relative"); // "" for the folder "" itself
    QTest::newRow("a file where the folder goes") << "XQTimer" << "XQTimer";
    // The error must name the whole folder asked for, share/XQTimer, although it is its parent
    // share that stands in the way.
    QTest::newRow("a file where a parent goes") << "share" << "share/XQTimer";
    QTest::newRow("no home") << "" << "";
}

void TestFilesFolder::aFolderThatCannotBeMadeIsNamed()
{
    QFETCH(QString, file);
    QFETCH(QString, relative);
    const auto fixture = makeFolder();
    if (!file.isEmpty())
        QVERIFY(writeBytes(fixture->filePath(file), "not a folder"));
    // filePath of an empty name would give the fixture folder itself, which exists, so the empty
    // path is built apart.
    const std::string folder
        = relative.isEmpty() ? std::string() : local(fixture->filePath(relative));
    try {
        MakeFilesFolder(folder);
        QFAIL("no error");
    } catch (const EFolderError &error) {
        QCOMPARE(error.folder(), folder);
        QVERIFY(!error.reason().empty());
        QVERIFY(std::string(error.what()).find(folder) != std::string::npos);
    }
    if (!file.isEmpty())
        QCOMPARE(readBytes(fixture->filePath(file)), QByteArray("not a folder"));
}

void TestFilesFolder::madeFoldersAreTheUsersAlone_data()
{
    // Made in the fixture first, in this order: "name=mode" a folder with that mode (octal),
    // "name->target" a link.
    QTest::addColumn<QStringList>("existing");
    // The folder given to MakeFilesFolder, or to FindDoubleClickFile when findDoubleClickFile.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("findDoubleClickFile");
    // "name=mode" for each folder afterwards.
    QTest::addColumn<QStringList>("expected");
    const QString base = QStringLiteral(".local/share/XQTimer");
    QTest::newRow("nothing exists") << QStringList() << base << false
                                    << QStringList{".local=700",
                                                   ".local/share=700",
                                                   ".local/share/XQTimer=700",
                                                   ".local/share/XQTimer/ダブルクリック=700"};
    // Only folders made by the call get 0700; those found keep their 0755.
    QTest::newRow("the base folders exist with 0755")
        << QStringList{".local=755", ".local/share=755"} << base << false
        << QStringList{".local=755",
                       ".local/share=755",
                       ".local/share/XQTimer=700",
                       ".local/share/XQTimer/ダブルクリック=700"};
    // 751 is neither the mode of a new folder nor the usual 755, so resetting it to either would
    // show.
    QTest::newRow("XQTimer exists") << QStringList{"XQTimer=751"} << "XQTimer" << false
                                    << QStringList{"XQTimer=751", "XQTimer/ダブルクリック=700"};
    QTest::newRow("both exist") << QStringList{"XQTimer=755", "XQTimer/ダブルクリック=775"}
                                << "XQTimer" << false
                                << QStringList{"XQTimer=755", "XQTimer/ダブルクリック=775"};
    // The link's target is relative and resolves inside the fixture, so the new folders must
    // appear under real.
    QTest::newRow("the data home is a link")
        << QStringList{"real=755", "data->real"} << "data/XQTimer" << false
        << QStringList{"real=755", "real/XQTimer=700", "real/XQTimer/ダブルクリック=700"};
    QTest::newRow("ダブルクリック made by FindDoubleClickFile")
        << QStringList{"XQTimer=755"} << "XQTimer" << true
        << QStringList{"XQTimer=755", "XQTimer/ダブルクリック=700"};
    QTest::newRow("FindDoubleClickFile makes the parents too")
        << QStringList() << "a/XQTimer" << true
        << QStringList{"a=700", "a/XQTimer=700", "a/XQTimer/ダブルクリック=700"};
}

void TestFilesFolder::madeFoldersAreTheUsersAlone()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, folder);
    QFETCH(bool, findDoubleClickFile);
    QFETCH(QStringList, expected);
    // The usual umask: a folder made with 0777 less the umask would come out 0755.
    const Umask umask(022);
    const auto fixture = makeFolder();
    const std::string home = local(fixture->path()) + "/";
    for (const QString &entry : existing) {
        if (entry.contains("->")) {
            const QStringList link = entry.split("->");
            QCOMPARE(::symlink(local(link[1]).c_str(), (home + local(link[0])).c_str()), 0);
        } else {
            const QStringList folderAndMode = entry.split('=');
            const std::string path = home + local(folderAndMode[0]);
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
            // mkdir cuts its mode by the umask, 0775 less 022 being 0755, so chmod sets the exact
            // one. mkdir makes no parents either, so a row lists them first.
            QCOMPARE(::chmod(path.c_str(), folderAndMode[1].toUInt(nullptr, 8)), 0);
        }
    }

    // No file lies in the folder in these rows, so the name found is empty; what counts is the
    // folder made on the way.
    if (findDoubleClickFile)
        QCOMPARE(FindDoubleClickFile(home + local(folder)), std::string());
    else
        MakeFilesFolder(home + local(folder));

    for (const QString &entry : expected) {
        const QStringList folderAndMode = entry.split('=');
        // Both sides carry the folder's name, so a failure tells which one is wrong. A missing
        // folder has the mode -1, which no row expects.
        QCOMPARE(QString::number(folderMode(home + local(folderAndMode[0])), 8) + " "
                     + folderAndMode[0],
                 folderAndMode[1] + " " + folderAndMode[0]);
    }
}

// No display is needed, but makeFolder asks for the program's own folder and so needs the
// application object that this macro makes.
QTEST_GUILESS_MAIN(TestFilesFolder)
#include "test_filesfolder.moc"
