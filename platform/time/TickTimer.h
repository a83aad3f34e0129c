#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QSocketNotifier;
class QTimer;

// A tick at the local times that a schedule picks, delivered by the event loop, so also inside the
// nested loops of modal boxes. On Linux it waits on a timer of the realtime clock that also wakes
// when the system clock is set or the machine resumes, and then asks the schedule again;
// elsewhere it waits on a single shot of the monotonic clock and sees a clock change at the next
// tick.
class TickTimer final : public QObject
{
    Q_OBJECT

public:
    // The local time of the next tick (milliseconds since 1899-12-30 00:00 on the local clock),
    // given the local time now; a time not after now means at once.
    using Schedule = std::function<std::int64_t(std::int64_t now)>;
    // Takes one expiry from the timer's file descriptor: 0, or the errno of the failed read.
    using ReadExpiry = std::function<int(int fd)>;
    enum class Source { RealtimeTimer, SingleShot };

    explicit TickTimer(QObject *parent = nullptr);
    TickTimer(Source wanted, ReadExpiry read, QObject *parent = nullptr);
    ~TickTimer() override;

    // RealtimeTimer falls back to SingleShot where the platform has none.
    Source source() const;
    // Without a schedule the ticks follow the clock's seconds.
    void setSchedule(Schedule schedule);
    void start();
    void stop();
    bool isActive() const;
    // Asks the schedule again, after something the schedule depends on changed outside a tick.
    // Does nothing while stopped.
    void rearm();

signals:
    void timeout();

private:
    struct Reading;

    void armAt(std::int64_t due, const Reading &reading);
    void disarm();
    void expired();
    void tick();
    void useSingleShot();

    Source m_source = Source::SingleShot;
    ReadExpiry m_read;
    Schedule m_schedule;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_single = nullptr;
    bool m_active = false;
    static constexpr std::int64_t NotArmed = -1;
    std::int64_t m_armedAt = NotArmed;
};
