/*
 * Checks how settings get into XQTM.ini and back out of it, down to the exact bytes. QTest calls
 * init and cleanup around each data row, so a row starts with a fresh temporary folder in m_folder
 * and the path of a settings file, not yet created, in m_file. Load tests write bytes there, call
 * LoadSettings with the file's path and compare the result as text; save tests call SaveSettings
 * with the folder's path and compare the file's bytes. The last two tests use separate processes:
 * one saver is killed by strace at chosen system calls, then two forked savers write the same file
 * at once.
 */
#include "engine/StoredTimes.h"
#include "settings/IniFile.h"
#include "settings/XQSettings.h"
#include "tests/settings/SettingsSaver.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace SettingsTest;

namespace {

// A null array, which the tests tell apart from an empty one with isNull(): null means that the
// file is not created at all, while QByteArray("") creates a file of zero bytes.
const QByteArray NoFile;

// Every value present, as a window hands them over.
StoredSettings full(std::int32_t left,
                    std::int32_t top,
                    std::int32_t width,
                    std::int32_t height,
                    bool jikoku,
                    StoredTimes t,
                    DialogGeometry d)
{
    // The arguments come as left, top, width, height, but the fields are set width first, so
    // full(-5, 7, 300, 200, ...) gives X_L=-5, X_T=7, X_W=300 and X_H=200. The dialog's braces go
    // top, left, height, width: {11, -12, 130, 140} ends as M_T=11, M_L=-12, M_H=130, M_W=140.
    StoredSettings s;
    s.X_W = width;
    s.X_H = height;
    s.X_L = left;
    s.X_T = top;
    s.Jikoku = jikoku;
    s.AHS = t.AHS;
    s.AMS = t.AMS;
    s.ASS = t.ASS;
    s.BHS = t.BHS;
    s.BMS = t.BMS;
    s.BSS = t.BSS;
    s.M_T = d.MTop;
    s.M_L = d.MLeft;
    s.M_H = d.MHeight;
    s.M_W = d.MWidth;
    return s;
}

StoredSettings firstRun()
{
    // Leaves times and dialog geometry to the defaults of their types. saveFirstRun pins what
    // these come to in the file: 17:00:00 for the A values, 0:03:00 for the B values, 50 for M_T
    // and M_L, 0 for M_H and M_W.
    return full(20, 20, 300, 200, false, StoredTimes{}, DialogGeometry{});
}

// Turns settings into one line of text, so that a failed comparison prints each key with its
// value. An absent value shows as "-" and stays distinct from a stored 0.
QString shown(const StoredSettings &s)
{
    QStringList parts;
    // The unary plus promotes bool and the 16-bit times to int, so true is printed as 1 and 65535
    // as 65535.
    const auto add = [&parts](const char *key, const auto &value) {
        parts << QStringLiteral("%1=%2").arg(
            QLatin1String(key), value ? QString::number(+*value) : QStringLiteral("-"));
    };
    add("X_W", s.X_W);
    add("X_H", s.X_H);
    add("X_L", s.X_L);
    add("X_T", s.X_T);
    add("Jikoku", s.Jikoku);
    add("AHS", s.AHS);
    add("AMS", s.AMS);
    add("ASS", s.ASS);
    add("BHS", s.BHS);
    add("BMS", s.BMS);
    add("BSS", s.BSS);
    add("M_T", s.M_T);
    add("M_L", s.M_L);
    add("M_H", s.M_H);
    add("M_W", s.M_W);
    return parts.join(QLatin1Char(' '));
}

// Whether strace can run a program here and kill it at a system call of our choosing.
bool straceCanKill()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        return false;
    // The program uname makes the system call uname, so killing it at the first such call proves
    // that both tracing and injection work. An strace that is installed but forbidden to trace
    // ends normally with an error, which counts as no.
    QProcess trial;
    trial.start(QStringLiteral("strace"),
                {QStringLiteral("-qq"),
                 QStringLiteral("-o"),
                 QStringLiteral("/dev/null"),
                 QStringLiteral("-e"),
                 QStringLiteral("inject=uname:signal=KILL:when=1"),
                 QStringLiteral("uname")});
    // strace ends the way its program ended: killed.
    return trial.waitForFinished(60000) && trial.exitStatus() == QProcess::CrashExit;
}

} // namespace

