#pragma once

#include <QString>

class QWidget;

// Modal boxes with one OK button: a wrong input, a piece of information, an error report. Each
// runs a nested event loop until it is closed.
class OkBoxes
{
public:
    virtual ~OkBoxes() = default;
    // Top-left corner at x, y; a negative coordinate centres the box on that axis instead.
    virtual void error(QWidget *parent, const QString &text, int x, int y) = 0;
    virtual void information(QWidget *parent, const QString &text, int x, int y) = 0;
    // The report of an error that escaped a handler: stop icon, the application title.
    virtual void errorReport(const QString &message) = 0;
    // Closes every box that is open, as its OK button would.
    virtual void closeOpen() = 0;
};

// The report's text: a full stop is added when the last character's code is above that of ".".
QString ErrorReportText(const QString &message);
