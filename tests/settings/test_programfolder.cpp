/*
 * Checks the functions that work out the program's folder, the path of a file beside it, the sound
 * file to play and the file in the double-click folder, along with the name order in FileNameLess.
 * Rows from the _data slots feed the test slot of the same name, which calls the function under
 * test and compares its result with the row. Tests that need real files work in a temporary folder
 * that init() makes and cleanup() drops around each row, so nothing created for one row is there
 * for the next. The file searches must return the first match by name, and the FileNameLess tests
 * at the end pin down that order and its rules.
 */
#include "settings/DoubleClickFile.h"
#include "settings/FileNameOrder.h"
#include "settings/ProgramFiles.h"
#include "settings/SoundFile.h"
#include "settings/WorkingFolder.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <vector>

using namespace SettingsTest;

namespace {

// Fills an existing folder for one row and returns false at the first step that fails, leaving
// what was already made. Folders come first because a file such as "sub/inner.wav" needs "sub" in
// place, so its folder must also be listed in folders.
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
    // The target text goes into the link as given, so it is resolved from the folder that holds
    // the link, not from the working folder. A target need not exist: "broken>nowhere" still makes
    // a link. An entry must contain ">", since parts.at(1) has no fallback.
    for (const QString &link : links) { // "name>target", the target relative to the folder
        const QStringList parts = link.split(QLatin1Char('>'));
        if (!QFile::link(parts.at(1), dir.filePath(parts.at(0))))
            return false;
    }
    return true;
}

const QString DoubleClick = QStringLiteral("ダブルクリック");

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot whose name ends in _data is not run as a test but supplies the rows for its namesake.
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
    void runningProgramFolder();
    void folderExists_data();
    void folderExists();
    void setWorkingFolder();
    void findSoundFile_data();
    void findSoundFile();
    void findDoubleClickFile_data();
    void findDoubleClickFile();
    void doubleClickFileName();
    void namesThatAreNotUtf8();
    void fileNameLess_data();
    void fileNameLess();
    void fileNameLessIsAStrictOrder();

private:
    // Owned for the length of one row: init() replaces it and cleanup() releases it, so a path
    // taken from it must not be kept beyond the test slot.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestProgramFolder::init()
{
    m_folder = makeFolder();
    // A failure here makes Qt Test skip the test slot, so the tests can use the folder without
    // checking it again.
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
    // Cutting only at the last slash would leave "/opt/"; the result must lose the extra slash
    // too. The root is the exception, since stripping "//" completely would leave nothing, so
    // "//XQTM" gives "/".
    QTest::newRow("doubled slash before the name")
        << QStringLiteral("/opt//XQTM") << QStringLiteral("/opt");
    QTest::newRow("doubled slash in the root") << QStringLiteral("//XQTM") << QStringLiteral("/");
    QTest::newRow("Japanese folder") << QStringLiteral("/home/ユーザー/タイマー/XQTM")
                                     << QStringLiteral("/home/ユーザー/タイマー");
    // A bare name gives an empty folder, not ".". BesideProgram relies on that to tell it from the
    // root.
    QTest::newRow("no folder at all") << QStringLiteral("XQTM") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestProgramFolder::programFolderOf()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // QString compares null and empty as equal, so the rows can write QString() for an empty
    // std::string.
    QCOMPARE(QString::fromStdString(ProgramFolderOf(program.toStdString())), expected);
}

void TestProgramFolder::helpFileOf_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder") << QStringLiteral("/opt/xq/XQTM") << QStringLiteral("/opt/xq/XQTM.chm");
    // The folder here is already "/", so joining with another slash would give "//XQTM.chm".
    QTest::newRow("root folder") << QStringLiteral("/XQTM") << QStringLiteral("/XQTM.chm");
    QTest::newRow("Japanese folder")
        << QStringLiteral("/home/タイマー/XQTM") << QStringLiteral("/home/タイマー/XQTM.chm");
    // The folder is empty here. A slash put in front would turn a relative name into "/XQTM.chm",
    // a file in the root.
    QTest::newRow("no folder") << QStringLiteral("XQTM") << QStringLiteral("XQTM.chm");
}