// QTest keeps column values as meta types, so StoredSettings must be declared as one before
// addColumn and QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(StoredSettings)

class TestXQSettings final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileName_data();
    void fileName();
    void loadValues_data();
    void loadValues();
    void loadMode_data();
    void loadMode();
    void saveFirstRun();
    void saveRemovesLeftoversOfGoneWriters();
    void saveKeepsOtherLines();
    void saveValues_data();
    void saveValues();
    void saveThenLoad();
    void saveSkipsMissingFolder_data();
    void saveSkipsMissingFolder();
    void saveRefusedReadOnly();
    void killAtEachFileOperation_data();
    void killAtEachFileOperation();
    void twoSavesAtOnce_data();
    void twoSavesAtOnce();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_file;
};

// QTest calls this before each data row, not once per test function, so no row sees the files of
// another. A failure here keeps the row's test from running.
void TestXQSettings::init()
{
    m_folder = makeFolder();
    QVERIFY(m_folder->isValid());
    m_file = m_folder->filePath(QStringLiteral("XQTM.ini"));
}

void TestXQSettings::cleanup()
{
    // Destroying the QTemporaryDir here, rather than at the next init, ends the folder's life with
    // the row that used it.
    m_folder.reset();
}

void TestXQSettings::fileName_data()
{
    QTest::addColumn<QString>("dPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder") << QStringLiteral("/opt/xq") << QStringLiteral("/opt/xq/XQTM.ini");
    // The name is simply joined on with a slash, even when the folder already ends in one. POSIX
    // systems such as Linux resolve "//XQTM.ini" to the same file as "/XQTM.ini".
    QTest::newRow("root gives two slashes") << QStringLiteral("/") << QStringLiteral("//XQTM.ini");
    QTest::newRow("Japanese folder") << QStringLiteral("/home/ユーザー/タイマー")
                                     << QStringLiteral("/home/ユーザー/タイマー/XQTM.ini");
}

void TestXQSettings::fileName()
{
    QFETCH(QString, dPath);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(SettingsFileName(dPath.toStdString())), expected);
}

