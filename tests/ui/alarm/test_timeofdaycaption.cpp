// A caption pattern that names a time of day: each language places the fields as typed or the
// numbers written as a time.
#include "ui/alarm/TimeOfDayCaption.h"

#include <QTest>

class TestTimeOfDayCaption final : public QObject
{
    Q_OBJECT

private slots:
    void fills_data();
    void fills();
};

void TestTimeOfDayCaption::fills_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("caption");

    const QString japanese = QStringLiteral("%1 時 %2 分 %3 秒のお知らせ");
    // Markers %1 to %3 take the fields as typed; %4 to %6 take the same three written as a time,
    // so 7, 5, 0 becomes 7:05:00.
    const QString english = QStringLiteral("Alarm at %4:%5:%6");
    QTest::newRow("Japanese, as typed")
        << japanese << QStringList{"7", "5", "0"} << "7 時 5 分 0 秒のお知らせ";
    QTest::newRow("Japanese keeps leading zeros")
        << japanese << QStringList{"07", "05", "00"} << "07 時 05 分 00 秒のお知らせ";
    QTest::newRow("English pads minutes and seconds")
        << english << QStringList{"7", "5", "0"} << "Alarm at 7:05:00";
    QTest::newRow("English drops the hour's zero")
        << english << QStringList{"07", "05", "00"} << "Alarm at 7:05:00";
    QTest::newRow("English, two digits already")
        << english << QStringList{"23", "59", "59"} << "Alarm at 23:59:59";
    // The empty hour and the "x" pass unchanged, while the 5 between them is still padded to 05.
    QTest::newRow("a field without a number stands as it is")
        << english << QStringList{"", "5", "x"} << "Alarm at :05:x";
    QTest::newRow("a marker twice, another not at all")
        << "%5 %5 %1" << QStringList{"1", "2", "3"} << "02 02 1";
    // In "%4%" the marker becomes 9 and the last percent sign remains.
    QTest::newRow("percent signs that are no marker stay")
        << "100% at %7 or %0, %4%" << QStringList{"9", "0", "0"} << "100% at %7 or %0, 9%";
    // The pattern is filled in one pass. Filling marker after marker would read the inserted "%2"
    // again and give "8-8".
    QTest::newRow("a filled-in text is not read as a marker")
        << "%1-%2" << QStringList{"%2", "8", "0"} << "%2-8";
}

void TestTimeOfDayCaption::fills()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, fields);
    QFETCH(QString, caption);
    QCOMPARE(TimeOfDayCaption(pattern, fields[0], fields[1], fields[2]), caption);
}

// The function works on strings alone, so the test runs without a GUI application and needs no
// display.
QTEST_GUILESS_MAIN(TestTimeOfDayCaption)
#include "test_timeofdaycaption.moc"
