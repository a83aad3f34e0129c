// The end after a lost display, in child processes that call exit() as Qt's X11 platform does when
// its connection breaks: the step runs and the process ends with the step's exit code when the
// display is lost, on the thread that armed it, while it is armed; it runs before the exit
// handlers registered earlier, survives a SIGPIPE, and an exit on another thread leaves it armed.
#include "platform/display/DisplayLoss.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child did, written to a pipe that the test reads: 's' for the step, 'h' for an exit
// handler registered before the object was made.
int s_report = -1;

void say(char what)
{
    [[maybe_unused]] const ssize_t written = ::write(s_report, &what, 1);
}

extern "C" void earlierHandler()
{
    say('h');
}

enum class Scenario {
    Lost,
    NotLost,
    Disarmed,
    OtherThreadFirst,
    AfterSigpipe,
    SecondObject,
    StepFails,
    StepThrows
};

[[noreturn]] void runChild(Scenario scenario)
{
    if (scenario == Scenario::SecondObject)
        DisplayLoss(
            [] {
                say('1');
                return 0;
            },
            [] { return true; });
    std::atexit(&earlierHandler);
    auto armed = std::make_unique<DisplayLoss>(
        [scenario] {
            say('s');
            if (scenario == Scenario::StepThrows)
                throw std::runtime_error("refused");
            return scenario == Scenario::StepFails ? 1 : 0;
        },
        [scenario] { return scenario != Scenario::NotLost; });
    switch (scenario) {
    case Scenario::Disarmed:
        armed.reset();
        break;
    case Scenario::OtherThreadFirst:
        std::thread(&DisplayLoss::atExit).join();
        break;
    case Scenario::AfterSigpipe:
        std::raise(SIGPIPE);
        break;
    default:
        break;
    }
    std::exit(1);
}

struct Outcome
{
    int exitCode = -1;
    QByteArray said;
};

Outcome runInChild(Scenario scenario)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        s_report = ends[1];
        runChild(scenario);
    }
    ::close(ends[1]);
    Outcome outcome;
    char bytes[16];
    ssize_t count;
    while ((count = ::read(ends[0], bytes, sizeof bytes)) > 0)
        outcome.said.append(bytes, count);
    ::close(ends[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestDisplayLoss final : public QObject
{
    Q_OBJECT

private slots:
    void exitRunsTheStep_data();
    void exitRunsTheStep();
};

void TestDisplayLoss::exitRunsTheStep_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("display lost") << Scenario::Lost << 0 << QByteArray("s");
    QTest::newRow("display still there") << Scenario::NotLost << 1 << QByteArray("h");
    QTest::newRow("no longer armed") << Scenario::Disarmed << 1 << QByteArray("h");
    QTest::newRow("an exit on another thread came first")
        << Scenario::OtherThreadFirst << 0 << QByteArray("s");
    QTest::newRow("a write to the broken connection came first")
        << Scenario::AfterSigpipe << 0 << QByteArray("s");
    QTest::newRow("the second object of the run") << Scenario::SecondObject << 0 << QByteArray("s");
    QTest::newRow("the step reports a failure") << Scenario::StepFails << 1 << QByteArray("s");
    QTest::newRow("the step throws") << Scenario::StepThrows << 1 << QByteArray("s");
}

void TestDisplayLoss::exitRunsTheStep()
{
    QFETCH(Scenario, scenario);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    const Outcome outcome = runInChild(scenario);
    QCOMPARE(outcome.said, said);
    QCOMPARE(outcome.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "test_displayloss.moc"