void TestXQSettings::loadValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<StoredSettings>("expected");

    const StoredSettings none;
    const auto hour = [](std::uint16_t AHS) {
        StoredSettings s;
        s.AHS = AHS;
        return s;
    };
    // Numbers too large for 16 bits are reduced modulo 65536 instead of being dropped: 70000 -
    // 65536 = 4464, and -1 becomes 65535. BHS=65536 must come back as a present 0, not as an
    // absent value.
    StoredSettings wrapped;
    wrapped.AHS = 17;
    wrapped.AMS = 4464;
    wrapped.ASS = 65535;
    wrapped.BHS = 0;

    QTest::newRow("no file: nothing") << NoFile << none;
    QTest::newRow("empty file: nothing") << QByteArray("") << none;
    QTest::newRow("every key as the program writes it")
        << crlf("[XQ]\nX_W=300\nX_H=200\nX_L=-5\nX_T=7\nM_T=11\nM_L=-12\nM_H=130\nM_W=140\n"
                "[Set]\nJikoku=1\nAHS=23\nAMS=59\nASS=58\nBHS=1\nBMS=2\nBSS=3\n")
        << full(-5, 7, 300, 200, true, StoredTimes{23, 59, 58, 1, 2, 3}, {11, -12, 130, 140});
    // Section and key names match in any letter case, blanks around key and value are ignored, and
    // one pair of single or double quotes is taken off before the number is read.
    StoredSettings handEdited;
    handEdited.X_L = 100;
    handEdited.X_T = 40;
    handEdited.Jikoku = true;
    handEdited.AHS = 8;
    QTest::newRow("hand-edited letter cases, blanks and quotes")
        << crlf("[xq]\n x_l = 100\nX_t='40'\n[SET]\njikoku = 1\nahs=\"8\"\n") << handEdited;
    QTest::newRow("AHS 0x11") << crlf("[Set]\nAHS=0x11\n") << hour(17);
    QTest::newRow("AHS $11") << crlf("[Set]\nAHS=$11\n") << hour(17);
    // Text that is not a number as a whole leaves the value absent. 17h must not be read as 17,
    // nor the empty ASS as 0.
    QTest::newRow("17h, 1.5, empty and letters are no number")
        << crlf("[Set]\nAHS=17h\nAMS=1.5\nASS=\nBMS=x\n") << none;
    QTest::newRow("the low 16 bits: 65553 is 17, 70000 4464, -1 65535, 65536 0")
        << crlf("[Set]\nAHS=65553\nAMS=70000\nASS=-1\nBHS=65536\n") << wrapped;
    QTest::newRow("AHS 25 is kept as it is") << crlf("[Set]\nAHS=25\n") << hour(25);
    // Loading does not clamp sizes, so code that uses them has to apply its own limits. $100 is
    // hexadecimal and gives 256.
    StoredSettings sizes;
    sizes.X_W = 401;
    sizes.X_H = 256;
    QTest::newRow("sizes are read whatever the limits, hexadecimal too")
        << crlf("[XQ]\nX_W=401\nX_H=$100\n") << sizes;
    // The same key name in another section does not count: X_L belongs to [XQ] and AHS to [Set],
    // so with the two swapped nothing is found.
    QTest::newRow("keys in the wrong section are not read")
        << crlf("[Set]\nX_L=100\nM_H=100\n[XQ]\nAHS=5\nJikoku=1\n") << none;
    StoredSettings windows;
    windows.X_L = 64;
    windows.X_T = 32;
    windows.M_H = 120;
    windows.Jikoku = true;
    windows.AHS = 6;
    windows.AMS = 30;
    windows.BMS = 10;
    QTest::newRow("UTF-16 LE with BOM and CR LF from a Windows editor")
        << utf16(QStringLiteral("; 設定\r\n[XQ]\r\nX_L=64\r\nX_T=32\r\nM_H=120\r\n"
                                "[Set]\r\nJikoku=1\r\nAHS=6\r\nAMS=30\r\nBMS=10\r\n"),
                 false)
        << windows;
    // The three BOM bytes stand directly before "[XQ]". If they were taken as part of that line,
    // the section would not be recognised and X_L would be lost, while BSS would still be read.
    StoredSettings bom;
    bom.X_L = 1;
    bom.BSS = 9;
    QTest::newRow("LF only with a UTF-8 BOM")
        << QByteArray("\xEF\xBB\xBF[XQ]\nX_L=1\n[Set]\nBSS=9\n") << bom;
}

void TestXQSettings::loadValues()
{
    QFETCH(QByteArray, file);
    QFETCH(StoredSettings, expected);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    const StoredSettings loaded = LoadSettings(local(m_file));
    // Compared through shown() so that absent values are checked as well: a key that the row does
    // not expect must still be "-".
    QCOMPARE(shown(loaded), shown(expected));
}

void TestXQSettings::loadMode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVariant>("jikoku"); // invalid: absent

    QTest::newRow("1") << crlf("[Set]\nJikoku=1\n") << QVariant(true);
    QTest::newRow("0") << crlf("[Set]\nJikoku=0\n") << QVariant(false);
    QTest::newRow("any non-zero number is true") << crlf("[Set]\nJikoku=5\n") << QVariant(true);
    QTest::newRow("-1 is true") << crlf("[Set]\nJikoku=-1\n") << QVariant(true);
    QTest::newRow("the text true is no number") << crlf("[Set]\nJikoku=true\n") << QVariant();
    QTest::newRow("empty") << crlf("[Set]\nJikoku=\n") << QVariant();
    QTest::newRow("missing") << NoFile << QVariant();
}

