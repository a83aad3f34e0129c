#include "settings/IniFile.h"
#include "settings/XQSettings.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QTest>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace SettingsTest;

namespace {

// The main window as the load and the save see it; records the calls of the load in order.
class FakeHost final : public SettingsHost
{
public:
    std::int32_t width() const override { return w; }
    std::int32_t height() const override { return h; }
    std::int32_t minWidth() const override { return minW; }
    std::int32_t maxWidth() const override { return maxW; }
    std::int32_t minHeight() const override { return minH; }
    std::int32_t maxHeight() const override { return maxH; }
    void setWidth(std::int32_t value) override
    {
        w = value;
        log << QStringLiteral("setWidth %1").arg(value);
    }
    void setHeight(std::int32_t value) override
    {
        h = value;
        log << QStringLiteral("setHeight %1").arg(value);
    }
    void setLeft(std::int32_t value) override
    {
        left = value;
        log << QStringLiteral("setLeft %1").arg(value);
    }
    void setTop(std::int32_t value) override
    {
        top = value;
        log << QStringLiteral("setTop %1").arg(value);
    }
    void placeInWorkArea() override { log << QStringLiteral("placeInWorkArea"); }
    bool jikokuChecked() const override
    {
        if (onJikokuRead)
            onJikokuRead();
        return jikoku;
    }
    void setJikokuChecked(bool value) override
    {
        jikoku = value;
        log << QStringLiteral("setJikokuChecked %1").arg(value);
    }
    NormalRect normalRect() const override { return rect; }

    std::int32_t w = 300;
    std::int32_t h = 200;
    std::int32_t minW = 250;
    std::int32_t maxW = 400;
    std::int32_t minH = 150;
    std::int32_t maxH = 300;
    std::int32_t left = 0;
    std::int32_t top = 0;
    bool jikoku = false;
    NormalRect rect;
    std::function<void()> onJikokuRead;
    QStringList log;
};

const QByteArray NoFile;

} // namespace

Q_DECLARE_METATYPE(StoredTimes)
Q_DECLARE_METATYPE(DialogGeometry)
Q_DECLARE_METATYPE(NormalRect)

class TestXQSettings final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileName_data();
    void fileName();
    void loadSizeLimits_data();
    void loadSizeLimits();
    void loadStartGeometry_data();
    void loadStartGeometry();
    void loadCallOrder();
    void loadValues_data();
    void loadValues();
    void saveFirstRun();
    void saveRemovesLeftoversOfGoneWriters();
    void saveKeepsOtherLines();
    void saveValues_data();
    void saveValues();
    void saveThenLoad();
    void saveSkipsMissingFolder_data();
    void saveSkipsMissingFolder();
    void saveRefusedReadOnly();
    void saveRefusedMidway();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_file;
};

void TestXQSettings::init()
{
    m_folder = makeFolder();
    QVERIFY(m_folder->isValid());
    m_file = m_folder->filePath(QStringLiteral("XQTM.ini"));
}

void TestXQSettings::cleanup()
{
    m_folder.reset();
}

void TestXQSettings::fileName_data()
{
    QTest::addColumn<QString>("dPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder") << QStringLiteral("/opt/xq") << QStringLiteral("/opt/xq/XQTM.ini");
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

void TestXQSettings::loadSizeLimits_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // Limits: width 250 ... 400, height 150 ... 300; the laid-out size is 300 x 200.
    QTest::newRow("no file keeps the laid-out size") << NoFile << 300 << 200;
    QTest::newRow("exactly the minimum width and height")
        << crlf("[XQ]\nX_W=250\nX_H=150\n") << 250 << 150;
    QTest::newRow("exactly the maximum width and height")
        << crlf("[XQ]\nX_W=400\nX_H=300\n") << 400 << 300;
    QTest::newRow("one above the maximum width is ignored")
        << crlf("[XQ]\nX_W=401\nX_H=250\n") << 300 << 250;
    QTest::newRow("one below the minimum height is ignored")
        << crlf("[XQ]\nX_W=260\nX_H=149\n") << 260 << 200;
    QTest::newRow("both outside") << crlf("[XQ]\nX_W=249\nX_H=301\n") << 300 << 200;
    QTest::newRow("negative width") << crlf("[XQ]\nX_W=-300\n") << 300 << 200;
    QTest::newRow("garbage keeps the size") << crlf("[XQ]\nX_W=wide\nX_H=1.5\n") << 300 << 200;
    QTest::newRow("hexadecimal width") << crlf("[XQ]\nX_W=$100\n") << 256 << 200;
}

