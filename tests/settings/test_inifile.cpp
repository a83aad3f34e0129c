/*
 * Checks the reading and writing of the settings file down to the byte. Each data row starts in a
 * fresh folder: a file is written there, or left out, then read or changed through IniFile, and
 * the result is compared with the exact bytes wanted. Further tests look at what surrounds a
 * write: permissions, links, refusals that must leave all as it was, arbitrary bytes, very large
 * files and the temporary files of killed writers. Writes are expected to go through a temporary
 * file and a rename, so many checks also list the folder, hidden names included. Some tests fork
 * child processes, and some need the immutable attribute or are skipped.
 */
#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "tests/settings/SettingsTestSupport.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SettingsTest;

namespace {

// A byte literal that may hold NULs.
template<std::size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the literal's closing NUL, so raw("A\0B") has N = 4 and gives 3 bytes. Without the
    // length, QByteArray would stop at the first NUL.
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

// QByteArray("") is a different case, an existing file of no bytes; the tests tell the two apart
// with isNull.
const QByteArray NoFile; // a null array: the file does not exist

// These serve both as return values and as the child's exit codes. 2 is left for any other
// outcome: a wrong message, or a child that did not exit by itself.
constexpr int ChildRefused = 0;
constexpr int ChildWrote = 1;
constexpr int ChildCannotRun = 3;

// Runs one write as user and group "nobody" in a child process when we are root (root may write
// read-only files), else in this process; returns how it went.
int writeAsUnprivileged(const std::string &fileName)
{
    // The text of the error is compared as well, so a refusal with another message counts as 2 and
    // not as ChildRefused.
    const auto attempt = [&fileName] {
        try {
            IniFile(fileName).write({{"XQ", "X_W", "300"}});
            return ChildWrote;
        } catch (const EIniFileException &error) {
            return std::string(error.what()) == fileName + " に書き込めません" ? ChildRefused : 2;
        }
    };
    // Without root rights the file's mode already binds this process, so no child is needed.
    if (::geteuid() != 0)
        return attempt();
    const pid_t child = ::fork();
    if (child < 0)
        return ChildCannotRun;
    if (child == 0) {
        // The group must change before the user, since the right to change it goes with the root
        // user. access then asks as the new user whether the folder can be reached and written at
        // all; a closed parent folder would otherwise look like a refused write. _exit keeps the
        // child from running the test program's own cleanup.
        const std::string folder = fileName.substr(0, fileName.rfind('/'));
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::access(folder.c_str(), W_OK) != 0)
            ::_exit(ChildCannotRun);
        ::_exit(attempt());
    }
    int status = 0;
    // A child ended by a signal has no exit code, so it is reported as 2, an unexpected outcome.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 2;
    return WEXITSTATUS(status);
}