// Presence is compared before the value. An invalid QVariant would turn into false with toBool(),
// which would hide the difference between a missing Jikoku and Jikoku=0.
void TestXQSettings::loadMode()
{
    QFETCH(QByteArray, file);
    QFETCH(QVariant, jikoku);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    const std::optional<bool> loaded = LoadSettings(local(m_file)).Jikoku;
    QCOMPARE(loaded.has_value(), jikoku.isValid());
    if (loaded)
        QCOMPARE(*loaded, jikoku.toBool());
}

// The number after "tmp-" in a leftover's name is the process ID of its writer. The test makes an
// ID whose process has ended, and expects the next save to delete that file along with writing its
// own.
void TestXQSettings::saveRemovesLeftoversOfGoneWriters()
{
    const pid_t gone = ::fork();
    // _exit leaves without running exit handlers or flushing buffers inherited from the test
    // program, which could otherwise print output twice.
    if (gone == 0)
        ::_exit(0);
    // Must come before waitpid: a failed fork returns -1, and waitpid(-1) would wait for any
    // child. The wait itself is needed because a child that has ended but was not reaped still
    // holds its process ID, so its file would look as if the writer were alive.
    QVERIFY(gone > 0);
    ::waitpid(gone, nullptr, 0);
    const QString leftover = QStringLiteral(".XQTM.ini.tmp-%1-0-12345").arg(gone);
    QVERIFY(writeBytes(m_folder->filePath(leftover), "[XQ]\r\n"));

    SaveSettings(local(m_folder->path()), firstRun());
    // QDir::Hidden is needed because the leftover's name begins with a dot; without it the list
    // would be the same whether or not the file was deleted.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("XQTM.ini")});
}

void TestXQSettings::saveFirstRun()
{
    SaveSettings(local(m_folder->path()), firstRun());

    const QByteArray expected = crlf("[XQ]\n"
                                     "X_W=300\n"
                                     "X_H=200\n"
                                     "X_L=20\n"
                                     "X_T=20\n"
                                     "M_T=50\n"
                                     "M_L=50\n"
                                     "M_H=0\n"
                                     "M_W=0\n"
                                     "[Set]\n"
                                     "Jikoku=0\n"
                                     "AHS=17\n"
                                     "AMS=0\n"
                                     "ASS=0\n"
                                     "BHS=0\n"
                                     "BMS=3\n"
                                     "BSS=0\n");
    const QByteArray written = readBytes(m_file);
    QCOMPARE(written, expected);
    // Two section lines and fifteen keys, eight in [XQ] and seven in [Set], make 17 line ends, the
    // last line's included.
    QCOMPARE(written.count("\r\n"), 17);
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});
}

// A save edits the user's file in place. A known key keeps its line, indentation, spelling and
// blanks, and only the value changes: "  x_w = 1" becomes "  x_w = 300", while the quotes of
// AHS='1' go. Missing keys follow the last key of their section, before the closing comment and in
// the order of a first save. Unknown keys stay, and X_W under [Extra] is not touched, as only [XQ]
// and [Set] are searched.
void TestXQSettings::saveKeepsOtherLines()
{
    QVERIFY(writeBytes(m_file,
                       crlf("; my notes\n"
                            "[Other]\n"
                            "Key=value with = sign\n"
                            "\n"
                            "[xq]\n"
                            "  x_w = 1\n"
                            "Unknown=kept\n"
                            "M_H=5\n"
                            "; end of xq\n"
                            "[set]\n"
                            "AHS='1'\n"
                            "[Extra]\n"
                            "X_W=77\n")));
    SaveSettings(local(m_folder->path()),
                 full(10, 20, 300, 200, true, StoredTimes{6, 7, 8, 9, 10, 11}, {1, 2, 3, 4}));

    const QByteArray expected = crlf("; my notes\n"
                                     "[Other]\n"
                                     "Key=value with = sign\n"
                                     "\n"
                                     "[xq]\n"
                                     "  x_w = 300\n"
                                     "Unknown=kept\n"
                                     "M_H=3\n"
                                     "X_H=200\n"
                                     "X_L=10\n"
                                     "X_T=20\n"
                                     "M_T=1\n"
                                     "M_L=2\n"
                                     "M_W=4\n"
                                     "; end of xq\n"
                                     "[set]\n"
                                     "AHS=6\n"
                                     "Jikoku=1\n"
                                     "AMS=7\n"
                                     "ASS=8\n"
                                     "BHS=9\n"
                                     "BMS=10\n"
                                     "BSS=11\n"
                                     "[Extra]\n"
                                     "X_W=77\n");
    QCOMPARE(readBytes(m_file), expected);
}