void TestXQSettings::loadSizeLimits()
{
    QFETCH(QByteArray, file);
    QFETCH(int, width);
    QFETCH(int, height);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    FakeHost host;
    StoredTimes times;
    DialogGeometry dialog;
    LoadSettings(local(m_file), host, times, dialog);
    QCOMPARE(host.w, width);
    QCOMPARE(host.h, height);
}

void TestXQSettings::loadStartGeometry_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVariant>("width"); // invalid: the file holds no number
    QTest::addColumn<QVariant>("height");

    QTest::newRow("no file") << NoFile << QVariant() << QVariant();
    QTest::newRow("numbers outside the limits are reported too")
        << crlf("[XQ]\nX_W=401\nX_H=149\n") << QVariant(401) << QVariant(149);
    QTest::newRow("garbage and empty are no number")
        << crlf("[XQ]\nX_W=wide\nX_H=\n") << QVariant() << QVariant();
    QTest::newRow("hexadecimal and other letter cases")
        << crlf("[xq]\nx_w=$100\nx_h=0\n") << QVariant(256) << QVariant(0);
}

void TestXQSettings::loadStartGeometry()
{
    QFETCH(QByteArray, file);
    QFETCH(QVariant, width);
    QFETCH(QVariant, height);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    FakeHost host;
    StoredTimes times;
    DialogGeometry dialog;
    const StartGeometry start = LoadSettings(local(m_file), host, times, dialog);
    QCOMPARE(start.width.has_value(), width.isValid());
    QCOMPARE(start.height.has_value(), height.isValid());
    if (width.isValid())
        QCOMPARE(*start.width, width.toInt());
    if (height.isValid())
        QCOMPARE(*start.height, height.toInt());
}

void TestXQSettings::loadCallOrder()
{
    QVERIFY(
        writeBytes(m_file, crlf("[XQ]\nX_W=260\nX_H=170\nX_L=-30\nX_T=5000\n[Set]\nJikoku=1\n")));
    FakeHost host;
    StoredTimes times;
    DialogGeometry dialog;
    LoadSettings(local(m_file), host, times, dialog);
    const QStringList expected{
        QStringLiteral("setWidth 260"),
        QStringLiteral("setHeight 170"),
        QStringLiteral("setLeft -30"),
        QStringLiteral("setTop 5000"),
        QStringLiteral("placeInWorkArea"),
        QStringLiteral("setJikokuChecked 1"),
    };
    QCOMPARE(host.log, expected);
}

void TestXQSettings::loadValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("jikoku");
    QTest::addColumn<StoredTimes>("times");
    QTest::addColumn<DialogGeometry>("dialog");

    const StoredTimes defaults;
    const DialogGeometry noDialog;
    QTest::newRow("no file: the defaults") << NoFile << 20 << 20 << false << defaults << noDialog;
    QTest::newRow("empty file: the defaults")
        << QByteArray("") << 20 << 20 << false << defaults << noDialog;
    QTest::newRow("every key as the system writes it")
        << crlf("[XQ]\nX_W=300\nX_H=200\nX_L=-5\nX_T=7\nM_T=11\nM_L=-12\nM_H=130\nM_W=140\n"
                "[Set]\nJikoku=1\nAHS=23\nAMS=59\nASS=58\nBHS=1\nBMS=2\nBSS=3\n")
        << -5 << 7 << true << StoredTimes{23, 59, 58, 1, 2, 3} << DialogGeometry{11, -12, 130, 140};
    QTest::newRow("hand-edited letter cases, blanks and quotes")
        << crlf("[xq]\n x_l = 100\nX_t='40'\n[SET]\njikoku = 1\nahs=\"8\"\n") << 100 << 40 << true
        << StoredTimes{8, 0, 0, 0, 3, 0} << noDialog;
    QTest::newRow("AHS 0x11") << crlf("[Set]\nAHS=0x11\n") << 20 << 20 << false
                              << StoredTimes{17, 0, 0, 0, 3, 0} << noDialog;
    QTest::newRow("AHS $11") << crlf("[Set]\nAHS=$11\n") << 20 << 20 << false
                             << StoredTimes{17, 0, 0, 0, 3, 0} << noDialog;
    QTest::newRow("AHS 17h, 1.5 and empty give 17")
        << crlf("[Set]\nAHS=17h\nAMS=1.5\nASS=\nBMS=x\n") << 20 << 20 << false << defaults
        << noDialog;
    QTest::newRow("65553 becomes 17, 70000 4464, -1 65535")
        << crlf("[Set]\nAHS=65553\nAMS=70000\nASS=-1\nBHS=65536\n") << 20 << 20 << false
        << StoredTimes{17, 4464, 65535, 0, 3, 0} << noDialog;
    QTest::newRow("AHS 25 is kept as it is") << crlf("[Set]\nJikoku=1\nAHS=25\n") << 20 << 20
                                             << true << StoredTimes{25, 0, 0, 0, 3, 0} << noDialog;
    QTest::newRow("Jikoku 5 is true")
        << crlf("[Set]\nJikoku=5\n") << 20 << 20 << true << defaults << noDialog;
    QTest::newRow("Jikoku true is the default false")
        << crlf("[Set]\nJikoku=true\n") << 20 << 20 << false << defaults << noDialog;
    QTest::newRow("keys in the wrong section give defaults")
        << crlf("[Set]\nX_L=100\nM_H=100\n[XQ]\nAHS=5\nJikoku=1\n") << 20 << 20 << false << defaults
        << noDialog;
    QTest::newRow("UTF-16 LE with BOM and CR LF from a Windows editor")
        << utf16(QStringLiteral("; 設定\r\n[XQ]\r\nX_L=64\r\nX_T=32\r\nM_H=120\r\n"
                                "[Set]\r\nJikoku=1\r\nAHS=6\r\nAMS=30\r\nBMS=10\r\n"),
                 false)
        << 64 << 32 << true << StoredTimes{6, 30, 0, 0, 10, 0} << DialogGeometry{50, 50, 120, 0};
    QTest::newRow("LF only with a UTF-8 BOM")
        << QByteArray("\xEF\xBB\xBF[XQ]\nX_L=1\n[Set]\nBSS=9\n") << 1 << 20 << false
        << StoredTimes{17, 0, 0, 0, 3, 9} << noDialog;
}