// Kills a process in the middle of its writes to fileName until one leaves its temporary file
// behind in folder; returns that file's name, or an empty string.
QString leftoverOfKilledWriter(const QString &folder, const std::string &fileName)
{
    // The wait before the kill is 3000 + 97 * attempt % 5000 microseconds: 3000 for attempt 0,
    // 7947 for attempt 51, and 3044 for attempt 52, where the remainder starts again. The kill
    // thus falls at shifting moments of the write, and sooner or later may hit the short time
    // between temporary file and rename.
    for (int attempt = 0; attempt < 300; ++attempt) {
        const pid_t child = ::fork();
        if (child < 0)
            return {};
        if (child == 0) {
            try {
                // The child writes without end, with a new value each time, until SIGKILL stops
                // it. That signal cannot be caught, so no destructor gets to remove the temporary
                // file.
                for (std::int32_t i = 0;; ++i)
                    IniFile(fileName).write({{"XQ", "X_W", std::to_string(i)}});
            } catch (...) {
            }
            ::_exit(1);
        }
        ::usleep(static_cast<useconds_t>(3000 + 97 * attempt % 5000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for by now, so it can no longer rename or remove anything, and
        // its process number is no longer held by a zombie.
        const QStringList hidden
            = QDir(folder).entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        if (!hidden.isEmpty())
            return hidden.first();
    }
    // Empty also when every kill missed the moment; the caller then skips its test instead of
    // failing.
    return {};
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so no row sees the
// files of another.
class TestIniFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readInteger_data();
    void readInteger();
    void readString_data();
    void readString();
    void write_data();
    void write();
    void writeSeveral();
    void writeKeepsPermissions();
    void writeCreatesWithUmask();
    void writeThroughSymlink();
    void refused_data();
    void refused();
    void anyBytes_data();
    void anyBytes();
    void linearTime_data();
    void linearTime();
    void removesLeftoversOfGoneWritersOnly();

private:
    // Owns the fixture: resetting it deletes the folder with all that is in it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Only the path is set by init; a test that wants the file to exist writes it itself.
    QString m_file;
};

void TestIniFile::init()
{
    m_folder = makeFolder();
    // If this fails, Qt Test does not run the test function, so no row works with an unusable
    // path.
    QVERIFY(m_folder->isValid());
    m_file = m_folder->filePath(QStringLiteral("XQTM.ini"));
}

void TestIniFile::cleanup()
{
    m_folder.reset();
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");

    const QString S = QStringLiteral("Set");
    const QString K = QStringLiteral("AHS");
    // 99 stands for no number.
    QTest::newRow("missing file") << NoFile << S << K << 99;
    QTest::newRow("empty file") << QByteArray("") << S << K << 99;
    QTest::newRow("as the system writes it") << crlf("[Set]\nAHS=5\n") << S << K << 5;
    QTest::newRow("other letter cases") << crlf("[sET]\nahs=5\n") << S << K << 5;
    // Only the value's outer blanks go in this way; a blank inside the number, as in "- 1" below,
    // leaves no number.
    QTest::newRow("blanks and tabs around key and value")
        << crlf("[Set]\n \t AHS \t= \t5 \t\n") << S << K << 5;
    QTest::newRow("blanks around the header and its name")
        << crlf("  [ Set ]  \nAHS=5\n") << S << K << 5;
    QTest::newRow("text after the closing bracket") << crlf("[Set] ; mode\nAHS=5\n") << S << K << 5;
    QTest::newRow("double quotes") << crlf("[Set]\nAHS=\"5\"\n") << S << K << 5;
    QTest::newRow("single quotes") << crlf("[Set]\nAHS='5'\n") << S << K << 5;
    QTest::newRow("quoted leading blank") << crlf("[Set]\nAHS=\" 5\"\n") << S << K << 5;
    // A pair of quotes is removed only when both ends match, so here the quotes stay in the value
    // and it is no number.
    QTest::newRow("mismatched quotes") << crlf("[Set]\nAHS='5\"\n") << S << K << 99;
    QTest::newRow("one quote alone") << crlf("[Set]\nAHS=\"\n") << S << K << 99;
    // 0x and $ both mark hexadecimal: 11 is 1 * 16 + 1 = 17.
    QTest::newRow("hexadecimal 0x11") << crlf("[Set]\nAHS=0x11\n") << S << K << 17;
    QTest::newRow("hexadecimal $11") << crlf("[Set]\nAHS=$11\n") << S << K << 17;
    QTest::newRow("17 after a blank") << crlf("[Set]\nAHS= 17\n") << S << K << 17;
    // The whole value must be a number; the leading 17 is not taken by itself.
    QTest::newRow("17h") << crlf("[Set]\nAHS=17h\n") << S << K << 99;
    QTest::newRow("1.5") << crlf("[Set]\nAHS=1.5\n") << S << K << 99;
    QTest::newRow("blank between sign and digits") << crlf("[Set]\nAHS=- 1\n") << S << K << 99;
    QTest::newRow("empty value") << crlf("[Set]\nAHS=\n") << S << K << 99;
    QTest::newRow("empty quoted value") << crlf("[Set]\nAHS=\"\"\n") << S << K << 99;
    // 2147483648 is 2^31, one more than a signed 32-bit number holds. It gives no number instead
    // of wrapping round or stopping at the limit.
    QTest::newRow("decimal above the range") << crlf("[Set]\nAHS=2147483648\n") << S << K << 99;
    // Expected as -2147483647 - 1 because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type than the column.
    QTest::newRow("smallest decimal")
        << crlf("[Set]\nAHS=-2147483648\n") << S << K << -2147483647 - 1;
    // Hexadecimal digits are taken as a 32-bit pattern, so all bits set is -1. The next row needs
    // a 33rd bit and gives no number.
    QTest::newRow("$FFFFFFFF is -1") << crlf("[Set]\nAHS=$FFFFFFFF\n") << S << K << -1;
    QTest::newRow("hexadecimal above the range") << crlf("[Set]\nAHS=$100000000\n") << S << K << 99;
    // 65553 is 65536 + 17, so a value cut to 16 bits would come out as 17.
    QTest::newRow("65553 is read whole") << crlf("[Set]\nAHS=65553\n") << S << K << 65553;
    QTest::newRow("missing key") << crlf("[Set]\nAMS=5\n") << S << K << 99;
    QTest::newRow("missing section") << crlf("[XQ]\nAHS=5\n") << S << K << 99;
    QTest::newRow("key of another section") << crlf("[XQ]\nAHS=5\n[Set]\nAMS=1\n") << S << K << 99;
    QTest::newRow("key before any section") << crlf("AHS=5\n[Set]\nAMS=1\n") << S << K << 99;
    QTest::newRow("comment with ;") << crlf("[Set]\n;AHS=5\n") << S << K << 99;
    QTest::newRow("comment with #") << crlf("[Set]\n  # AHS=5\nAHS=6\n") << S << K << 6;
    QTest::newRow("first key of a name counts") << crlf("[Set]\nAHS=5\nAHS=6\n") << S << K << 5;
    // The search ends with the first [Set], which has no AHS; the second one is not consulted,
    // although it has the key.
    QTest::newRow("first section of a name counts")
        << crlf("[Set]\nAMS=1\n[set]\nAHS=5\n") << S << K << 99;
    QTest::newRow("bracket without close is no header")
        << crlf("[Set]\nAHS=5\n[XQ\nAMS=1\n") << S << K << 5;
    QTest::newRow("line without = is skipped") << crlf("[Set]\nAHS\nAHS=7\n") << S << K << 7;
    QTest::newRow("LF line ends") << QByteArray("[XQ]\nX_W=1\n[Set]\nAHS=5\n") << S << K << 5;
    QTest::newRow("lone CR line ends") << QByteArray("[XQ]\rX_W=1\r[Set]\rAHS=5\r") << S << K << 5;
    QTest::newRow("mixed line ends") << QByteArray("[XQ]\r\nX_W=1\r[Set]\nAHS=5") << S << K << 5;
    QTest::newRow("no line end at the end") << QByteArray("[Set]\r\nAHS=5") << S << K << 5;
    QTest::newRow("UTF-8 BOM before the header")
        << QByteArray("\xEF\xBB\xBF[Set]\r\nAHS=5\r\n") << S << K << 5;
    QTest::newRow("UTF-16 LE with BOM and CR LF from a Windows editor")
        << utf16(QStringLiteral("; メモ帳\r\n[XQ]\r\nX_W=300\r\n[Set]\r\nAHS=23\r\n"), false) << S
        << K << 23;
    QTest::newRow("UTF-16 BE with BOM and LF")
        << utf16(QStringLiteral("[Set]\nAHS=$11\n"), true) << S << K << 17;
    // The single byte left over after the last whole UTF-16 unit must not become part of the
    // value.
    QTest::newRow("UTF-16 with an odd byte at the end")
        << utf16(QStringLiteral("[Set]\r\nAHS=8"), false) + "\x01" << S << K << 8;
    QTest::newRow("NUL bytes on other lines")
        << raw("[Set]\r\nA\0B=1\r\n\0\r\nAHS=5\r\n") << S << K << 5;
    // The NUL belongs to the value and is not trimmed like a blank, so "5" with a NUL behind it is
    // no number.
    QTest::newRow("NUL byte in the value") << raw("[Set]\r\nAHS=5\0\r\n") << S << K << 99;
    QTest::newRow("binary garbage around")
        << QByteArray("\x80\xFF\xC3(\r\n[Set]\r\n\xE3\x81=\xFE\r\nAHS=5\r\n") << S << K << 5;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    const std::optional<std::int32_t> value
        = IniFile(local(m_file)).read().integer(section.toStdString(), key.toStdString());
    // value_or turns a missing number into 99, which works because no row has 99 as a real value.
    QCOMPARE(value.value_or(99), expected);
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << crlf("[S]\nk=some text\n") << QStringLiteral("some text");
    QTest::newRow("quotes keep inner blanks")
        << crlf("[S]\nk=' a b '\n") << QStringLiteral(" a b ");
    // One pair of quotes is taken off, not two: ""x"" leaves "x" with its quotes.
    QTest::newRow("only the outer pair goes")
        << crlf("[S]\nk=\"\"x\"\"\n") << QStringLiteral("\"x\"");
    QTest::newRow("= in the value") << crlf("[S]\nk=a=b\n") << QStringLiteral("a=b");
    QTest::newRow("UTF-8 value") << crlf("[S]\nk=ダブルクリック\n")
                                 << QStringLiteral("ダブルクリック");
    // The note lies outside the 16-bit range, so its two surrogates must be joined into one UTF-8
    // character.
    QTest::newRow("UTF-16 value becomes UTF-8")
        << utf16(QStringLiteral("[S]\r\nk=メモ🎵\r\n"), false) << QStringLiteral("メモ🎵");
    QTest::newRow("lone surrogate becomes U+FFFD")
        << utf16(QStringLiteral("[S]\r\nk=a") + QChar(0xD800) + QStringLiteral("b\r\n"), true)
        << QStringLiteral("a\uFFFDb");
    // QStringLiteral("") is empty but not null, and stands for a key that is there without a
    // value; the null QString() of the next row stands for no key.
    QTest::newRow("empty is empty") << crlf("[S]\nk=\n") << QStringLiteral("");
    QTest::newRow("missing is none") << NoFile << QString();
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    if (!file.isNull())
        QVERIFY(writeBytes(m_file, file));
    const std::optional<std::string> value = IniFile(local(m_file)).read().value("S", "k");
    // The comparison below cannot tell null from empty, so the presence of the value is checked by
    // itself.
    QCOMPARE(value.has_value(), !expected.isNull());
    QCOMPARE(QString::fromStdString(value.value_or(std::string())), expected);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("after");

    const QString XQ = QStringLiteral("XQ");
    const QString Set = QStringLiteral("Set");
    const QString XW = QStringLiteral("X_W");
    const QString XH = QStringLiteral("X_H");
    const QString AHS = QStringLiteral("AHS");

    QTest::newRow("missing file is created with CR LF")
        << NoFile << XQ << XW << 300 << crlf("[XQ]\nX_W=300\n");
    QTest::newRow("empty file") << QByteArray("") << XQ << XW << 300 << crlf("[XQ]\nX_W=300\n");
    QTest::newRow("negative value") << NoFile << XQ << XW << -5 << crlf("[XQ]\nX_W=-5\n");
    QTest::newRow("existing key replaced in its own line, the rest byte for byte")
        << crlf("; mine\n[XQ]\nX_W=1\nFoo = bar \n\n[Other]\nX_W=7\n") << XQ << XW << 300
        << crlf("; mine\n[XQ]\nX_W=300\nFoo = bar \n\n[Other]\nX_W=7\n");
    // Only the text from the value on is replaced: the blanks before it and the key's own spelling
    // stay, while the two blanks after the old value go.
    QTest::newRow("replacement keeps the hand-edited spelling and blanks")
        << crlf("[xq]\n \tx_w = 1  \n") << XQ << XW << 300 << crlf("[xq]\n \tx_w = 300\n");
    QTest::newRow("quoted value replaced")
        << crlf("[XQ]\nX_W=\"1\"\n") << XQ << XW << 300 << crlf("[XQ]\nX_W=300\n");
    QTest::newRow("empty value replaced")
        << crlf("[XQ]\nX_W=\n") << XQ << XW << 300 << crlf("[XQ]\nX_W=300\n");
    // The new line follows M_T=2 and not the section's last line, so the comment about [Set] stays
    // next to [Set].
    QTest::newRow("new key after the section's last key, before its closing blank and comment")
        << crlf("[XQ]\nX_W=1\n; between\nM_T=2\n\n; about Set\n[Set]\nAHS=1\n") << XQ << XH << 200
        << crlf("[XQ]\nX_W=1\n; between\nM_T=2\nX_H=200\n\n; about Set\n[Set]\nAHS=1\n");
    QTest::newRow("new key in an empty section follows the header")
        << crlf("[XQ]\n\n[Set]\nAHS=1\n") << XQ << XW << 300
        << crlf("[XQ]\nX_W=300\n\n[Set]\nAHS=1\n");
    QTest::newRow("new key in the last section")
        << crlf("[XQ]\nX_W=1\n[Set]\nAMS=0\n") << Set << AHS << 17
        << crlf("[XQ]\nX_W=1\n[Set]\nAMS=0\nAHS=17\n");
    QTest::newRow("missing section appended at the end, no blank line")
        << crlf("[XQ]\nX_W=1\n") << Set << AHS << 17 << crlf("[XQ]\nX_W=1\n[Set]\nAHS=17\n");
    QTest::newRow("missing section appended after trailing comments")
        << crlf("[XQ]\nX_W=1\n\n; end\n") << Set << AHS << 17
        << crlf("[XQ]\nX_W=1\n\n; end\n[Set]\nAHS=17\n");
    // Writing follows the same rule as reading. A key put in the second [xq] would not be found
    // again, so X_W goes into the first section although the second already has one.
    QTest::newRow("first section of a name is the one written")
        << crlf("[XQ]\nX_L=1\n[xq]\nX_W=1\n") << XQ << XW << 300
        << crlf("[XQ]\nX_L=1\nX_W=300\n[xq]\nX_W=1\n");
    // With no real key in the section, the new line comes straight after the header and so before
    // the comment.
    QTest::newRow("commented key is not replaced")
        << crlf("[XQ]\n;X_W=1\n") << XQ << XW << 300 << crlf("[XQ]\nX_W=300\n;X_W=1\n");
    QTest::newRow("LF file keeps LF")
        << QByteArray("[XQ]\nX_W=1\n") << XQ << XH << 200 << QByteArray("[XQ]\nX_W=1\nX_H=200\n");
    QTest::newRow("CR file keeps CR") << QByteArray("[XQ]\rX_W=1\r") << Set << AHS << 17
                                      << QByteArray("[XQ]\rX_W=1\r[Set]\rAHS=17\r");
    // The file's first line ends in LF, so the new line does too, even though the line above it
    // ends in CR LF.
    QTest::newRow("mixed line ends: each line keeps its own, new ones follow the first")
        << QByteArray("[XQ]\nX_W=1\r\n[Set]\rAHS=1\r\n") << XQ << XH << 200
        << QByteArray("[XQ]\nX_W=1\r\nX_H=200\n[Set]\rAHS=1\r\n");
    // The old last line receives the line end it lacked, and the new last line has none, so the
    // file still ends without one.
    QTest::newRow("no line end at the end, new key")
        << QByteArray("[XQ]\r\nX_W=1") << XQ << XH << 200 << QByteArray("[XQ]\r\nX_W=1\r\nX_H=200");
    QTest::newRow("no line end at the end, new section")
        << QByteArray("[XQ]\r\nX_W=1") << Set << AHS << 17
        << QByteArray("[XQ]\r\nX_W=1\r\n[Set]\r\nAHS=17");
    QTest::newRow("no line end at the end, replaced key")
        << QByteArray("[XQ]\r\nX_W=1") << XQ << XW << 300 << QByteArray("[XQ]\r\nX_W=300");
    QTest::newRow("UTF-8 BOM kept")
        << QByteArray("\xEF\xBB\xBF[XQ]\r\nX_W=1\r\n") << Set << AHS << 17
        << QByteArray("\xEF\xBB\xBF[XQ]\r\nX_W=1\r\n[Set]\r\nAHS=17\r\n");
    // A file without a line to take the line end from gets CR LF, like a new file.
    QTest::newRow("UTF-8 BOM alone") << QByteArray("\xEF\xBB\xBF") << XQ << XW << 300
                                     << QByteArray("\xEF\xBB\xBF[XQ]\r\nX_W=300\r\n");
    QTest::newRow("UTF-16 LE kept, key replaced")
        << utf16(QStringLiteral("; メモ\r\n[XQ]\r\n X_W = 1\r\n"), false) << XQ << XW << 300
        << utf16(QStringLiteral("; メモ\r\n[XQ]\r\n X_W = 300\r\n"), false);
    QTest::newRow("UTF-16 BE kept, section appended")
        << utf16(QStringLiteral("[XQ]\nX_W=1\n"), true) << Set << AHS << 17
        << utf16(QStringLiteral("[XQ]\nX_W=1\n[Set]\nAHS=17\n"), true);
    // Reading turns a lone surrogate into U+FFFD, so writing must not pass the untouched lines
    // through that conversion.
    QTest::newRow("UTF-16 LE with lone surrogates kept byte for byte")
        << utf16(QStringLiteral("[XQ]\r\nk=") + QChar(0xDC00) + QStringLiteral("\r\nX_W=1\r\n"),
                 false)
        << XQ << XH << 200
        << utf16(QStringLiteral("[XQ]\r\nk=") + QChar(0xDC00)
                     + QStringLiteral("\r\nX_W=1\r\nX_H=200\r\n"),
                 false);
    // The new text goes in before the odd byte; behind it, each following UTF-16 unit would be
    // shifted by one byte.
    QTest::newRow("UTF-16 odd byte stays last")
        << utf16(QStringLiteral("[XQ]\r\nX_W=1"), false) + "\x01" << XQ << XH << 200
        << utf16(QStringLiteral("[XQ]\r\nX_W=1\r\nX_H=200"), false) + "\x01";
    QTest::newRow("UTF-16 BOM alone") << QByteArray("\xFF\xFE") << XQ << XW << 300
                                      << utf16(QStringLiteral("[XQ]\r\nX_W=300\r\n"), false);
    QTest::newRow("garbage and NULs kept byte for byte")
        << raw("\x80\xFF\0junk\r\n[XQ]\r\n\xE3\x81\r\nX_W=1\r\n\0") << XQ << XW << 300
        << raw("\x80\xFF\0junk\r\n[XQ]\r\n\xE3\x81\r\nX_W=300\r\n\0");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QByteArray, after);

    if (!before.isNull())
        QVERIFY(writeBytes(m_file, before));
    IniFile ini(local(m_file));
    const std::string s = section.toStdString();
    const std::string k = key.toStdString();
    ini.write({{s, k, std::to_string(value)}});
    QCOMPARE(readBytes(m_file), after);
    QCOMPARE(ini.read().integer(s, k), std::optional<std::int32_t>(value));
    // entries lists hidden names too, so a temporary file left by the write would show here.
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});
}

