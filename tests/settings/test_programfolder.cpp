#include "settings/ProgramFolder.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QFileInfo>
#include <QTest>

#include <dirent.h>

using namespace SettingsTest;

namespace {

// The listing order is the file system's own: of several names that would all do, the one that
// readdir returns first is the one expected.
QString firstListed(const QString &folder, const QStringList &names)
{
    if (names.size() <= 1)
        return names.value(0);
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return {};
    QString result;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (names.contains(name)) {
            result = name;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

bool populate(const QString &folder,
              const QStringList &files,
              const QStringList &folders,
              const QStringList &links)
{
    QDir dir(folder);
    for (const QString &name : folders) {
        if (!dir.mkpath(name))
            return false;
    }
    for (const QString &name : files) {
        if (!writeBytes(dir.filePath(name), QByteArray("data")))
            return false;
    }
    for (const QString &link : links) { // "name>target", the target relative to the folder
        const QStringList parts = link.split(QLatin1Char('>'));
        if (!QFile::link(parts.at(1), dir.filePath(parts.at(0))))
            return false;
    }
    return true;
}

const QString DoubleClick = QStringLiteral("ダブルクリック");

} // namespace

class TestProgramFolder final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void programFolderOf_data();
    void programFolderOf();
    void helpFileOf_data();
    void helpFileOf();
    void executablePath();
    void folderExists_data();
    void folderExists();
    void setWorkingFolder();
    void findSoundFile_data();
    void findSoundFile();
    void findDoubleClickFile_data();
    void findDoubleClickFile();
    void doubleClickFileName();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestProgramFolder::init()
{
    m_folder = makeFolder();
    QVERIFY(m_folder->isValid());
}

void TestProgramFolder::cleanup()
{
    m_folder.reset();
}

void TestProgramFolder::programFolderOf_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder without trailing slash")
        << QStringLiteral("/opt/xq/XQTM") << QStringLiteral("/opt/xq");
    QTest::newRow("root folder keeps its slash") << QStringLiteral("/XQTM") << QStringLiteral("/");
    QTest::newRow("doubled slash before the name")
        << QStringLiteral("/opt//XQTM") << QStringLiteral("/opt");
    QTest::newRow("doubled slash in the root") << QStringLiteral("//XQTM") << QStringLiteral("/");
    QTest::newRow("Japanese folder") << QStringLiteral("/home/ユーザー/タイマー/XQTM")
                                     << QStringLiteral("/home/ユーザー/タイマー");
    QTest::newRow("no folder at all") << QStringLiteral("XQTM") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestProgramFolder::programFolderOf()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(ProgramFolderOf(program.toStdString())), expected);
}

void TestProgramFolder::helpFileOf_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder") << QStringLiteral("/opt/xq/XQTM") << QStringLiteral("/opt/xq/XQTM.chm");
    QTest::newRow("root folder") << QStringLiteral("/XQTM") << QStringLiteral("/XQTM.chm");
    QTest::newRow("Japanese folder")
        << QStringLiteral("/home/タイマー/XQTM") << QStringLiteral("/home/タイマー/XQTM.chm");
    QTest::newRow("no folder") << QStringLiteral("XQTM") << QStringLiteral("XQTM.chm");
}

void TestProgramFolder::helpFileOf()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(HelpFileOf(program.toStdString())), expected);
}

void TestProgramFolder::executablePath()
{
    const QString program = QString::fromStdString(ExecutablePath());
    QCOMPARE(program, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(QString::fromStdString(ProgramFolderOf(program.toStdString())),
             QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

void TestProgramFolder::folderExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    QTest::newRow("folder") << QStringLiteral("sub") << true;
    QTest::newRow("file") << QStringLiteral("file.txt") << false;
    QTest::newRow("nothing") << QStringLiteral("missing") << false;
    QTest::newRow("link to a folder") << QStringLiteral("dirlink") << true;
    QTest::newRow("link to a file") << QStringLiteral("filelink") << false;
    QTest::newRow("broken link") << QStringLiteral("broken") << false;
    QTest::newRow("empty name") << QString() << false;
}

void TestProgramFolder::folderExists()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);

    QVERIFY(populate(m_folder->path(),
                     {QStringLiteral("file.txt")},
                     {QStringLiteral("sub")},
                     {QStringLiteral("dirlink>sub"),
                      QStringLiteral("filelink>file.txt"),
                      QStringLiteral("broken>nowhere")}));
    const std::string path = name.isEmpty() ? std::string() : local(m_folder->filePath(name));
    QCOMPARE(FolderExists(path), expected);
}

void TestProgramFolder::setWorkingFolder()
{
    const QString previous = QDir::currentPath();
    QVERIFY(SetWorkingFolder(local(m_folder->path())));
    const QString now = QDir::currentPath();
    QVERIFY(!SetWorkingFolder(local(m_folder->filePath(QStringLiteral("missing")))));
    const QString after = QDir::currentPath();
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(now, QFileInfo(m_folder->path()).canonicalFilePath());
    QCOMPARE(after, now); // a failure leaves the working folder as it was
}