void TestXQSettings::loadValues()
{
    QFETCH(QByteArray, file);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, jikoku);
    QFETCH(StoredTimes, times);
    QFETCH(DialogGeometry, dialog);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    FakeHost host;
    host.jikoku = !jikoku; // proves that the load sets it either way
    StoredTimes loadedTimes{1, 1, 1, 1, 1, 1};
    DialogGeometry loadedDialog{1, 1, 1, 1};
    LoadSettings(local(m_file), host, loadedTimes, loadedDialog);

    QCOMPARE(host.left, left);
    QCOMPARE(host.top, top);
    QCOMPARE(host.jikoku, jikoku);
    QCOMPARE(loadedTimes.AHS, times.AHS);
    QCOMPARE(loadedTimes.AMS, times.AMS);
    QCOMPARE(loadedTimes.ASS, times.ASS);
    QCOMPARE(loadedTimes.BHS, times.BHS);
    QCOMPARE(loadedTimes.BMS, times.BMS);
    QCOMPARE(loadedTimes.BSS, times.BSS);
    QCOMPARE(loadedDialog.MTop, dialog.MTop);
    QCOMPARE(loadedDialog.MLeft, dialog.MLeft);
    QCOMPARE(loadedDialog.MHeight, dialog.MHeight);
    QCOMPARE(loadedDialog.MWidth, dialog.MWidth);
}

void TestXQSettings::saveRemovesLeftoversOfGoneWriters()
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    QVERIFY(gone > 0);
    ::waitpid(gone, nullptr, 0);
    const QString leftover = QStringLiteral(".XQTM.ini.tmp-%1-0-12345").arg(gone);
    QVERIFY(writeBytes(m_folder->filePath(leftover), "[XQ]\r\n"));

    FakeHost host;
    SaveSettings(local(m_folder->path()), host, StoredTimes{}, DialogGeometry{});
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("XQTM.ini")});
}

void TestXQSettings::saveFirstRun()
{
    FakeHost host;
    host.rect = {20, 20, 320, 220};
    SaveSettings(local(m_folder->path()), host, StoredTimes{}, DialogGeometry{});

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
    QCOMPARE(written.count("\r\n"), 17);
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});
}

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
    FakeHost host;
    host.rect = {10, 20, 310, 220};
    host.jikoku = true;
    SaveSettings(
        local(m_folder->path()), host, StoredTimes{6, 7, 8, 9, 10, 11}, DialogGeometry{1, 2, 3, 4});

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
    QTest::addColumn<NormalRect>("rect");
    QTest::addColumn<bool>("jikoku");
    QTest::addColumn<StoredTimes>("times");
    QTest::addColumn<DialogGeometry>("dialog");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("sizes from the normal rectangle, negative edges")
        << NormalRect{-10, -20, 290, 180} << true << StoredTimes{23, 59, 59, 9, 59, 58}
        << DialogGeometry{-100, -200, 160, 300}
        << crlf("[XQ]\nX_W=300\nX_H=200\nX_L=-10\nX_T=-20\nM_T=-100\nM_L=-200\nM_H=160\nM_W=300\n"
                "[Set]\nJikoku=1\nAHS=23\nAMS=59\nASS=59\nBHS=9\nBMS=59\nBSS=58\n");
    QTest::newRow("time values written unsigned")
        << NormalRect{0, 0, 1, 1} << false << StoredTimes{65535, 4464, 17, 0, 0, 0}
        << DialogGeometry{}
        << crlf("[XQ]\nX_W=1\nX_H=1\nX_L=0\nX_T=0\nM_T=50\nM_L=50\nM_H=0\nM_W=0\n"
                "[Set]\nJikoku=0\nAHS=65535\nAMS=4464\nASS=17\nBHS=0\nBMS=0\nBSS=0\n");
}