void TestProgramFolder::helpFileOf()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(
        QString::fromStdString(BesideProgram(ProgramFolderOf(program.toStdString()), "XQTM.chm")),
        expected);
}

void TestProgramFolder::runningProgramFolder()
{
    // The expected path has its symbolic links resolved, so ProgramFolder() must return the real
    // folder, even when the test was started through a linked path.
    QCOMPARE(QString::fromStdString(ProgramFolder()),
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

    // All the objects are made for each row, and the row only picks which one to ask about. Links
    // are followed: "dirlink" counts as a folder because "sub" is one, while "filelink" and
    // "broken" do not.
    QVERIFY(populate(m_folder->path(),
                     {QStringLiteral("file.txt")},
                     {QStringLiteral("sub")},
                     {QStringLiteral("dirlink>sub"),
                      QStringLiteral("filelink>file.txt"),
                      QStringLiteral("broken>nowhere")}));
    // An empty name joined to the temporary folder would name that folder itself, which exists.
    // The empty string is therefore passed on directly.
    const std::string path = name.isEmpty() ? std::string() : local(m_folder->filePath(name));
    QCOMPARE(FolderExists(path), expected);
}

void TestProgramFolder::setWorkingFolder()
{
    // The working folder belongs to the whole process, so it is saved here and put back before the
    // comparisons. A failed QCOMPARE returns at once and would otherwise leave later tests inside
    // a folder that cleanup() drops.
    const QString previous = QDir::currentPath();
    QVERIFY(SetWorkingFolder(local(m_folder->path())));
    const QString now = QDir::currentPath();
    QVERIFY(!SetWorkingFolder(local(m_folder->filePath(QStringLiteral("missing")))));
    const QString after = QDir::currentPath();
    QVERIFY(QDir::setCurrent(previous));
    // The system reports the working folder with links resolved, so the temporary path must be
    // resolved as well before the two can match.
    QCOMPARE(now, QFileInfo(m_folder->path()).canonicalFilePath());
    QCOMPARE(after, now); // a failure leaves the working folder as it was
}

void TestProgramFolder::findSoundFile_data()
{
    QTest::addColumn<QStringList>("files"); // created in this order
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected"); // "" for no sound file

    using L = QStringList;
    QTest::newRow("wav beats mid") << L{"tune.mid", "alarm.wav", "zz.mid"} << L{} << "alarm.wav";
    QTest::newRow("only mid") << L{"tune.mid", "readme.txt"} << L{} << "tune.mid";
    // The ending must be the whole last part after a dot: "wav" and "mp3" have no dot, "a.wave"
    // and "b.midi" run on too long, and "d.flac.txt" has its kind in the middle.
    QTest::newRow("neither")
        << L{"readme.txt", "wav", "a.wave", "b.midi", "c.oga", "d.flac.txt", "mp3"} << L{} << "";
    QTest::newRow("empty folder") << L{} << L{} << "";
    // "z.wav" is last by name and still wins, so the kind is weighed before the name. The next row
    // shows the same for mid.
    QTest::newRow("wav beats the compressed kinds")
        << L{"a.ogg", "b.flac", "c.mp3", "z.wav"} << L{} << "z.wav";
    QTest::newRow("mid beats the compressed kinds")
        << L{"a.ogg", "b.flac", "c.mp3", "z.mid"} << L{} << "z.mid";
    // This row and the two after it let flac, ogg and mp3 win once each, purely by name. Any
    // ranking among the three would break at least one of the rows.
    QTest::newRow("ogg, flac and mp3 alike: flac first by name")
        << L{"c.ogg", "b.mp3", "a.flac"} << L{} << "a.flac";
    QTest::newRow("ogg, flac and mp3 alike: ogg first by name")
        << L{"z.flac", "n.mp3", "m.ogg"} << L{} << "m.ogg";
    QTest::newRow("ogg, flac and mp3 alike: mp3 first by name")
        << L{"y.ogg", "x.flac", "w.MP3"} << L{} << "w.MP3";
    QTest::newRow("upper-case ALARM.WAV") << L{"ALARM.WAV", "tune.mid"} << L{} << "ALARM.WAV";
    QTest::newRow("mixed-case Tune.MiD") << L{"Tune.MiD"} << L{} << "Tune.MiD";
    QTest::newRow("upper-case SONG.OGG and Song.Flac")
        << L{"SONG.OGG", "Song.Flac"} << L{} << "Song.Flac";
    // Only the name is looked at, not whether it is a file: a folder ending in ".wav" even beats a
    // real mid file.
    QTest::newRow("folder named old.wav counts") << L{"tune.mid"} << L{"old.wav"} << "old.wav";
    QTest::newRow("folder named song.ogg counts") << L{} << L{"song.ogg"} << "song.ogg";
    QTest::newRow("subfolders are not searched") << L{"sub/inner.wav"} << L{"sub"} << "";
    QTest::newRow("hidden file counts") << L{".alarm.wav"} << L{} << ".alarm.wav";
    QTest::newRow("Japanese name") << L{"目覚まし.wav"} << L{} << "目覚まし.wav";
    // Whatever order the file system lists them in, one of these two would show it.
    QTest::newRow("several wav created in name order")
        << L{"a.wav", "b.wav", "c.WAV", "d.wav", "e.wav", "f.mid"} << L{} << "a.wav";
    QTest::newRow("several wav created in reverse name order")
        << L{"f.mid", "e.wav", "d.wav", "c.WAV", "b.wav", "a.wav"} << L{} << "a.wav";
    QTest::newRow("several mid created in name order")
        << L{"a.mid", "b.mid", "c.MID", "d.mid", "e.mid"} << L{} << "a.mid";
    QTest::newRow("several mid created in reverse name order")
        << L{"e.mid", "d.mid", "c.MID", "b.mid", "a.mid"} << L{} << "a.mid";
    QTest::newRow("letter case ignored") << L{"B.wav", "a.wav"} << L{} << "a.wav";
    // By plain bytes "_" (0x5F) comes before "a" (0x61). Letters compare as upper case, so "A"
    // (0x41) comes first.
    QTest::newRow("letters before an underscore")
        << L{"_alarm.wav", "alarm.wav"} << L{} << "alarm.wav";
    // With case ignored the first letters tie and "a" against "b" decides. By plain bytes É (C3
    // 89) would come before é (C3 A9) and pick "Éb.wav".
    QTest::newRow("non-ASCII letter case ignored") << L{"Éb.wav", "éa.wav"} << L{} << "éa.wav";
    // め is U+3081 and ア is U+30A2, so hiragana comes before katakana whatever the sound of the
    // kana.
    QTest::newRow("kana by code unit")
        << L{"アラーム.wav", "めざまし.wav"} << L{} << "めざまし.wav";
}

void TestProgramFolder::findSoundFile()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);

    QVERIFY(populate(m_folder->path(), files, folders, {}));
    const SoundFile sound = FindSoundFile(local(m_folder->path()));
    // UseSound and name must agree: the flag is set exactly when a name is expected. The name
    // comes back bare, without the folder, unlike the full path from FindDoubleClickFile.
    QCOMPARE(sound.UseSound, !expected.isEmpty());
    QCOMPARE(QString::fromStdString(sound.name), expected);
}

