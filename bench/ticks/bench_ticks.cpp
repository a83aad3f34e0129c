// Prints how late the clock digits and the alarm are, for the program's tick timer and, in the
// same process at the same time, for free-running one-second timers started at random moments.
// Each clock is the real countdown engine with a view that records when the digits showed a new
// second and when the alarm began; each runs short countdowns in both modes, with a nested event
// loop in place of the alarm dialog.
#include "engine/AlarmHandler.h"
#include "engine/Countdown.h"
#include "engine/TickSchedule.h"
#include "engine/UpDownText.h"
#include "engine/XQView.h"
#include "platform/time/SystemClock.h"
#include "platform/time/TickTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t NsPerMs = 1'000'000;

const WeekdayNames Days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The local clock in nanoseconds since 1899-12-30 00:00, read as SystemClock reads it.
std::int64_t localNowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const LocalTime local = LocalTimeOf(ts);
    return MSecsOf(local) * NsPerMs + ts.tv_nsec % NsPerMs;
}

int randomBetween(int low, int high)
{
    return static_cast<int>(QRandomGenerator::global()->bounded(low, high + 1));
}

struct Stats
{
    std::vector<double> ms;

    void add(const Stats &other) { ms.insert(ms.end(), other.ms.begin(), other.ms.end()); }
    double at(double fraction) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()));
        return sorted[std::min(rank, sorted.size() - 1)];
    }
    std::string summary() const
    {
        if (ms.empty())
            return "-";
        char text[96];
        std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f", at(0.5), at(0.99), at(1.0));
        return text;
    }
};

// One clock window: the engine, its tick source and a view that records.
class Rig final : public QObject, public XQView, public AlarmHandler
{
public:
    Rig(bool punctual, int countdowns)
        : m_punctual(punctual)
        , m_countdownsWanted(countdowns)
        , m_engine(*this, *this, m_clock, Days)
    {
        m_engine.DateCaption();
        m_engine.ResetTimer();
        if (m_punctual) {
            m_tickTimer = new TickTimer(this);
            m_tickTimer->setSchedule(
                [this](std::int64_t now) { return NextTickAt(now, m_engine); });
            connect(m_tickTimer, &TickTimer::timeout, this, &Rig::tick);
            m_tickTimer->start();
        } else {
            // The program's former timer, started at whatever moment the program started.
            m_freeTimer = new QTimer(this);
            m_freeTimer->setInterval(1000);
            m_freeTimer->setTimerType(Qt::PreciseTimer);
            connect(m_freeTimer, &QTimer::timeout, this, &Rig::tick);
            QTimer::singleShot(
                randomBetween(0, 999), m_freeTimer, [this] { m_freeTimer->start(); });
        }
        QTimer::singleShot(randomBetween(1000, 2000), this, &Rig::click);
    }

    bool done() const { return m_countdowns >= m_countdownsWanted; }
    int ticks() const { return m_ticks; }
    int errors() const { return m_errors; }
    const Stats &jikokuLateness() const { return m_late[1]; }
    const Stats &jikanLateness() const { return m_late[0]; }

    // For each whole second of the run, from its start to when the digits first showed it.
    Stats displayLag() const
    {
        Stats lag;
        if (m_updates.empty())
            return lag;
        std::size_t i = 0;
        for (std::int64_t second = m_updates.front().second + 1000;
             second <= m_updates.back().second;
             second += 1000) {
            while (m_updates[i].second < second)
                ++i;
            lag.ms.push_back(static_cast<double>(m_updates[i].at - second * NsPerMs) / 1e6);
        }
        return lag;
    }

    bool jikokuChecked() const override { return m_jikoku; }
    std::string editText(EditId edit) const override
    {
        return m_edits[static_cast<std::size_t>(edit)];
    }
    void setPosition(UpDownId upDown, std::uint16_t position) override
    {
        auto &text = m_edits[static_cast<std::size_t>(upDown)];
        text = UpDownText(text, position);
    }
    void setDigits(DigitId digits, const std::string &) override
    {
        if (digits != DigitId::TSS)
            return;
        const std::int64_t at = localNowNs();
        const std::int64_t shown = m_engine.NowT;
        m_updates.push_back({shown - (shown % 1000 + 1000) % 1000, at});
    }
    void setCaption(const std::string &) override {}
    void EnablePanel(PanelId, bool) override {}
    void setControlEnabled(ControlId, bool) override {}
    void focusControl(ControlId) override {}
    int windowLeft() const override { return 0; }
    int windowTop() const override { return 0; }
    int pnlBottomTop() const override { return 0; }
    void showErrorBox(const std::string &, int, int) override { ++m_errors; }
    void showInfoBox(const std::string &, int, int) override { ++m_errors; }
    void AlarmBegin() override
    {
        const double late = static_cast<double>(localNowNs() - m_engine.EndT * NsPerMs);
        m_late[m_jikoku ? 1 : 0].ms.push_back(late / 1e6);
    }
    void AlarmEnd() override
    {
        // The dialog: a nested loop for a moment, then OK, which runs Redo.
        QEventLoop dialog;
        QTimer::singleShot(randomBetween(200, 400), &dialog, &QEventLoop::quit);
        dialog.exec();
        ++m_countdowns;
        m_engine.BtnRClick();
        rearm();
        // The next Start a while later, as a user would press it, so that the countdown is taken
        // from a tick of the timer and not from the tick that Redo ran.
        if (!done())
            QTimer::singleShot(randomBetween(1000, 1500), this, &Rig::click);
    }

private:
    struct Update
    {
        std::int64_t second; // local ms at which the second on display began
        std::int64_t at;     // local ns at which the digits showed it
    };

