/*
 * Tests ASCII-only case folding and the reading of single hexadecimal digits. Each data function
 * fills a table of inputs and expected results, and QTest runs the matching test once per row. The
 * rows concentrate on characters just outside the valid ranges and on non-ASCII bytes.
 */
#include "text/AsciiCase.h"
#include "text/HexDigit.h"

#include <QTest>

#include <string>

class TestAsciiText final : public QObject
{
    Q_OBJECT

private slots:
    void caseFolding_data();
    void caseFolding();
    void hexDigits_data();
    void hexDigits();
};

void TestAsciiText::caseFolding_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QByteArray>("lowerA");

    QTest::newRow("letters of either case")
        << QByteArray("Alarm.WAV") << QByteArray("alarm.wav") << true << QByteArray("alarm.wav");
    // "@" and "[" lie 0x20 below "`" and "{" as capitals lie below small letters.
    QTest::newRow("characters beside the alphabet are no letters")
        << QByteArray("@[") << QByteArray("`{") << false << QByteArray("@[");
    // UTF-8 bytes of "Ä" and "ä" differ, and are left as they are.
    QTest::newRow("non-ASCII letters keep their case")
        << QByteArray("\xc3\x84") << QByteArray("\xc3\xa4") << false << QByteArray("\xc3\x84");
    // The first seven letters match when case is ignored, so the result depends on comparing the
    // lengths, 7 and 8, as well.
    QTest::newRow("prefix is not equal")
        << QByteArray("Section") << QByteArray("section2") << false << QByteArray("section");
    QTest::newRow("empty") << QByteArray() << QByteArray() << true << QByteArray();
}

void TestAsciiText::caseFolding()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QFETCH(QByteArray, lowerA);

    // The length is passed explicitly, so the view does not depend on a terminating zero.
    const std::string_view viewA(a.constData(), static_cast<std::size_t>(a.size()));
    const std::string_view viewB(b.constData(), static_cast<std::size_t>(b.size()));
    QCOMPARE(equalsIgnoringAsciiCase(viewA, viewB), equal);
    // Swapped arguments must give the same answer, which also tries the longer text on the left.
    QCOMPARE(equalsIgnoringAsciiCase(viewB, viewA), equal);
    QCOMPARE(QByteArray::fromStdString(lowerAscii(viewA)), lowerA);
}

void TestAsciiText::hexDigits_data()
{
    QTest::addColumn<char>("c");
    QTest::addColumn<int>("value");

    // Each range of digits with the characters just outside it.
    const std::pair<char, int> cases[] = {
        {'/', -1},
        {'0', 0},
        {'9', 9},
        {':', -1},
        {'@', -1},
        {'A', 10},
        {'F', 15},
        {'G', -1},
        {'`', -1},
        {'a', 10},
        {'f', 15},
        {'g', -1},
        {' ', -1},
        {'\0', -1},
        {'\xb0', -1},
    };
    // Rows are named by character code because '\0' and '\xb0' do not print. The cast keeps the
    // name positive where char is signed: 176, not -80. '\xb0' is '0' with the top bit set, so
    // dropping that bit would wrongly yield 0.
    for (const auto &[c, value] : cases)
        QTest::addRow("%d", int(static_cast<unsigned char>(c))) << c << value;
}

void TestAsciiText::hexDigits()
{
    QFETCH(char, c);
    QFETCH(int, value);

    QCOMPARE(hexValue(c), value);
}

QTEST_GUILESS_MAIN(TestAsciiText)
#include "test_asciitext.moc"