void TestProgramFolder::findDoubleClickFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("files");   // inside the double-click folder, in this order
    QTest::addColumn<QStringList>("folders"); // inside the double-click folder
    QTest::addColumn<QStringList>("links");   // inside the double-click folder
    QTest::addColumn<QString>("expected");    // "" for none

    using L = QStringList;
    // The setup texts must match those compared in findDoubleClickFile() letter for letter. "no
    // folder" is not tested for there; like any unknown text, it simply creates nothing.
    const QString normal = QStringLiteral("folder exists");
    QTest::newRow("first start creates the empty folder")
        << QStringLiteral("no folder") << L{} << L{} << L{} << "";
    QTest::newRow("missing program folder created with parents")
        << QStringLiteral("missing parents") << L{} << L{} << L{} << "";
    QTest::newRow("empty folder") << normal << L{} << L{} << L{} << "";
    QTest::newRow("only a subfolder") << normal << L{} << L{"sub"} << L{} << "";
    // "a" and "b" sort before "memo.txt", so a search that took the first entry and only then
    // looked at its type would find no file.
    QTest::newRow("subfolders first by name: the file")
        << normal << L{"memo.txt"} << L{"a", "b", "z"} << L{} << "memo.txt";
    QTest::newRow("a hidden file counts")
        << normal << L{".hidden"} << L{".git"} << L{} << ".hidden";
    QTest::newRow("Japanese file name") << normal << L{"メモ.txt"} << L{} << L{} << "メモ.txt";
    QTest::newRow("link to a folder is a folder")
        << normal << L{} << L{"sub"} << L{"link>sub"} << "";
    // The target sits inside "sub", which is not searched, so the link itself is the only
    // candidate and its own name is returned, not the target's.
    QTest::newRow("link to a file counts")
        << normal << L{"sub/target.txt"} << L{"sub"} << L{"link>sub/target.txt"} << "link";
    // With no target to lead to a folder, the link is not one, so it counts as a file.
    QTest::newRow("broken link counts") << normal << L{} << L{} << L{"dead>nowhere"} << "dead";
    // Whatever order the file system lists them in, one of these two would show it.
    QTest::newRow("several files created in name order")
        << normal << L{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"} << L{"0"} << L{} << "a.txt";
    QTest::newRow("several files created in reverse name order")
        << normal << L{"e.txt", "d.txt", "c.txt", "b.txt", "a.txt"} << L{"0"} << L{} << "a.txt";
    QTest::newRow("letter case ignored")
        << normal << L{"B.txt", "a.txt", "C.txt"} << L{} << L{} << "a.txt";
    QTest::newRow("a link first by name") << normal << L{"b.txt"} << L{} << L{"a>b.txt"} << "a";
    // The name is taken by an ordinary file, so the folder can neither be opened nor created. The
    // result is empty and the file must survive.
    QTest::newRow("a file named ダブルクリック")
        << QStringLiteral("file named") << L{} << L{} << L{} << "";
}