    void tick()
    {
        ++m_ticks;
        m_engine.XTimerTimer();
    }
    void rearm()
    {
        if (m_tickTimer)
            m_tickTimer->rearm();
    }
    // Arms one countdown at a random moment: a Jikan duration of one or two seconds, or a Jikoku
    // time one to three seconds ahead.
    void click()
    {
        m_jikoku = m_countdowns % 2 == 1;
        if (m_jikoku) {
            const std::int64_t now = localNowNs() / NsPerMs;
            const std::int64_t target = (now + randomBetween(1500, 2500)) / 1000 * 1000 + 1000;
            const LocalTime t = LocalTimeFromMSecs(target);
            m_edits[0] = std::to_string(t.hour);
            m_edits[1] = std::to_string(t.min);
            m_edits[2] = std::to_string(t.sec);
        } else {
            m_edits[3] = "0";
            m_edits[4] = "0";
            m_edits[5] = std::to_string(randomBetween(1, 2));
        }
        m_engine.BtnStartClick();
        rearm();
        if (m_engine.TimerST != TTimerST::stCount)
            QTimer::singleShot(500, this, &Rig::click);
    }

    bool m_punctual;
    int m_countdownsWanted;
    SystemClock m_clock;
    Countdown m_engine;
    TickTimer *m_tickTimer = nullptr;
    QTimer *m_freeTimer = nullptr;
    bool m_jikoku = false;
    std::array<std::string, 6> m_edits{"0", "0", "0", "0", "0", "1"};
    std::vector<Update> m_updates;
    Stats m_late[2];
    int m_countdowns = 0;
    int m_ticks = 0;
    int m_errors = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Countdowns per clock, and the least number of seconds to run.
    const int countdowns = args.size() > 1 ? args[1].toInt() : 20;
    const int seconds = args.size() > 2 ? args[2].toInt() : 60;
    constexpr int freeRunning = 4;

    std::vector<std::unique_ptr<Rig>> rigs;
    rigs.push_back(std::make_unique<Rig>(true, countdowns));
    for (int i = 0; i < freeRunning; ++i)
        rigs.push_back(std::make_unique<Rig>(false, countdowns));

    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const bool all
            = std::all_of(rigs.begin(), rigs.end(), [](const auto &r) { return r->done(); });
        if (all && elapsed.elapsed() >= seconds * 1000LL)
            QCoreApplication::quit();
    });
    poll.start(250);
    QCoreApplication::exec();

    Stats lag[2];
    Stats jikoku[2];
    Stats jikan[2];
    int ticks[2] = {0, 0};
    int errors = 0;
    for (std::size_t i = 0; i < rigs.size(); ++i) {
        const std::size_t k = i == 0 ? 0 : 1;
        lag[k].add(rigs[i]->displayLag());
        jikoku[k].add(rigs[i]->jikokuLateness());
        jikan[k].add(rigs[i]->jikanLateness());
        ticks[k] += rigs[i]->ticks();
        errors += rigs[i]->errors();
    }
    const auto row = [](const char *what, const Stats &ours, const Stats &free) {
        std::printf("| %-46s | %-24s | %-28s | %-10s |\n",
                    what,
                    ours.summary().c_str(),
                    free.summary().c_str(),
                    "p99 <= 10");
    };
    // A row's name with the counts of both columns.
    const auto named = [](const char *what, const Stats *pair, const char *unit) {
        return std::string(what) + " (" + std::to_string(pair[0].ms.size()) + " / "
               + std::to_string(pair[1].ms.size()) + " " + unit + ")";
    };
    const std::string lagWhat = named("display lag, ms", lag, "seconds");
    const std::string jikokuWhat = named("alarm lateness Jikoku, ms", jikoku, "alarms");
    const std::string jikanWhat = named("alarm lateness Jikan, ms", jikan, "alarms");

    std::printf("In-process, %lld s, %d + %d ticks; p50 / p99 / max\n\n",
                static_cast<long long>(elapsed.elapsed() / 1000),
                ticks[0],
                ticks[1]);
    std::printf("| %-46s | %-24s | %-28s | %-10s |\n",
                "measure",
                "XTimer (TickTimer)",
                "free-running 1000 ms x4",
                "goal");
    std::printf("|%s|%s|%s|%s|\n",
                std::string(48, '-').c_str(),
                std::string(26, '-').c_str(),
                std::string(30, '-').c_str(),
                std::string(12, '-').c_str());
    row(lagWhat.c_str(), lag[0], lag[1]);
    row(jikokuWhat.c_str(), jikoku[0], jikoku[1]);
    row(jikanWhat.c_str(), jikan[0], jikan[1]);
    if (errors > 0)
        std::printf("\n%d countdowns were refused and tried again.\n", errors);
    return 0;
}