// Several values in one write go in in their order, each by the rules of a single one, and the
// file is replaced once.
void TestIniFile::writeSeveral()
{
    QVERIFY(writeBytes(m_file, crlf("[Set]\nOther=5\n")));
    struct stat before = {};
    QVERIFY(::stat(local(m_file).c_str(), &before) == 0);
    // Jikoku is added after Other, then Other is replaced in its own line. The text value is cut
    // at its first line end, so it cannot bring in a line b=c of its own. The last item finds the
    // Jikoku line just added in spite of its lower case, and changes 1 to 0 there.
    IniFile(local(m_file))
        .write({{"Set", "Jikoku", "1"},
                {"Set", "Other", "0"},
                {"S", "text", "a\r\nb=c"},
                {"S", "min", "-2147483648"},
                {"set", "jikoku", "0"}});
    QCOMPARE(readBytes(m_file), crlf("[Set]\nOther=0\nJikoku=0\n[S]\ntext=a\nmin=-2147483648\n"));
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("XQTM.ini")});
}

void TestIniFile::writeKeepsPermissions()
{
    QVERIFY(writeBytes(m_file, crlf("[XQ]\nX_W=1\n")));
    // 0640 differs from the 0644 that the usual umask gives a new file, so a replacement made
    // without copying the mode would be noticed.
    QVERIFY(::chmod(local(m_file).c_str(), 0640) == 0);
    struct stat before = {};
    QVERIFY(::stat(local(m_file).c_str(), &before) == 0);

    IniFile(local(m_file)).write({{"XQ", "X_W", "2"}});

    struct stat after = {};
    QVERIFY(::stat(local(m_file).c_str(), &after) == 0);
    QCOMPARE(after.st_mode & 07777, 0640U);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // Old and new file exist side by side until the rename, so their inode numbers must differ.
    QVERIFY(after.st_ino != before.st_ino); // replaced by a rename, not rewritten in place
}