void TestProgramFolder::findDoubleClickFile()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QString, expected);

    QString dPath = m_folder->path();
    // Neither "new" nor "program" exists yet, so the folder checked at the end can only be there
    // if its parents were made as well.
    if (setup == QLatin1String("missing parents"))
        dPath = m_folder->filePath(QStringLiteral("new/program"));
    const QString folder = dPath + QLatin1Char('/') + DoubleClick;
    if (setup == QLatin1String("folder exists")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(populate(folder, files, folders, links));
    } else if (setup == QLatin1String("file named")) {
        QVERIFY(writeBytes(folder, QByteArray("not a folder")));
    }

    // The call is made before any check on the folder because it may create it as a side effect,
    // which the checks below look for.
    const QString found = QString::fromStdString(FindDoubleClickFile(local(dPath)));

    QCOMPARE(found, expected.isEmpty() ? QString() : folder + QLatin1Char('/') + expected);
    if (setup == QLatin1String("file named")) {
        QVERIFY(QFileInfo(folder).isFile());
        QCOMPARE(readBytes(folder), QByteArray("not a folder"));
    } else {
        // In the "no folder" and "missing parents" rows nothing above made this folder, so its
        // presence shows that FindDoubleClickFile did, even though it returned an empty path.
        QVERIFY(QFileInfo(folder).isDir());
    }
}

void TestProgramFolder::doubleClickFileName()
{
    // A file in the double-click folder: its exact path, with one "/" per join.
    const QString folder = m_folder->filePath(DoubleClick);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(folder + QStringLiteral("/メモ.txt"), QByteArray("memo")));
    // Built and compared as bytes, without a trip through QString, so a doubled slash or a changed
    // encoding would show.
    const std::string expected = local(m_folder->path()) + "/ダブルクリック/メモ.txt";
    QCOMPARE(FindDoubleClickFile(local(m_folder->path())), expected);
}