void TestXQSettings::saveValues_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<StoredSettings>("values");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("negative edges and places")
        << NoFile
        << full(
               -10, -20, 300, 200, true, StoredTimes{23, 59, 59, 9, 59, 58}, {-100, -200, 160, 300})
        << crlf("[XQ]\nX_W=300\nX_H=200\nX_L=-10\nX_T=-20\nM_T=-100\nM_L=-200\nM_H=160\nM_W=300\n"
                "[Set]\nJikoku=1\nAHS=23\nAMS=59\nASS=59\nBHS=9\nBMS=59\nBSS=58\n");
    // Guards against times passing through a signed 16-bit type, in which 65535 would be written
    // as -1.
    QTest::newRow("time values written unsigned")
        << NoFile << full(0, 0, 1, 1, false, StoredTimes{65535, 4464, 17, 0, 0, 0}, {})
        << crlf("[XQ]\nX_W=1\nX_H=1\nX_L=0\nX_T=0\nM_T=50\nM_L=50\nM_H=0\nM_W=0\n"
                "[Set]\nJikoku=0\nAHS=65535\nAMS=4464\nASS=17\nBHS=0\nBMS=0\nBSS=0\n");
    // Only X_T and BMS are set. X_W and BSS keep their old numbers, and keys missing from both the
    // settings and the file, such as X_H, are not added.
    StoredSettings some;
    some.X_T = 5;
    some.BMS = 7;
    QTest::newRow("absent values leave their lines as they are")
        << crlf("[XQ]\nX_W=1\nX_T=2\n[Set]\nBMS=3\nBSS=4\n") << some
        << crlf("[XQ]\nX_W=1\nX_T=5\n[Set]\nBMS=7\nBSS=4\n");
}

void TestXQSettings::saveValues()
{
    QFETCH(QByteArray, before);
    QFETCH(StoredSettings, values);
    QFETCH(QByteArray, expected);

    if (!before.isNull())
        QVERIFY(writeBytes(m_file, before));
    SaveSettings(local(m_folder->path()), values);
    QCOMPARE(readBytes(m_file), expected);
}

void TestXQSettings::saveThenLoad()
{
    const StoredSettings saved
        = full(33, 44, 260, 180, true, StoredTimes{12, 34, 56, 1, 23, 45}, {5, 6, 170, 180});
    SaveSettings(local(m_folder->path()), saved);
    // Builds the path with SettingsFileName instead of using m_file, so the test also fails if
    // saving and loading disagree about the file's place.
    QCOMPARE(shown(LoadSettings(SettingsFileName(local(m_folder->path())))), shown(saved));
}

void TestXQSettings::saveSkipsMissingFolder_data()
{
    QTest::addColumn<QString>("dPath");

    QTest::newRow("deleted folder") << QStringLiteral("gone");
    QTest::newRow("a file, not a folder") << QStringLiteral("plain");
    QTest::newRow("empty name") << QString();
}

