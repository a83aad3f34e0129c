/*
 * Checks that a Qt translation catalog yields the source texts still lacking a finished
 * translation, and that input which is no complete catalog yields an error. The helpers message()
 * and catalog() build the XML around a row's content, and the slots hand it to
 * CatalogCheck::check() through a read-only buffer. An expected entry is the context name, a colon
 * and the source text.
 */
#include "translations/CatalogCheck.h"

#include <QBuffer>
#include <QTest>

namespace {

// The context stays open around the messages, so a row can close it and start another, as the row
// with two contexts does.
QByteArray catalog(const QByteArray &messages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
           "<TS version=\"2.1\" language=\"en_US\" sourcelanguage=\"ja_JP\">\n"
           "<context>\n<name>TXQ</name>\n"
           + messages + "</context>\n</TS>\n";
}

// Takes the translation as a whole element, so a row can set its type or leave it out. Both
// arguments are raw XML, so an ampersand must come escaped.
QByteArray message(const QByteArray &source, const QByteArray &translation)
{
    return "<message>\n<source>" + source + "</source>\n" + translation + "\n</message>\n";
}

} // namespace

class TestCatalogCheck final : public QObject
{
    Q_OBJECT

private slots:
    void namesTextsWithoutFinishedTranslation_data();
    void namesTextsWithoutFinishedTranslation();
    void refusesWhatIsNotACatalog_data();
    void refusesWhatIsNotACatalog();
};

void TestCatalogCheck::namesTextsWithoutFinishedTranslation_data()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QStringList>("untranslated");

    const QByteArray done = message("停止(&amp;Q)", "<translation>Stop (&amp;Q)</translation>");
    QTest::newRow("finished") << done << QStringList();
    QTest::newRow("unfinished with a text")
        << done + message("閉じる", "<translation type=\"unfinished\">Close</translation>")
        << QStringList{"TXQ: 閉じる"};
    QTest::newRow("unfinished and empty, as lupdate adds a new text")
        << message("新しい文", "<translation type=\"unfinished\"></translation>") + done
        << QStringList{"TXQ: 新しい文"};
    QTest::newRow("finished but empty")
        << message("時刻", "<translation></translation>") << QStringList{"TXQ: 時刻"};
    QTest::newRow("no translation element") << message("時間", "") << QStringList{"TXQ: 時間"};
    // Both translations are empty, yet neither text is listed: one that is gone from the sources
    // needs no translation.
    QTest::newRow("gone from the sources")
        << message("古い文", "<translation type=\"vanished\"></translation>")
               + message("もっと古い文", "<translation type=\"obsolete\"></translation>")
        << QStringList();
    // The byte element stands for a carriage return, and a real line feed follows it; the result
    // must show both as visible escapes on one line.
    QTest::newRow("line ends shown") << message("停止しました。<byte value=\"xd\"/>\n始めます。",
                                                "<translation type=\"unfinished\"></translation>")
                                     << QStringList{"TXQ: 停止しました。\\r\\n始めます。"};
    QTest::newRow("context of each")
        << message("一", "<translation type=\"unfinished\"></translation>")
               + "</context>\n<context>\n<name>TXMsgDlg</name>\n"
               + message("二", "<translation type=\"unfinished\"></translation>")
        << QStringList{"TXQ: 一", "TXMsgDlg: 二"};
}

void TestCatalogCheck::namesTextsWithoutFinishedTranslation()
{
    QFETCH(QByteArray, messages);
    QFETCH(QStringList, untranslated);
    QByteArray bytes = catalog(messages);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const CatalogCheck::Result result = CatalogCheck::check(buffer);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.untranslated, untranslated);
}

void TestCatalogCheck::refusesWhatIsNotACatalog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another XML file") << QByteArray("<html><body/></html>");
    // The first 200 bytes end inside the closing translation tag, so the input begins as a proper
    // catalog and only its end is absent.
    QTest::newRow("cut off")
        << catalog(message("時刻", "<translation>Clock time</translation>")).left(200);
}

void TestCatalogCheck::refusesWhatIsNotACatalog()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!CatalogCheck::check(buffer).error.isEmpty());
}

QTEST_GUILESS_MAIN(TestCatalogCheck)
#include "test_catalogcheck.moc"