void TestIniFile::writeCreatesWithUmask()
{
    // A new file starts from 0666, and 0666 less 027 is 0640. The old mask returns before the
    // checks, since a failed check leaves the function at once.
    const mode_t previous = ::umask(027);
    IniFile(local(m_file)).write({{"XQ", "X_W", "2"}});
    ::umask(previous);
    struct stat st = {};
    QVERIFY(::stat(local(m_file).c_str(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, 0640U);
}

void TestIniFile::writeThroughSymlink()
{
    const QString target = m_folder->filePath(QStringLiteral("real.ini"));
    QVERIFY(writeBytes(target, crlf("[XQ]\nX_W=1\n")));
    // The settings path is the link and real.ini the file behind it. A rename onto the link's own
    // name would replace the link and leave real.ini with its old contents.
    QVERIFY(QFile::link(target, m_file));

    IniFile(local(m_file)).write({{"XQ", "X_W", "2"}});

    QVERIFY(QFileInfo(m_file).isSymLink());
    QCOMPARE(readBytes(target), crlf("[XQ]\nX_W=2\n"));
    // The extra parentheses keep the comma in the list from splitting the macro's arguments.
    QCOMPARE(entries(m_folder->path()),
             (QStringList{QStringLiteral("XQTM.ini"), QStringLiteral("real.ini")}));
}

void TestIniFile::refused_data()
{
    // refused compares these texts and also tests how they end, so a new or renamed row has to be
    // matched there.
    QTest::addColumn<QString>("setup");

    QTest::newRow("immutable file") << QStringLiteral("immutable file");
    QTest::newRow("read-only file") << QStringLiteral("read-only file");
    QTest::newRow("read-only file in a writable folder, unprivileged")
        << QStringLiteral("read-only file, unprivileged");
    QTest::newRow("immutable folder, writable file") << QStringLiteral("immutable folder");
    QTest::newRow("missing folder") << QStringLiteral("missing folder");
    QTest::newRow("folder is a file") << QStringLiteral("folder is a file");
    QTest::newRow("settings file is a folder") << QStringLiteral("file is a folder");
}

void TestIniFile::refused()
{
    QFETCH(QString, setup);

    const QByteArray original = crlf("[XQ]\nX_W=1\n");
    QString fileName = m_file;
    QString watched = m_folder->path(); // the folder that must hold no temporary file afterwards
    // Both guards end with this function, also after a skip or a failed check, and so before
    // cleanup deletes the folder; an immutable file could not be deleted. Clearing the attribute
    // does no harm where it was not set or the file does not exist.
    ImmutableGuard fileGuard(m_file);
    ImmutableGuard folderGuard(m_folder->path());

    if (setup == QLatin1String("immutable file") || setup == QLatin1String("read-only file")) {
        QVERIFY(writeBytes(m_file, original));
        if (setup == QLatin1String("read-only file"))
            QVERIFY(::chmod(local(m_file).c_str(), 0444) == 0);
        // Root writes read-only files; only the immutable attribute refuses it.
        if ((setup == QLatin1String("immutable file") || ::geteuid() == 0)
            && !setImmutable(m_file, true))
            QSKIP("the immutable attribute cannot be set here (needs CAP_LINUX_IMMUTABLE, ext4)");
    } else if (setup == QLatin1String("immutable folder")) {
        // The file must be there first, since an immutable folder takes no new entries. Its
        // contents could still be changed in place, so this row shows that a write is refused
        // rather than done without a temporary file.
        QVERIFY(writeBytes(m_file, original));
        if (!setImmutable(m_folder->path(), true))
            QSKIP("the immutable attribute cannot be set here (needs CAP_LINUX_IMMUTABLE, ext4)");
    } else if (setup == QLatin1String("missing folder")) {
        fileName = m_folder->filePath(QStringLiteral("gone/XQTM.ini"));
    } else if (setup == QLatin1String("folder is a file")) {
        QVERIFY(writeBytes(m_folder->filePath(QStringLiteral("plain")), QByteArray("x")));
        fileName = m_folder->filePath(QStringLiteral("plain/XQTM.ini"));
    } else if (setup == QLatin1String("file is a folder")) {
        // The folder takes the settings file's own name, so there is nothing at that path that
        // could be replaced by a file.
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("XQTM.ini")));
    }
    if (setup == QLatin1String("read-only file, unprivileged")) {
        QVERIFY(writeBytes(m_file, original));
        QVERIFY(::chmod(local(m_file).c_str(), 0444) == 0);
        // The temporary folder is open to its owner alone, so it is opened to all for the child
        // that runs as another user.
        QVERIFY(::chmod(local(m_folder->path()).c_str(), 0777) == 0);
        const QStringList before = entries(watched);
        // Only the open-for-writing check refuses here: the folder would allow the rename.
        const int result = writeAsUnprivileged(local(m_file));
        if (result == ChildCannotRun)
            QSKIP("no unprivileged user can reach the fixture folder");
        QCOMPARE(result, ChildRefused);
        QCOMPARE(readBytes(m_file), original);
        QCOMPARE(entries(watched), before);
        // The steps below write as the present user, and root would succeed there.
        return;
    }
    // Taken after the setup and right before the write, so any difference later comes from the
    // write alone.
    const QStringList before = entries(watched);

    IniFile ini(local(fileName));
    bool thrown = false;
    try {
        ini.write({{"XQ", "X_W", "300"}});
    } catch (const EIniFileException &error) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(error.what()), fileName + QStringLiteral(" に書き込めません"));
    }
    // The flag makes a write that silently succeeds fail the test; the checks inside the catch
    // block would simply not run.
    QVERIFY(thrown);
    QCOMPARE(entries(watched), before);
    // This covers the immutable and the read-only file. "folder is a file" ends in the same word,
    // but has no settings file to compare.
    if (setup.endsWith(QLatin1String("file")) && setup != QLatin1String("folder is a file")) {
        QCOMPARE(readBytes(m_file), original);
    }
    if (setup == QLatin1String("immutable folder"))
        QCOMPARE(readBytes(m_file), original);
    // Reading still works where the file is readable.
    if (setup == QLatin1String("immutable file") || setup == QLatin1String("read-only file"))
        QCOMPARE(ini.read().integer("XQ", "X_W"), std::optional<std::int32_t>(1));
}

