#include "settings/FilesFolder.h"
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
    EnvironmentVariable(const char *name, const char *value)
        : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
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
    const char *m_name;
    std::optional<std::string> m_old;
};

// A null pointer where a test row leaves a variable unset.
const char *orNull(const QByteArray &value)
{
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
};

void TestFilesFolder::usersOwnFolderOf_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray unset;
    QTest::newRow("data home") << QByteArray("/data") << QByteArray("/home/u")
                               << QByteArray("/data/XQTimer");
    QTest::newRow("data home with a slash")
        << QByteArray("/data//") << QByteArray("/home/u") << QByteArray("/data/XQTimer");
    QTest::newRow("relative data home is ignored") << QByteArray("data") << QByteArray("/home/u")
                                                   << QByteArray("/home/u/.local/share/XQTimer");
    QTest::newRow("empty data home")
        << QByteArray("") << QByteArray("/home/u") << QByteArray("/home/u/.local/share/XQTimer");
    QTest::newRow("no data home") << unset << QByteArray("/home/u/")
                                  << QByteArray("/home/u/.local/share/XQTimer");
    QTest::newRow("home is the root")
        << unset << QByteArray("/") << QByteArray("/.local/share/XQTimer");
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
    const EnvironmentVariable data("XDG_DATA_HOME", nullptr);
    std::string expected;
    {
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
    const EnvironmentVariable data("XDG_DATA_HOME", "/data");
    QCOMPARE(FilesFolder(FilesPlace::BesideProgram, "/usr/lib/xqtm/XQTM"),
             std::string("/usr/lib/xqtm"));
    QCOMPARE(FilesFolder(FilesPlace::UsersOwnFolder, "/usr/lib/xqtm/XQTM"),
             std::string("/data/XQTimer"));
}

void TestFilesFolder::makesTheFolderWithItsParents_data()
{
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

QTEST_GUILESS_MAIN(TestFilesFolder)
#include "test_filesfolder.moc"
