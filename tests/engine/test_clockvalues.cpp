/*
 * Checks the conversions between moments, time parts, numbers and the texts shown for them. A
 * moment is a double that counts days from 1899-12-30, with the time of day as its fraction. Rows
 * cover the edges of each conversion: rounding, range limits, unreadable numbers and patterns with
 * unknown placeholders. FakeClock supplies the current time in dates(), so the results do not
 * depend on when the tests run.
 */
#include "engine/Clock.h"
#include "engine/ConvertError.h"
#include "engine/DayCaption.h"
#include "engine/IntegerText.h"
#include "engine/SourceText.h"
#include "engine/UpDownText.h"
#include "tests/engine/FakeClock.h"

#include <QTest>

namespace {

// Fractions of a day, the unit in which a moment is counted.
constexpr double Hour = 1.0 / 24;
constexpr double Minute = 1.0 / 1440;
constexpr double MilliSecond = 1.0 / 86'400'000;

// Starts with Sunday, and the order matters, since DayCaption() picks a name by its place.
const WeekdayNames JapaneseDays{"日", "月", "火", "水", "木", "金", "土"};

} // namespace

class TestClockValues final : public QObject
{
    Q_OBJECT

private slots:
    void decodeTime_data();
    void decodeTime();
    void encodeTime_data();
    void encodeTime();
    void encodeRejects_data();
    void encodeRejects();
    void numberText_data();
    void numberText();
    void dates_data();
    void dates();
    void upDownText_data();
    void upDownText();
    void dayCaptionPattern_data();
    void dayCaptionPattern();
};

void TestClockValues::decodeTime_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("msec");

    QTest::newRow("negative hour decodes as its absolute value") << -Hour << 1 << 0 << 0 << 0;
    QTest::newRow("23:59") << 23 * Hour + 59 * Minute << 23 << 59 << 0 << 0;
    QTest::newRow("whole days are dropped") << 1.25 << 6 << 0 << 0 << 0;
    // This is 3,599,999.7 ms, which rounds to 3,600,000 and so to 1:00:00.000. Cutting off the
    // fraction first would give 0:59:59.999.
    QTest::newRow("rounds before truncating") << Hour - 0.3 * MilliSecond << 1 << 0 << 0 << 0;
    // With this row and the next, 0.5 goes to 0 and 1.5 to 2, each the nearest even number;
    // rounding halves upwards would turn 0.5 into 1.
    QTest::newRow("half millisecond ties to even (down)") << 0.5 * MilliSecond << 0 << 0 << 0 << 0;
    QTest::newRow("one and a half ties to even (up)") << 1.5 * MilliSecond << 0 << 0 << 0 << 2;
    QTest::newRow("just under a day") << 1.0 - MilliSecond << 23 << 59 << 59 << 999;
    QTest::newRow("a moment in 2026") << 46371.0 + 13 * Hour + 5 * Minute << 13 << 5 << 0 << 0;
    // Converting NaN to an integer is undefined in C++, so this value needs an answer of its own.
    QTest::newRow("not a number is midnight") << std::nan("") << 0 << 0 << 0 << 0;
}

void TestClockValues::decodeTime()
{
    QFETCH(int, hour);
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, msec);
    QFETCH(double, x);
    const TimeParts p = DecodeTime(x);
    QCOMPARE(p.hour, hour);
    QCOMPARE(p.min, min);
    QCOMPARE(p.sec, sec);
    QCOMPARE(p.msec, msec);
}

void TestClockValues::encodeTime_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("msec");
    QTest::addColumn<double>("expected");

    QTest::newRow("midnight") << 0 << 0 << 0 << 0 << 0.0;
    QTest::newRow("noon") << 12 << 0 << 0 << 0 << 0.5;
    QTest::newRow("last millisecond") << 23 << 59 << 59 << 999 << 86'399'999.0 / 86'400'000;
    QTest::newRow("999 ms") << 0 << 0 << 0 << 999 << 999.0 / 86'400'000;
}