void TestProgramFolder::namesThatAreNotUtf8()
{
    // Names are bytes: one that is not UTF-8 is found, and handed on unchanged.
    const std::string program = local(m_folder->path());
    // Kept as a byte string because the names joined to it below cannot all pass through QString
    // unchanged.
    const std::string folder = program + "/ダブルクリック";
    QVERIFY(QDir().mkpath(QFile::decodeName(folder.c_str())));
    const std::string names[] = {"\xef\xbd\xb1.txt", "\xff.txt", "\xef\xbe\x9d.txt"};
    // QTemporaryDir cannot remove a name that does not decode.
    const auto removeNames = qScopeGuard([&] {
        // The guard is set before the files are made, so it also runs when a QVERIFY below returns
        // early, and before cleanup() drops the folder. Unlinking a name that was never created
        // just fails without harm. It holds folder and names by reference, so both must be
        // declared above it.
        for (const std::string &name : names)
            ::unlink((folder + "/" + name).c_str());
    });
    for (const std::string &name : names) {
        // Opened directly because QFile takes a QString, which cannot carry the lone byte 0xFF.
        // O_EXCL fails on an existing name, so each pass is sure to make a new file; an empty one
        // is enough for the search.
        const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // The stray byte sorts before the half-width kana ｱ and ﾝ, though its byte is larger.
    QCOMPARE(FindDoubleClickFile(program), folder + "/\xff.txt");
}

// In each row "before" must sort ahead of "after". The rows fix two things: letters compare
// without case, and characters compare by UTF-16 code unit, with bytes that are not UTF-8 given a
// place of their own.
void TestProgramFolder::fileNameLess_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Each row's names in the other order by plain bytes, unless marked.
    QTest::newRow("ASCII letter case") << QByteArray("a.wav") << QByteArray("B.wav");
    // As upper case, "Z" (0x5A) comes before "_" (0x5F). As written, "z" (0x7A) would come after
    // it.
    QTest::newRow("letters before an underscore") << QByteArray("z") << QByteArray("_");
    // Ignoring case makes these two equal, so the plain bytes break the tie: 0x41 before 0x61.
    // Without that, which of the two came first would depend on the listing order.
    QTest::newRow("same name but for case: byte order") << QByteArray("A") << QByteArray("a");
    QTest::newRow("Latin-1 letter case") << QByteArray("éa") << QByteArray("Éb");
    // ÿ is U+00FF, but its capital Ÿ is U+0178, beyond Ā at U+0100. Upper case can thus move a
    // letter out of its own block.
    QTest::newRow("ÿ sorts as Ÿ after Ā") << QByteArray("Ā") << QByteArray("ÿ");
    // ø (U+00F8) becomes Ø (U+00D8), ahead of ÷ (U+00F7). The division sign sits among the
    // lower-case letters but must not be shifted with them.
    QTest::newRow("ø sorts as Ø, ÷ has no case") << QByteArray("ø") << QByteArray("÷");
    QTest::newRow("Latin Extended-A pairs") << QByteArray("ża") << QByteArray("Żb");
    QTest::newRow("Vietnamese letter case") << QByteArray("ấa") << QByteArray("Ấb");
    QTest::newRow("Greek letter case") << QByteArray("αβ") << QByteArray("Αγ");
    // Both sigmas become Σ, so the digits decide.
    QTest::newRow("Greek final sigma sorts as Σ") << QByteArray("ς1") << QByteArray("Σ2");
    QTest::newRow("Greek letter with tonos") << QByteArray("άα") << QByteArray("Άβ");
    QTest::newRow("Cyrillic letter case") << QByteArray("яблоко") << QByteArray("Ящик");
    QTest::newRow("Cyrillic ё sorts as Ё") << QByteArray("ёж") << QByteArray("Ёлка");
    QTest::newRow("full-width letter case") << QByteArray("ａ") << QByteArray("Ｂ");
    QTest::newRow("hiragana before katakana (bytes agree)")
        << QByteArray("めざまし") << QByteArray("アラーム");
    // U+20BB7 is the surrogate pair D842 DFB7 in UTF-16, and D842 is below FF71, the half-width ｱ.
    // By bytes F0 would come after EF. With the next two rows this puts stray bytes between the
    // two.
    QTest::newRow("beyond U+FFFF before half-width kana")
        << QByteArray("\xf0\xa0\xae\xb7") << QByteArray("\xef\xbd\xb1");
    QTest::newRow("stray byte before half-width kana")
        << QByteArray("\xff") << QByteArray("\xef\xbd\xb1");
    QTest::newRow("beyond U+FFFF before a stray byte (bytes agree)")
        << QByteArray("\xf0\xa0\xae\xb7") << QByteArray("\xff");
    // E3 81 82 is あ, and E3 81 is the same character without its last byte. Plain bytes would put
    // the shorter one first as a prefix; as stray bytes it comes after the whole character.
    QTest::newRow("whole character before a cut-off one")
        << QByteArray("\xe3\x81\x82") << QByteArray("\xe3\x81");
    // Decoded leniently, C0 AF would be "/" (0x2F) and sort before "A". Treated as two stray
    // bytes, it sorts after.
    QTest::newRow("overlong slash is two stray bytes (bytes agree)")
        << QByteArray("a") << QByteArray("\xc0\xaf");
    // Read as a surrogate, ED A0 80 would be D800 and sort before D842. As stray bytes it must
    // come after.
    QTest::newRow("encoded surrogate is three stray bytes")
        << QByteArray("\xf0\xa0\xae\xb7") << QByteArray("\xed\xa0\x80");
    QTest::newRow("a prefix first (bytes agree)") << QByteArray("alarm") << QByteArray("alarm.wav");
}