void TestXQSettings::saveSkipsMissingFolder()
{
    QFETCH(QString, dPath);

    QVERIFY(writeBytes(m_folder->filePath(QStringLiteral("plain")), QByteArray("x")));
    // An empty name is passed on as it is. Joined to the temporary folder it would name that
    // folder, which exists, and the case would not be tested.
    const std::string path = dPath.isEmpty() ? std::string() : local(m_folder->filePath(dPath));
    SaveSettings(path, firstRun()); // must neither throw nor create
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("plain")});
}

// The folder stays writable, and replacing a file by rename needs write permission on the folder
// only. The refusal therefore has to come from the state of the file itself, and it must leave
// neither changed bytes nor an extra file.
void TestXQSettings::saveRefusedReadOnly()
{
    const QByteArray original = crlf("[XQ]\nX_W=1\n[Set]\nAHS=5\n");
    QVERIFY(writeBytes(m_file, original));
    QVERIFY(::chmod(local(m_file).c_str(), 0444) == 0);
    ImmutableGuard guard(m_file);
    // Root may write in spite of mode 0444, so under root the immutable attribute has to do the
    // blocking. For other users the condition stops at geteuid and the mode is enough.
    if (::geteuid() == 0 && !setImmutable(m_file, true))
        QSKIP("root writes read-only files, and the immutable attribute cannot be set here");

    // Without this flag a save that returns quietly would skip the catch block, and the message
    // would go unchecked.
    bool thrown = false;
    try {
        SaveSettings(local(m_folder->path()), firstRun());
    } catch (const EIniFileException &error) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(error.what()),
                 m_folder->path() + QStringLiteral("/XQTM.ini に書き込めません"));
    }
    QVERIFY(thrown);
    QCOMPARE(readBytes(m_file), original);
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});

    // The program runs normally with the stored values.
    QCOMPARE(LoadSettings(local(m_file)).AHS, std::optional<std::uint16_t>(5));
}

// The system calls of a save that touch the file or its folder. strace counts each one apart.
void TestXQSettings::killAtEachFileOperation_data()
{
    QTest::addColumn<QString>("call");
    // The count begins when the saver program starts, so early openat or read kills can fall while
    // its libraries are being loaded, before the save begins. A call that is never made still
    // passes: the first run ends normally with no kills.
    for (const char *call : {"openat",
                             "read",
                             "write",
                             "fsync",
                             "close",
                             "rename",
                             "fchmod",
                             "fchown",
                             "getdents64",
                             "unlink",
                             "newfstatat",
                             "fstat"})
        QTest::newRow(call) << QString::fromLatin1(call);
}

// A save killed at any moment leaves the old file or the new one, byte for byte: the saver is
// killed at the first, second, ... call of one kind until a run gets through unharmed.
void TestXQSettings::killAtEachFileOperation()
{
    QFETCH(QString, call);
    if (!straceCanKill())
        QSKIP("strace cannot trace and kill a program here");

    const QByteArray old = crlf("; kept\n[XQ]\nX_W=1\nX_H=2\n[Set]\nAHS=5\n");
    QVERIFY(writeBytes(m_file, old));
    // An undisturbed run provides the bytes of a finished save. They must differ from the old
    // ones, or the checks below could not tell a save that happened from one that did not.
    QProcess saver;
    saver.start(QStringLiteral(SETTINGS_SAVER), {m_folder->path(), QStringLiteral("1")});
    QVERIFY(saver.waitForFinished(60000) && saver.exitCode() == 0);
    const QByteArray saved = readBytes(m_file);
    QVERIFY(saved != old);

    int killed = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 10000, "the saver never got through");
        // Each run starts from the old settings again. Only this file is put back; what a killed
        // saver left beside it may still be there for the next run to cope with.
        QVERIFY(writeBytes(m_file, old));
        QProcess traced;
        // For call "rename" and n = 3 the option reads inject=rename:signal=KILL:when=3, which
        // kills at the third rename. The -f option traces child processes and threads too.
        traced.start(QStringLiteral("strace"),
                     {QStringLiteral("-f"),
                      QStringLiteral("-qq"),
                      QStringLiteral("-o"),
                      QStringLiteral("/dev/null"),
                      QStringLiteral("-e"),
                      QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call).arg(n),
                      QStringLiteral(SETTINGS_SAVER),
                      m_folder->path(),
                      QStringLiteral("1")});
        QVERIFY(traced.waitForFinished(60000));
        const QByteArray now = readBytes(m_file);
        QVERIFY2(now == old || now == saved,
                 qPrintable(QStringLiteral("killed at %1 #%2: %3")
                                .arg(call)
                                .arg(n)
                                .arg(QString::fromLatin1(now.toPercentEncoding()))));
        // A normal end means that there was no nth call. With two fsync calls, runs 1 and 2 are
        // killed, run 3 gets through and killed is 2. That last run must also have saved
        // completely.
        if (traced.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(traced.exitCode(), 0);
            QCOMPARE(now, saved);
            break;
        }
        ++killed;
    }
    qInfo("%s: killed at %d calls", qPrintable(call), killed);
}

