// The one rule for valid UTF-8: which byte sequences count, and the code point each gives; and
// a file name shown by that rule.
#include "text/ShownName.h"
#include "text/Utf8Sequence.h"

#include <QTest>

#include <string_view>

// The first pair of slots checks what is read from the front of a byte string, the second how a
// whole name is displayed. Accepted and refused rows meet at the edges: ED 9F BF is the last
// sequence before the surrogates and ED A0 80 the first one inside them.
class TestUtf8Sequence final : public QObject
{
    Q_OBJECT

private slots:
    void firstSequence_data();
    void firstSequence();
    void shownName_data();
    void shownName();
};

void TestUtf8Sequence::firstSequence_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Length 0 means that the bytes do not begin with a valid sequence, empty input included.
    QTest::addColumn<int>("length");
    QTest::addColumn<uint>("codePoint");

    QTest::newRow("ASCII, the rest left") << QByteArray("ab") << 1 << 0x61U;
    // Without the length the array would be empty, and this would repeat the empty row.
    QTest::newRow("NUL") << QByteArray("\0", 1) << 1 << 0U;
    QTest::newRow("two bytes, lowest") << QByteArray("\xC2\x80") << 2 << 0x80U;
    QTest::newRow("Latin-1 e acute") << QByteArray("\xC3\xA9") << 2 << 0xE9U;
    // A0 carries 20 hex in its low six bits, and that shifted left by six is 800 hex, the first
    // code point that needs three bytes.
    QTest::newRow("three bytes, lowest") << QByteArray("\xE0\xA0\x80") << 3 << 0x800U;
    QTest::newRow("kana") << QByteArray("\xE3\x83\xA1") << 3 << 0x30E1U;
    QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF") << 3 << 0xD7FFU;
    QTest::newRow("first after the surrogates") << QByteArray("\xEE\x80\x80") << 3 << 0xE000U;
    QTest::newRow("four bytes, emoji") << QByteArray("\xF0\x9F\x98\x80") << 4 << 0x1F600U;
    QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << 4 << 0x10FFFFU;

    QTest::newRow("empty") << QByteArray() << 0 << 0U;
    QTest::newRow("Latin-1 byte alone") << QByteArray("\xE9t") << 0 << 0U;
    QTest::newRow("Shift_JIS lead and trail") << QByteArray("\x83\x81") << 0 << 0U;
    QTest::newRow("continuation byte alone") << QByteArray("\x80") << 0 << 0U;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << 0 << 0U;
    QTest::newRow("overlong C1") << QByteArray("\xC1\xBF") << 0 << 0U;
    // E0 9F BF would work out as 7FF hex, which fits in two bytes, so the longer form is refused.
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x9F\xBF") << 0 << 0U;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << 0 << 0U;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << 0 << 0U;
    // F4 90 80 80 would be 110000 hex, one past the highest code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0 << 0U;
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << 0 << 0U;
    QTest::newRow("lead byte FF") << QByteArray("\xFF") << 0 << 0U;
    QTest::newRow("cut short") << QByteArray("\xE3\x83") << 0 << 0U;
    // The literal is split because the letter a is a hex digit and would otherwise join the escape
    // before it.
    QTest::newRow("ASCII where a continuation belongs") << QByteArray("\xE3"
                                                                      "a\xA1")
                                                        << 0 << 0U;
}

void TestUtf8Sequence::firstSequence()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(uint, codePoint);
    const Utf8Sequence sequence = firstUtf8Sequence(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QCOMPARE(sequence.length, length);
    // A refused sequence has no code point to compare, so the 0 in those rows is only a filler.
    if (length > 0)
        QCOMPARE(static_cast<uint>(sequence.codePoint), codePoint);
}

void TestUtf8Sequence::shownName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("ASCII") << QByteArray("/tmp/a.wav") << QByteArray("/tmp/a.wav");
    QTest::newRow("UTF-8 kept") << QStringLiteral("/ホーム/メモ.txt").toUtf8()
                                << QStringLiteral("/ホーム/メモ.txt").toUtf8();
    QTest::newRow("Latin-1") << QByteArray("/home/ren\xe9/caf\xe9.txt")
                             << QByteArray("/home/ren\\xE9/caf\\xE9.txt");
    QTest::newRow("Shift_JIS") << QByteArray("\x83\x81\x83\x82.txt")
                               << QByteArray("\\x83\\x81\\x83\\x82.txt");
    // E3 wants two continuation bytes and gets one. Both bytes are escaped separately, and the dot
    // that broke the sequence is kept as text.
    QTest::newRow("UTF-8 cut short, then ASCII")
        << QByteArray("\xe3\x83.txt") << QByteArray("\\xE3\\x83.txt");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestUtf8Sequence::shownName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(ShownName(
                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))),
             shown);
}

QTEST_GUILESS_MAIN(TestUtf8Sequence)
#include "test_utf8sequence.moc"
