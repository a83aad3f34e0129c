#include "platform/time/TickTimer.h"

#include "platform/time/SystemClock.h"

#include "engine/TickSchedule.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <ctime>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace {

constexpr std::int64_t NSecsPerMSec = 1'000'000;
constexpr std::int64_t NSecsPerSec = 1'000'000'000;
// A schedule never waits longer than this, so that a wrong one cannot stop the clock.
constexpr std::int64_t LongestWait = 2000;

std::int64_t realtimeNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * NSecsPerSec + ts.tv_nsec;
}

int readExpiry(int fd)
{
#ifdef __linux__
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(fd, &expirations, sizeof expirations);
    if (n == static_cast<ssize_t>(sizeof expirations))
        return 0;
    return n < 0 ? errno : EIO;
#else
    (void)fd;
    return ENOSYS;
#endif
}

} // namespace

// One reading of the realtime clock and what the local clock shows at it, as SystemClock reads
// it: the local milliseconds, and the realtime nanoseconds at which that millisecond began.
struct TickTimer::Reading
{
    std::int64_t local = 0;
    std::int64_t msStartNs = 0;

    static Reading now()
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        const LocalTime local = LocalTimeOf(ts);
        const std::int64_t ns = static_cast<std::int64_t>(ts.tv_sec) * NSecsPerSec + ts.tv_nsec;
        return {MSecsOf(local), ns - ts.tv_nsec % NSecsPerMSec};
    }
    // The realtime clock's nanoseconds at which the local clock will read due. Taken as a wait
    // from now, so that a zone or daylight-saving offset never enters the absolute time.
    std::int64_t realtimeAt(std::int64_t due) const
    {
        return msStartNs + std::clamp<std::int64_t>(due - local, 0, LongestWait) * NSecsPerMSec;
    }
};

TickTimer::TickTimer(QObject *parent)
    : TickTimer(Source::RealtimeTimer, readExpiry, parent)
{}

TickTimer::TickTimer(Source wanted, ReadExpiry read, QObject *parent)
    : QObject(parent)
    , m_read(read ? std::move(read) : readExpiry)
    , m_single(new QTimer(this))
{
    m_single->setSingleShot(true);
    m_single->setTimerType(Qt::PreciseTimer);
    connect(m_single, &QTimer::timeout, this, &TickTimer::tick);
#ifdef __linux__
    if (wanted == Source::RealtimeTimer) {
        m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            m_source = Source::RealtimeTimer;
            m_notifier
                = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &TickTimer::expired);
        }
    }
#else
    (void)wanted;
#endif
}

TickTimer::~TickTimer()
{
    useSingleShot();
}

TickTimer::Source TickTimer::source() const
{
    return m_source;
}

void TickTimer::setSchedule(Schedule schedule)
{
    m_schedule = std::move(schedule);
}

void TickTimer::start()
{
    m_active = true;
    rearm();
}

void TickTimer::stop()
{
    m_active = false;
    disarm();
}

bool TickTimer::isActive() const
{
    return m_active;
}

void TickTimer::rearm()
{
    if (!m_active)
        return;
    // A clock set between the reading and the arming would go unnoticed by the timer: read again
    // afterwards and start over when the clock went back or leapt.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Reading reading = Reading::now();
        armAt(m_schedule ? m_schedule(reading.local) : NextSecondTick(reading.local), reading);
        const std::int64_t elapsed = realtimeNow() - reading.msStartNs;
        if (elapsed >= 0 && elapsed < NSecsPerSec)
            return;
    }
}

void TickTimer::armAt(std::int64_t due, const Reading &reading)
{
    const std::int64_t at = reading.realtimeAt(due);
#ifdef __linux__
    if (m_source == Source::RealtimeTimer) {
        // The timer repeats every second, so a tick a second after the last one is armed
        // already; and the tick sets the same moment before and after its handler.
        if (at == m_armedAt)
            return;
        itimerspec deadline{};
        deadline.it_value.tv_sec = static_cast<time_t>(at / NSecsPerSec);
        deadline.it_value.tv_nsec = static_cast<long>(at % NSecsPerSec);
        deadline.it_interval.tv_sec = 1;
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr)
            == 0) {
            m_armedAt = at;
            return;
        }
        useSingleShot();
    }
#endif
    const std::int64_t wait = std::max<std::int64_t>(at - realtimeNow(), 0);
    m_single->start(static_cast<int>((wait + NSecsPerMSec - 1) / NSecsPerMSec));
}

void TickTimer::disarm()
{
    m_single->stop();
    m_armedAt = NotArmed;
#ifdef __linux__
    if (m_fd >= 0) {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
    }
#endif
}

void TickTimer::expired()
{
    const int error = m_read(m_fd);
    if (error == 0) {
        // The timer is armed for a second after this expiry already, unless that passed too.
        const std::int64_t next = m_armedAt + NSecsPerSec;
        m_armedAt = m_armedAt != NotArmed && realtimeNow() < next ? next : NotArmed;
    }
    if (error == ECANCELED) {
        // The system clock was set, or the machine resumed: the armed moment means nothing now.
        m_armedAt = NotArmed;
        rearm();
        return;
    }
    if (error == EAGAIN || error == EINTR)
        return;
    if (error != 0) {
        useSingleShot();
        rearm();
        return;
    }
    tick();
}

void TickTimer::tick()
{
    if (!m_active)
        return;
    // The handler may open a modal box; until it returns, ticks follow the clock's seconds.
    const Reading reading = Reading::now();
    armAt(NextSecondTick(reading.local), reading);
    const QPointer<TickTimer> self(this);
    emit timeout();
    if (self)
        rearm();
}

void TickTimer::useSingleShot()
{
#ifdef __linux__
    if (m_notifier) {
        // This may run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
#endif
    m_source = Source::SingleShot;
}