void TestIniFile::anyBytes_data()
{
    QTest::addColumn<QByteArray>("file");

    // The fixed seed gives the same bytes on every run, so a failing row can be repeated.
    QRandomGenerator random(20260101);
    for (int size : {1, 2, 3, 17, 256, 4096, 65536}) {
        // No prefix, then the marks of UTF-16 LE, UTF-16 BE and UTF-8, so the same kind of noise
        // passes through each way of decoding. The odd sizes also leave half a UTF-16 unit at the
        // end.
        for (const char *prefix : {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"}) {
            QByteArray bytes(prefix);
            for (int i = 0; i < size; ++i)
                bytes += static_cast<char>(random.bounded(256));
            QTest::addRow("random %d bytes after %d prefix bytes", size, int(qstrlen(prefix)))
                << bytes;
        }
    }
    QTest::newRow("random INI-ish bytes") << [&random] {
        // Drawn from the characters that matter to the format, so headers, keys, quotes and
        // comments turn up far more often than in plain noise. sizeof counts the written NUL and
        // the literal's closing one, so NUL can be drawn at two places.
        static const char alphabet[] = "[]=;#'\" \t\r\nXQSetAHS0x$1\0";
        QByteArray bytes;
        for (int i = 0; i < 65536; ++i)
            bytes += alphabet[random.bounded(static_cast<int>(sizeof alphabet))];
        return bytes;
    }();
}

void TestIniFile::anyBytes()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeBytes(m_file, file));
    IniFile ini(local(m_file));
    (void)ini.read().integer("Set", "AHS");
    (void)ini.read().value("XQ", "X_W");
    // Whatever the bytes were, the write must succeed and both values must be found again. Damaged
    // headers or keys in the noise may not hide them.
    ini.write({{"Set", "AHS", "5"}, {"XQ", "X_W", "300"}});
    QCOMPARE(ini.read().integer("Set", "AHS"), std::optional<std::int32_t>(5));
    QCOMPARE(ini.read().integer("XQ", "X_W"), std::optional<std::int32_t>(300));
}

