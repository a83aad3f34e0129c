/*
 * Checks how a charset label, in the spellings a page may use, turns into a Windows code page
 * number. Each row of codePage_data() pairs a label with the number that codePage() must get back,
 * and 0 is the answer for a label that names no usable code page.
 */
#include "chm/CharsetLabel.h"

#include <QTest>

class TestCharsetLabel final : public QObject
{
    Q_OBJECT

private slots:
    void codePage_data();
    void codePage();
};

void TestCharsetLabel::codePage_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<int>("codePage");

    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << 932;
    QTest::newRow("another spelling, in capitals") << QByteArray("WINDOWS-31J") << 932;
    QTest::newRow("blanks around") << QByteArray(" \tutf-8 ") << 65001;
    QTest::newRow("UTF-16 is little-endian") << QByteArray("utf-16") << 1200;
    QTest::newRow("ISO-8859-1 read as Windows-1252") << QByteArray("ISO-8859-1") << 1252;
    QTest::newRow("ISO-8859-9 read as Windows-1254") << QByteArray("iso-8859-9") << 1254;
    QTest::newRow("windows- with a number") << QByteArray("Windows-1251") << 1251;
    QTest::newRow("cp with a number") << QByteArray("cp1250") << 1250;
    QTest::newRow("x-cp with a number") << QByteArray("x-cp1258") << 1258;
    // The numbers after a prefix are tried on both sides of the range: 1259 and 1249 give 0, while
    // 1250 and 1258 above come back unchanged.
    QTest::newRow("number past the Windows code pages") << QByteArray("windows-1259") << 0;
    QTest::newRow("number before them") << QByteArray("cp1249") << 0;
    QTest::newRow("number followed by more") << QByteArray("windows-1252x") << 0;
    QTest::newRow("prefix alone") << QByteArray("windows-") << 0;
    QTest::newRow("unknown") << QByteArray("x-no-such-charset") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("blanks only") << QByteArray("  ") << 0;
}

void TestCharsetLabel::codePage()
{
    QFETCH(QByteArray, label);
    QFETCH(int, codePage);

    // The length is passed along with the pointer, so surrounding blanks and the empty label
    // arrive as they are.
    QCOMPARE(CharsetLabel::codePage({label.constData(), static_cast<std::size_t>(label.size())}),
             codePage);
}

QTEST_GUILESS_MAIN(TestCharsetLabel)
#include "test_charsetlabel.moc"