void TestXQSettings::saveValues()
{
    QFETCH(NormalRect, rect);
    QFETCH(bool, jikoku);
    QFETCH(StoredTimes, times);
    QFETCH(DialogGeometry, dialog);
    QFETCH(QByteArray, expected);

    FakeHost host;
    host.rect = rect;
    host.jikoku = jikoku;
    SaveSettings(local(m_folder->path()), host, times, dialog);
    QCOMPARE(readBytes(m_file), expected);
}

void TestXQSettings::saveThenLoad()
{
    FakeHost saved;
    saved.rect = {33, 44, 33 + 260, 44 + 180};
    saved.jikoku = true;
    SaveSettings(local(m_folder->path()),
                 saved,
                 StoredTimes{12, 34, 56, 1, 23, 45},
                 DialogGeometry{5, 6, 170, 180});

    FakeHost loaded;
    StoredTimes times;
    DialogGeometry dialog;
    LoadSettings(SettingsFileName(local(m_folder->path())), loaded, times, dialog);
    QCOMPARE(loaded.w, 260);
    QCOMPARE(loaded.h, 180);
    QCOMPARE(loaded.left, 33);
    QCOMPARE(loaded.top, 44);
    QVERIFY(loaded.jikoku);
    QCOMPARE(times.AHS, 12);
    QCOMPARE(times.BSS, 45);
    QCOMPARE(dialog.MTop, 5);
    QCOMPARE(dialog.MWidth, 180);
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
    const std::string path = dPath.isEmpty() ? std::string() : local(m_folder->filePath(dPath));
    FakeHost host;
    SaveSettings(path, host, StoredTimes{}, DialogGeometry{}); // must neither throw nor create
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("plain")});
}

void TestXQSettings::saveRefusedReadOnly()
{
    const QByteArray original = crlf("[XQ]\nX_W=1\n[Set]\nAHS=5\n");
    QVERIFY(writeBytes(m_file, original));
    QVERIFY(::chmod(local(m_file).c_str(), 0444) == 0);
    ImmutableGuard guard(m_file);
    if (::geteuid() == 0 && !setImmutable(m_file, true))
        QSKIP("root writes read-only files, and the immutable attribute cannot be set here");

    FakeHost host;
    host.rect = {0, 0, 300, 200};
    bool thrown = false;
    try {
        SaveSettings(local(m_folder->path()), host, StoredTimes{}, DialogGeometry{});
    } catch (const EIniFileException &error) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(error.what()),
                 m_folder->path() + QStringLiteral("/XQTM.ini に書き込めません"));
    }
    QVERIFY(thrown);
    QCOMPARE(readBytes(m_file), original);
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});

    // The program runs normally with the stored values.
    FakeHost loaded;
    StoredTimes times;
    DialogGeometry dialog;
    LoadSettings(local(m_file), loaded, times, dialog);
    QCOMPARE(times.AHS, 5);
}

void TestXQSettings::saveRefusedMidway()
{
    // The file becomes immutable after the four "XQ" keys, when the save asks for the mode.
    ImmutableGuard guard(m_file);
    bool immutable = false;
    FakeHost host;
    host.rect = {1, 2, 301, 202};
    host.onJikokuRead = [this, &immutable] {
        immutable = setImmutable(m_file, true);
    };
    bool thrown = false;
    try {
        SaveSettings(local(m_folder->path()), host, StoredTimes{}, DialogGeometry{});
    } catch (const EIniFileException &) {
        thrown = true;
    }
    if (!immutable)
        QSKIP("the immutable attribute cannot be set here (needs CAP_LINUX_IMMUTABLE, ext4)");
    QVERIFY(thrown);
    QCOMPARE(readBytes(m_file), crlf("[XQ]\nX_W=300\nX_H=200\nX_L=1\nX_T=2\n"));
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});
}

QTEST_GUILESS_MAIN(TestXQSettings)
#include "test_xqsettings.moc"