void TestProgramFolder::fileNameLess()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Beyond the wanted order, the reverse must be false and a name must not come before itself. A
    // comparison written like "less or equal" would fail the last check.
    QVERIFY(FileNameLess(before.toStdString(), after.toStdString()));
    QVERIFY(!FileNameLess(after.toStdString(), before.toStdString()));
    QVERIFY(!FileNameLess(before.toStdString(), before.toStdString()));
}

// Builds 60 names and tries every pair and triple of them, 216,000 triples in all, so raising the
// number of names raises the run time with its cube.
void TestProgramFolder::fileNameLessIsAStrictOrder()
{
    // Names pieced together from letters of both cases, characters on either side of the
    // surrogates, and bytes that are not UTF-8: the first of them must not depend on the order
    // they are listed in, which needs an order that is strict and transitive.
    const char *const pieces[] = {"a",
                                  "A",
                                  "b",
                                  "_",
                                  "1",
                                  "é",
                                  "É",
                                  "ÿ",
                                  "Ÿ",
                                  "ς",
                                  "Σ",
                                  "σ",
                                  "ё",
                                  "Ё",
                                  "ａ",
                                  "Ａ",
                                  "ｱ",
                                  "あ",
                                  "\xf0\xa0\xae\xb7",
                                  "\xff",
                                  "\xc2",
                                  "\x80",
                                  "\xe3\x81",
                                  "\xed\xa0\x80",
                                  "."};
    // The fixed seed gives the same names on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(20261216);
    // Both ends of the range are included, hence the minus one to stay inside the array.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 3);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        std::string name;
        // Counting down to and including zero adds one to four pieces, so no name is empty. Joined
        // pieces can form a new character: "\xc2" followed by "\x80" is valid UTF-8, though
        // neither is on its own.
        for (int n = length(random); n >= 0; --n)
            name += pieces[piece(random)];
        names.push_back(name);
    }
    for (const std::string &a : names) {
        // The same name may have been drawn twice, which is why the check below compares contents
        // rather than positions in the list.
        QVERIFY(!FileNameLess(a, a));
        for (const std::string &b : names) {
            const bool ab = FileNameLess(a, b);
            QVERIFY(!(ab && FileNameLess(b, a)));
            // If neither name comes first, they must be the same bytes. "a" and "A" are therefore
            // still ordered, and the first name of a folder is never a tie.
            if (!ab && !FileNameLess(b, a))
                QCOMPARE(a, b); // only equal names are unordered
            // Transitivity: if a comes before b and b before c, then a must come before c. Mixing
            // two rules, such as code units for valid text and bytes for the rest, can easily
            // break this.
            for (const std::string &c : names) {
                if (ab && FileNameLess(b, c))
                    QVERIFY(FileNameLess(a, c));
            }
        }
    }
}

// Creates a QCoreApplication, which applicationDirPath() in runningProgramFolder() needs, and no
// GUI, so no display is required. The .moc include below must stay, as the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