void TestClockValues::encodeTime()
{
    QFETCH(double, expected);
    QFETCH(int, hour);
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, msec);
    const double t = EncodeTime(static_cast<std::uint16_t>(hour),
                                static_cast<std::uint16_t>(min),
                                static_cast<std::uint16_t>(sec),
                                static_cast<std::uint16_t>(msec));
    QCOMPARE(t, expected);
    // Even the last millisecond must stay below 1, since a fraction that reached 1 would mean
    // midnight of the next day.
    QVERIFY(t < 1.0);
    const TimeParts back = DecodeTime(t);
    // The brackets around the value keep the macro from taking its commas as separators between
    // arguments.
    QCOMPARE(back,
             (TimeParts{static_cast<std::uint16_t>(hour),
                        static_cast<std::uint16_t>(min),
                        static_cast<std::uint16_t>(sec),
                        static_cast<std::uint16_t>(msec)}));
}

void TestClockValues::encodeRejects_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("msec");
    // The first four rows each take one field to the first value past its range while the others
    // stay at 0, so each limit is tested alone.
    QTest::newRow("hour 24") << 24 << 0 << 0 << 0;
    QTest::newRow("minute 60") << 0 << 60 << 0 << 0;
    QTest::newRow("second 60") << 0 << 0 << 60 << 0;
    QTest::newRow("millisecond 1000") << 0 << 0 << 0 << 1000;
    // The parts are passed as unsigned 16-bit numbers, in which -1 becomes 65535 and has to fail
    // as an hour.
    QTest::newRow("stored -1 as 65535") << 65535 << 0 << 0 << 0;
}

void TestClockValues::encodeRejects()
{
    QFETCH(int, hour);
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, msec);
    try {
        EncodeTime(static_cast<std::uint16_t>(hour),
                   static_cast<std::uint16_t>(min),
                   static_cast<std::uint16_t>(sec),
                   static_cast<std::uint16_t>(msec));
        // Reached only if nothing was thrown; QFAIL then ends the test as failed.
        QFAIL("no conversion error");
    } catch (const EConvertError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("時刻に変換できない値が渡されました"));
    }
}

// An expected value of 100 means that the text was refused, as 100 is the fallback passed in
// numberText(). No row contains a text that should read as 100.
void TestClockValues::numberText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << QByteArray("7") << 7;
    QTest::newRow("leading zero") << QByteArray("07") << 7;
    QTest::newRow("leading blank") << QByteArray(" 7") << 7;
    QTest::newRow("several leading blanks") << QByteArray("   17") << 17;
    // Blanks are skipped in front only, so one after the number makes the text unreadable.
    QTest::newRow("trailing blank") << QByteArray("7 ") << 100;
    QTest::newRow("empty") << QByteArray("") << 100;
    QTest::newRow("only blanks") << QByteArray("  ") << 100;
    QTest::newRow("dollar hex") << QByteArray("$A") << 10;
    QTest::newRow("0x hex") << QByteArray("0x1F") << 31;
    QTest::newRow("0X hex") << QByteArray("0X1f") << 31;
    QTest::newRow("x hex") << QByteArray("x11") << 17;
    QTest::newRow("X hex") << QByteArray("X11") << 17;
    QTest::newRow("hex prefix alone") << QByteArray("0x") << 100;
    QTest::newRow("dollar alone") << QByteArray("$") << 100;
    QTest::newRow("minus one") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+5") << 5;
    QTest::newRow("sign alone") << QByteArray("-") << 100;
    QTest::newRow("blank between sign and digits") << QByteArray("- 1") << 100;
    QTest::newRow("decimal point") << QByteArray("1.5") << 100;
    QTest::newRow("suffix") << QByteArray("17h") << 100;
    QTest::newRow("bad hex digit") << QByteArray("$1G") << 100;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and a minus sign would be
    // applied to it only afterwards.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("overflow") << QByteArray("2147483648") << 100;
    QTest::newRow("negative overflow") << QByteArray("-2147483649") << 100;
    QTest::newRow("huge") << QByteArray("99999999999999999999999") << 100;
    // Hex digits give a 32-bit pattern, not a magnitude: FFFFFFFF is -1, although the decimal
    // number of the same size would overflow.
    QTest::newRow("hex pattern FFFFFFFF") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex 80000000") << QByteArray("0x80000000") << int(-2147483647 - 1);
    QTest::newRow("hex past 32 bits") << QByteArray("$100000000") << 100;
    QTest::newRow("sign negates hex") << QByteArray("-$A") << -10;
    // The pattern is read first, as -1, and then negated, which gives 1.
    QTest::newRow("sign negates hex pattern") << QByteArray("-$FFFFFFFF") << 1;
    // The value is what has to fit into 32 bits; leading zeros may take the text past eight
    // digits.
    QTest::newRow("leading zeros in hex") << QByteArray("$000000000000A") << 10;
    QTest::newRow("tab is no blank") << QByteArray("\t7") << 100;
    QTest::newRow("full-width digit") << QByteArray("７") << 100;
}

