#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

class Clock;
class QWidget;

// Keeps what the user typed or clicked for another window from acting on a window that has just
// come up in front of it: from each show until the window has been on the screen for HoldMs, its
// controls get no key without Alt (Enter, Escape, Space, a caption's letter, Ctrl+Q) and its
// buttons no mouse button. Access keys with Alt, the window's close box and the program's own
// clicks are not held. The focus and the look of the controls stay as they are.
class TypingGuard final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::int64_t HoldMs = 1000;

    TypingGuard(QWidget &window, const Clock &clock);

    // Whether the window's input is held now.
    bool holds() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isHeld(QObject *watched, QEvent *event) const;

    QWidget &m_window;
    const Clock &m_clock;
    // The clock's elapsed time when the window came on the screen in its current show.
    std::optional<std::int64_t> m_onScreenSince;
};
