/*
 * Checks ParseCommandLine against a table of argument lists, with no window and no running
 * program. Each row made by parse_data is one run of parse, which turns the arguments into string
 * views, parses them and compares the result with the expected columns. Rows that expect an error
 * are compared by error and offending text only.
 */
#include "app/CommandLine.h"

#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

// Lets the two enumerations be stored in the test table and fetched from it by type.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(CommandLine::Error)

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    using A = CommandLine::Action;
    using E = CommandLine::Error;
    // Each row must stream its values in this order and with these types, and parse fetches them
    // by these names.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("fields"); // H:M:S of --after and --at
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<E>("error");
    QTest::addColumn<QString>("offending");

    // For rows without JSON output or a platform; rows that expect either are written out in full
    // below.
    const auto row = [](const char *name,
                        QStringList arguments,
                        A action,
                        const char *fields = "0:0:0",
                        E error = E::None,
                        const char *offending = "") {
        QTest::newRow(name) << arguments << action << QString::fromLatin1(fields) << false
                            << QString() << error << QString::fromUtf8(offending);
    };
    // The action, the fields, the JSON flag and the platform are only fillers here, since parse
    // returns before it compares them.
    const auto bad = [](const char *name, QStringList arguments, E error, const char *offending) {
        QTest::newRow(name) << arguments << A::Run << QStringLiteral("0:0:0") << false << QString()
                            << error << QString::fromUtf8(offending);
    };

    row("nothing runs the window", {}, A::Run);
    row("--help", {"--help"}, A::Help);
    row("-h", {"-h"}, A::Help);
    row("--version", {"--version"}, A::Version);
    row("--open-folder", {"--open-folder"}, A::OpenFolder);
    row("--reset", {"--reset"}, A::Reset);
    row("--quit", {"--quit"}, A::Quit);
    row("--status", {"--status"}, A::Status);
    QTest::newRow("--status=json")
        << QStringList{"--status=json"} << A::Status << QStringLiteral("0:0:0") << true << QString()
        << E::None << QString();

    row("--after H:MM:SS", {"--after", "1:02:03"}, A::After, "1:2:3");
    row("--after=H:MM:SS", {"--after=0:00:03"}, A::After, "0:0:3");
    row("--after MM:SS", {"--after", "3:00"}, A::After, "0:3:0");
    // The largest value with two parts: minutes stop at 59, so 60:00 is refused below, while 150m
    // passes because a number with a unit may run over.
    row("--after 59:59", {"--after", "59:59"}, A::After, "0:59:59");
    row("--after 23:59:59", {"--after", "23:59:59"}, A::After, "23:59:59");
    // 90 seconds carry into 1 minute and 30 seconds; in the same way 150m below becomes 2 hours
    // and 30 minutes.
    row("--after 90s fills the minutes", {"--after", "90s"}, A::After, "0:1:30");
    row("--after 25m", {"--after", "25m"}, A::After, "0:25:0");
    row("--after 1h30m", {"--after", "1h30m"}, A::After, "1:30:0");
    row("--after 1h2m3s", {"--after", "1h2m3s"}, A::After, "1:2:3");
    row("--after 150m", {"--after", "150m"}, A::After, "2:30:0");
    row("--at H:MM", {"--at", "7:30"}, A::At, "7:30:0");
    row("--at H:MM:SS", {"--at=17:45:30"}, A::At, "17:45:30");
    // Zero is a valid time of day, whereas a duration of zero is refused below.
    row("--at midnight", {"--at", "0:00"}, A::At, "0:0:0");
    row("--at 23:59:59", {"--at", "23:59:59"}, A::At, "23:59:59");

    // "offscreen" and ":1" must be taken together with the option before them; left over, they
    // would be unexpected arguments like the lone "3:00" below.
    QTest::newRow("Qt's options and their values are passed over, the platform noted")
        << QStringList{"-platform",
                       "offscreen",
                       "--after",
                       "5s",
                       "-style=Fusion",
                       "-reverse",
                       "-display",
                       ":1"}
        << A::After << QStringLiteral("0:0:5") << false << QStringLiteral("offscreen") << E::None
        << QString();
    QTest::newRow("Qt's options with two dashes and =")
        << QStringList{"--platform=xcb", "--qwindowtitle", "x y"} << A::Run
        << QStringLiteral("0:0:0") << false << QStringLiteral("xcb") << E::None << QString();

    bad("unknown option", {"--frobnicate"}, E::UnknownOption, "--frobnicate");
    bad("unknown short option", {"-x"}, E::UnknownOption, "-x");
    bad("an argument that is no option", {"3:00"}, E::UnexpectedArgument, "3:00");
    // A known option with a value it does not take counts as unknown, and the whole argument is
    // reported, value included.
    bad("--status in another format", {"--status=xml"}, E::UnknownOption, "--status=xml");
    bad("--reset with a value", {"--reset=now"}, E::UnknownOption, "--reset=now");
    bad("--after at the end", {"--after"}, E::MissingValue, "--after");
    bad("--at at the end", {"--at"}, E::MissingValue, "--at");
    // The second action is the one reported; in the next row that is the option's name without its
    // value.
    bad("two actions", {"--reset", "--quit"}, E::TwoActions, "--quit");
    bad("two countdowns", {"--after", "3:00", "--at", "7:00"}, E::TwoActions, "--at");
    // From here on the offending text is the refused value, not the option it belongs to.
    bad("--after 0:90: seconds beyond 59", {"--after", "0:90"}, E::BadDuration, "0:90");
    bad("--after 60:00: minutes beyond 59", {"--after", "60:00"}, E::BadDuration, "60:00");
    bad("--after 24:00:00", {"--after", "24:00:00"}, E::BadDuration, "24:00:00");
    bad("--after 24h", {"--after", "24h"}, E::BadDuration, "24h");
    bad("--after zero", {"--after", "0:00"}, E::BadDuration, "0:00");
    bad("--after 0s", {"--after", "0s"}, E::BadDuration, "0s");
    bad("--after a unit twice", {"--after", "1m1m"}, E::BadDuration, "1m1m");
    bad("--after units out of order", {"--after", "30s1m"}, E::BadDuration, "30s1m");
    // Only the missing unit is wrong here, as 90s is accepted above.
    bad("--after a number without a unit", {"--after", "90"}, E::BadDuration, "90");
    bad("--after a unit without a number", {"--after", "m"}, E::BadDuration, "m");
    // The "=" supplies a value, though an empty one, so this is a bad duration and not a missing
    // value as with a bare --after.
    bad("--after empty", {"--after="}, E::BadDuration, "");
    // The last part needs two digits, while the first may have one, as in 3:00.
    bad("--after one-digit seconds", {"--after", "1:5"}, E::BadDuration, "1:5");
    bad("--after four parts", {"--after", "1:00:00:00"}, E::BadDuration, "1:00:00:00");
    // The argument after --after is taken as its value even when it starts with a dash, so it is
    // not reported as an unknown option.
    bad("--after a sign", {"--after", "-3:00"}, E::BadDuration, "-3:00");
    // More than 27,777 hours, far beyond the limit of 23:59:59.
    bad("--after a huge number", {"--after", "99999999s"}, E::BadDuration, "99999999s");
    bad("--at 24:00", {"--at", "24:00"}, E::BadTime, "24:00");
    bad("--at 7:60", {"--at", "7:60"}, E::BadTime, "7:60");
    bad("--at an hour alone", {"--at", "7"}, E::BadTime, "7");
    bad("--at with units", {"--at", "7h"}, E::BadTime, "7h");
    bad("--at pm", {"--at", "7:30pm"}, E::BadTime, "7:30pm");
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, fields);
    QFETCH(bool, json);
    QFETCH(QString, platform);
    QFETCH(CommandLine::Error, error);
    QFETCH(QString, offending);

    std::vector<std::string> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toStdString());
    // The views point into the strings in bytes, so they are made only once that vector is
    // complete; a later push_back could move the strings and leave the views dangling.
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    const CommandLine c = ParseCommandLine(views);
    QCOMPARE(c.error, error);
    QCOMPARE(QString::fromStdString(c.offending), offending);
    // What the other fields hold after an error is left open by this test.
    if (error != CommandLine::Error::None)
        return;
    QCOMPARE(c.action, action);
    // The numbers are joined without leading zeros, which is why the table has "7:30:0" for 7:30.
    QCOMPARE(QStringLiteral("%1:%2:%3").arg(c.hours).arg(c.minutes).arg(c.seconds), fields);
    QCOMPARE(c.json, json);
    QCOMPARE(QString::fromStdString(c.platform), platform);
}

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
