#pragma once

#include <QObject>

#include <functional>

class FramedWindow;
class QWidget;

// Runs a step once, as soon as a shown window has been framed by the window manager. Outer sizes
// set before that rest on a guessed frame, so a stored geometry is applied again here. Every
// report of the window's frame also refreshes the frame that the outer geometry last knew.
class WhenFramed final : public QObject
{
    Q_OBJECT

public:
    WhenFramed(QWidget &window, FramedWindow &outer);

    // Replaces any step still waiting.
    void arm(std::function<void()> step);
    // Whether a step still waits for the frame; disarm() drops it.
    bool pending() const { return static_cast<bool>(m_step); }
    void disarm() { m_step = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    FramedWindow &m_outer;
    std::function<void()> m_step;
};