void TestProgramFolder::findSoundFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("useSound");
    QTest::addColumn<QStringList>("expected"); // the first of these in listing order

    using L = QStringList;
    QTest::newRow("wav beats mid")
        << L{"tune.mid", "alarm.wav", "zz.mid"} << L{} << true << L{"alarm.wav"};
    QTest::newRow("only mid") << L{"tune.mid", "readme.txt"} << L{} << true << L{"tune.mid"};
    QTest::newRow("neither") << L{"readme.txt", "wav", "a.wave", "b.midi"} << L{} << false << L{};
    QTest::newRow("empty folder") << L{} << L{} << false << L{};
    QTest::newRow("upper-case ALARM.WAV")
        << L{"ALARM.WAV", "tune.mid"} << L{} << true << L{"ALARM.WAV"};
    QTest::newRow("mixed-case Tune.MiD") << L{"Tune.MiD"} << L{} << true << L{"Tune.MiD"};
    QTest::newRow("folder named old.wav counts")
        << L{"tune.mid"} << L{"old.wav"} << true << L{"old.wav"};
    QTest::newRow("subfolders are not searched") << L{"sub/inner.wav"} << L{"sub"} << false << L{};
    QTest::newRow("hidden file counts") << L{".alarm.wav"} << L{} << true << L{".alarm.wav"};
    QTest::newRow("Japanese name") << L{"目覚まし.wav"} << L{} << true << L{"目覚まし.wav"};
    QTest::newRow("several wav: the first listed")
        << L{"a.wav", "b.wav", "c.WAV", "d.mid"} << L{} << true << L{"a.wav", "b.wav", "c.WAV"};
    QTest::newRow("several mid: the first listed")
        << L{"a.mid", "b.mid", "c.MID"} << L{} << true << L{"a.mid", "b.mid", "c.MID"};
}

void TestProgramFolder::findSoundFile()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(bool, useSound);
    QFETCH(QStringList, expected);

    QVERIFY(populate(m_folder->path(), files, folders, {}));
    const SoundFile sound = FindSoundFile(local(m_folder->path()));
    QCOMPARE(sound.UseSound, useSound);
    QCOMPARE(QString::fromStdString(sound.name), firstListed(m_folder->path(), expected));
}

void TestProgramFolder::findDoubleClickFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("files");    // inside the double-click folder
    QTest::addColumn<QStringList>("folders");  // inside the double-click folder
    QTest::addColumn<QStringList>("links");    // inside the double-click folder
    QTest::addColumn<QStringList>("expected"); // the first of these in listing order

    using L = QStringList;
    const QString normal = QStringLiteral("folder exists");
    QTest::newRow("first start creates the empty folder")
        << QStringLiteral("no folder") << L{} << L{} << L{} << L{};
    QTest::newRow("missing program folder created with parents")
        << QStringLiteral("missing parents") << L{} << L{} << L{} << L{};
    QTest::newRow("empty folder") << normal << L{} << L{} << L{} << L{};
    QTest::newRow("only a subfolder") << normal << L{} << L{"sub"} << L{} << L{};
    QTest::newRow("subfolder and file: the file")
        << normal << L{"memo.txt"} << L{"a", "b", "z"} << L{} << L{"memo.txt"};
    QTest::newRow("a hidden file counts")
        << normal << L{".hidden"} << L{".git"} << L{} << L{".hidden"};
    QTest::newRow("Japanese file name") << normal << L{"メモ.txt"} << L{} << L{} << L{"メモ.txt"};
    QTest::newRow("link to a folder is a folder")
        << normal << L{} << L{"sub"} << L{"link>sub"} << L{};
    QTest::newRow("link to a file counts")
        << normal << L{"sub/target.txt"} << L{"sub"} << L{"link>sub/target.txt"} << L{"link"};
    QTest::newRow("broken link counts") << normal << L{} << L{} << L{"dead>nowhere"} << L{"dead"};
    QTest::newRow("several files: the first listed")
        << normal << L{"one.txt", "two.txt", "three.txt"} << L{"sub"} << L{}
        << L{"one.txt", "two.txt", "three.txt"};
    QTest::newRow("a file named ダブルクリック")
        << QStringLiteral("file named") << L{} << L{} << L{} << L{};
}

void TestProgramFolder::findDoubleClickFile()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QStringList, expected);

    QString dPath = m_folder->path();
    if (setup == QLatin1String("missing parents"))
        dPath = m_folder->filePath(QStringLiteral("new/program"));
    const QString folder = dPath + QLatin1Char('/') + DoubleClick;
    if (setup == QLatin1String("folder exists")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(populate(folder, files, folders, links));
    } else if (setup == QLatin1String("file named")) {
        QVERIFY(writeBytes(folder, QByteArray("not a folder")));
    }

    const QString found = QString::fromStdString(FindDoubleClickFile(local(dPath)));

    const QString first = firstListed(folder, expected);
    QCOMPARE(found,
             first.isEmpty()
                 ? QString()
                 : QLatin1Char('"') + folder + QLatin1Char('/') + first + QLatin1Char('"'));
    if (setup == QLatin1String("file named")) {
        QVERIFY(QFileInfo(folder).isFile());
        QCOMPARE(readBytes(folder), QByteArray("not a folder"));
    } else {
        QVERIFY(QFileInfo(folder).isDir());
    }
}

void TestProgramFolder::doubleClickFileName()
{
    // A file in the double-click folder: the exact quoted form, with one "/" per join.
    const QString folder = m_folder->filePath(DoubleClick);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(folder + QStringLiteral("/メモ.txt"), QByteArray("memo")));
    const std::string expected = "\"" + local(m_folder->path()) + "/ダブルクリック/メモ.txt\"";
    QCOMPARE(FindDoubleClickFile(local(m_folder->path())), expected);
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