void TestIniFile::linearTime_data()
{
    QTest::addColumn<QByteArray>("file");

    const int size = 4 * 1024 * 1024;
    QTest::newRow("one huge line") << QByteArray(size, 'a');
    QTest::newRow("only lone CRs") << QByteArray(size, '\r');
    QTest::newRow("only brackets") << QByteArray(size, '[');
    QTest::newRow("only =") << QByteArray(size, '=');
    // Two bytes of '[' make one unit U+5B5B, so this is a long line of about two million
    // characters without any bracket.
    QTest::newRow("huge UTF-16 line") << QByteArray("\xFF\xFE") + QByteArray(size, '[');
    // Six bytes a line, 4194304 / 6 = 699050 headers of the same name; the first one is the
    // section that counts.
    QTest::newRow("many headers") << QByteArray("[Set]\n").repeated(size / 6);
    QTest::newRow("many keys") << QByteArray("[Set]\n") + QByteArray("k=v\n").repeated(size / 4);
}

void TestIniFile::linearTime()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeBytes(m_file, file));
    // Three passes over 4 MiB; a quadratic scan would take hours and meet the test's time-out.
    IniFile ini(local(m_file));
    // No row holds the key, so a reader cannot stop early at a match.
    QCOMPARE(ini.read().integer("Set", "AHS"), std::nullopt);
    ini.write({{"Set", "AHS", "5"}});
    QCOMPARE(ini.read().integer("Set", "AHS"), std::optional<std::int32_t>(5));
}

