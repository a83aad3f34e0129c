#pragma once

#include <QApplication>

#include <functional>

class OkBoxes;

// The application object: an error that escapes an event handler ends up in one report box,
// shown once the event's delivery is over, and the program goes on. It also carries out the end
// that a termination signal asks for.
class XQApplication final : public QApplication
{
    Q_OBJECT

public:
    XQApplication(int &argc, char **argv);

    void setErrorReport(OkBoxes *boxes) { m_boxes = boxes; }
    // Shows the report of an escaped error.
    void report(const std::exception &error) const;

    // The end of the run as its end button ends it, for requestEnd() while the main loop runs.
    void setEndOfRun(std::function<void()> end) { m_endOfRun = std::move(end); }
    // Runs the main event loop and returns its exit code.
    int runMainLoop();
    // The end asked for from outside: in the main loop the end of the run; outside it (a report
    // at start-up or at the end) the open boxes close, and endRequested() tells what is left to
    // skip.
    void requestEnd();
    bool endRequested() const { return m_endRequested; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void showReport(const QString &text) const;

    OkBoxes *m_boxes = nullptr;
    std::function<void()> m_endOfRun;
    bool m_inMainLoop = false;
    bool m_endRequested = false;
};