void TestXQSettings::twoSavesAtOnce_data()
{
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("no file yet") << NoFile;
    QTest::newRow("a file with a line of the user's") << crlf("; mine\n[XQ]\nX_W=5\n");
}

// Two programs that end together (a logout) save at once: the file is always one whole save,
// never keys of both.
void TestXQSettings::twoSavesAtOnce()
{
    QFETCH(QByteArray, before);

    // The file as each save alone leaves it.
    const auto start = [&] {
        if (before.isNull())
            return QFile::remove(m_file) || !QFile::exists(m_file);
        return writeBytes(m_file, before);
    };
    QByteArray alone[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(start());
        SaveSettings(local(m_folder->path()), SaverValues(i + 1));
        alone[i] = readBytes(m_file);
    }
    // If both savers left equal bytes, a mixture of the two could not be recognised.
    QVERIFY(alone[0] != alone[1]);
    QVERIFY(start());

    constexpr int Rounds = 300;
    pid_t savers[2] = {};
    for (int i = 0; i < 2; ++i) {
        savers[i] = ::fork();
        QVERIFY(savers[i] >= 0);
        // The child must never return from this block, or it would go on running the test as a
        // second copy. It reports an exception through exit code 1, since a failed check in the
        // child would not reach the parent's result.
        if (savers[i] == 0) {
            try {
                for (int round = 0; round < Rounds; ++round)
                    SaveSettings(local(m_folder->path()), SaverValues(i + 1));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
    }
    // Meanwhile every read finds the file as it was, or one of the two saves whole.
    const auto whole = [&](const QByteArray &now) {
        // While no save has finished, the starting state is allowed as well. For a row without a
        // file that state reads as empty.
        return now == alone[0] || now == alone[1] || now == before
               || (before.isNull() && now.isEmpty());
    };
    int status[2] = {-1, -1};
    // A status of -1 marks a saver not yet reaped. WNOHANG makes waitpid return at once while the
    // child runs, so the loop keeps reading the file between polls, and each child is waited for
    // until it is reaped and not again.
    while (status[0] == -1 || status[1] == -1) {
        for (int i = 0; i < 2; ++i) {
            int s = 0;
            if (status[i] == -1 && ::waitpid(savers[i], &s, WNOHANG) == savers[i])
                status[i] = s;
        }
        const QByteArray now = readBytes(m_file);
        QVERIFY2(whole(now), now.constData());
    }
    for (int s : status)
        QVERIFY(WIFEXITED(s) && WEXITSTATUS(s) == 0);
    // With both savers finished, the starting state is no longer accepted: the file must hold one
    // of the two complete saves.
    const QByteArray last = readBytes(m_file);
    QVERIFY(last == alone[0] || last == alone[1]);
}

// Creates a QCoreApplication, so the tests run without a display. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestXQSettings)
#include "test_xqsettings.moc"