void TestIniFile::removesLeftoversOfGoneWritersOnly()
{
    // A whole settings file exists before the first kill, so the file can be checked afterwards
    // even if no child finishes a write.
    IniFile(local(m_file)).write({{"XQ", "X_W", "-1"}});
    const QString killed = leftoverOfKilledWriter(m_folder->path(), local(m_file));
    if (killed.isEmpty())
        QSKIP("no write was caught between its temporary file and its rename");
    // The settings file itself survived the kill whole.
    QVERIFY(readBytes(m_file).startsWith("[XQ]\r\nX_W="));
    QVERIFY(readBytes(m_file).endsWith("\r\n"));

    // Names of the same shape that must stay: a writer that may still run, another file's, and
    // names that only resemble ours.
    const QString dead = killed.section(QLatin1Char('-'), 1, 1);
    // The part between the first and the second '-' is the writer's process number. It is replaced
    // together with both dashes, so that 12 would not be found inside -123-.
    const auto withWriter = [&](qint64 pid) {
        QString name = killed;
        return name.replace(QStringLiteral("-") + dead + QStringLiteral("-"),
                            QStringLiteral("-%1-").arg(pid));
    };
    // Each name differs from the real leftover in one respect only, so a failure shows which
    // condition of the removal is missing. The first two carry numbers of processes that are
    // alive, this one and its parent.
    const struct
    {
        const char *what;
        QString name;
    } kept[] = {
        {"this process", withWriter(::getpid())},
        {"a running process", withWriter(::getppid())},
        {"another file's", QString(killed).replace(QStringLiteral("XQTM.ini"), "other.ini")},
        {"not hidden", killed.mid(1)},
        {"a longer name", killed + QStringLiteral("x")},
        {"no time stamp", killed.section(QLatin1Char('-'), 0, 2)},
    };
    for (const auto &k : kept)
        QVERIFY2(writeBytes(m_folder->filePath(k.name), "x"), k.what);
    // The last part of the name becomes 9, and the dead writer's number stays. The name would
    // qualify, but a folder must be left alone.
    const QString folderOfDeadWriter
        = killed.section(QLatin1Char('-'), 0, -2) + QStringLiteral("-9");
    QVERIFY(QDir(m_folder->path()).mkdir(folderOfDeadWriter));

    IniFile(local(m_file)).removeLeftovers();

    QVERIFY2(!QFile::exists(m_folder->filePath(killed)), qPrintable(killed));
    for (const auto &k : kept)
        QVERIFY2(QFile::exists(m_folder->filePath(k.name)), k.what);
    QVERIFY(QFileInfo(m_folder->filePath(folderOfDeadWriter)).isDir());
    // The settings file shares part of its name with the leftovers and must outlast their removal.
    QVERIFY(QFile::exists(m_file));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