void TestClockValues::numberText()
{
    QFETCH(int, expected);
    QFETCH(QByteArray, text);
    QCOMPARE(
        StrToIntDef(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), 100),
        expected);
}

void TestClockValues::dates_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("moment");
    QTest::addColumn<QString>("caption");

    // Day 0 of the count and a Saturday, from which the other weekdays follow. For example, 46337
    // leaves 4 when divided by 7, and four days after Saturday is Wednesday.
    QTest::newRow("epoch, a Saturday") << 1899 << 12 << 30 << 0.0 << QStringLiteral("30 日 (土)");
    QTest::newRow("2000-01-01") << 2000 << 1 << 1 << 36526.0 << QStringLiteral("1 日 (土)");
    QTest::newRow("a Wednesday the 11th")
        << 2026 << 11 << 11 << 46337.0 << QStringLiteral("11 日 (水)");
    QTest::newRow("first of a month") << 2026 << 12 << 1 << 46357.0 << QStringLiteral("1 日 (火)");
    QTest::newRow("leap day") << 2028 << 2 << 29 << 46812.0 << QStringLiteral("29 日 (火)");
}

void TestClockValues::dates()
{
    QFETCH(QString, caption);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(double, moment);
    QCOMPARE(EncodeDate(year, month, day), moment);
    // Adding 0.75 makes it 18:00 on the same day, and the time must not change the caption.
    QCOMPARE(QString::fromStdString(DayCaption(moment + 0.75, JapaneseDays)), caption);

    FakeClock clock;
    // A new FakeClock stands at 0, so set() advances it by the whole span up to the given moment.
    clock.set(year, month, day, 18, 30, 15, 250);
    QCOMPARE(Date(clock), moment);
    const TimeParts p = DecodeTime(Now(clock));
    // A date of five digits leaves the double less precision for the time. The result is still
    // exact because decoding rounds to whole milliseconds.
    QCOMPARE(p, (TimeParts{18, 30, 15, 250}));
}

void TestClockValues::upDownText_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");

    // A text that already has the right value is left as typed, leading zero included.
    QTest::newRow("typed 07 stays") << "07" << 7 << "07";
    QTest::newRow("other number is rewritten") << "07" << 8 << "8";
    // The empty text does not count as 0, so the digit is written even though the position is 0.
    QTest::newRow("empty is written") << "" << 0 << "0";
    QTest::newRow("same number") << "23" << 23 << "23";
    QTest::newRow("out of range text") << "99" << 5 << "5";
}

void TestClockValues::upDownText()
{
    QFETCH(QString, expected);
    QFETCH(QString, current);
    QFETCH(int, position);
    QCOMPARE(QString::fromStdString(
                 UpDownText(current.toStdString(), static_cast<std::uint16_t>(position))),
             expected);
}

void TestClockValues::dayCaptionPattern_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("caption");

    // 2026-11-11, a Wednesday.
    QTest::newRow("Japanese, the default")
        << true << QString::fromUtf8(DayCaptionPattern) << "11 日 (水)";
    // The placeholder %1 is the day of the month and %2 the weekday, and the pattern may use them
    // in either order.
    QTest::newRow("weekday first") << false << "%2 %1"
                                   << "Wed 11";
    // Each %1 is replaced. A percent sign before a blank, an unknown number such as %3 and a lone
    // sign at the end all stay as they are.
    QTest::newRow("a number twice, others kept") << false << "%1/%1 100% %3 %"
                                                 << "11/11 100% %3 %";
    QTest::newRow("no numbers") << false << "day"
                                << "day";
}

void TestClockValues::dayCaptionPattern()
{
    QFETCH(bool, japanese);
    QFETCH(QString, pattern);
    QFETCH(QString, caption);
    const WeekdayNames english{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const WeekdayNames &names = japanese ? JapaneseDays : english;
    // The moment is noon of day 46337, and the half day must leave the date alone.
    QCOMPARE(QString::fromStdString(DayCaption(46337.5, names, pattern.toStdString())), caption);
}

QTEST_GUILESS_MAIN(TestClockValues)
#include "test_clockvalues.moc"
