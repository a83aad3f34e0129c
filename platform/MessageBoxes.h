#pragma once

#include <QString>

class QWidget;

// The application title, in the language the program speaks: the caption of the error report and
// the sender of the desktop notice.
QString ApplicationTitle();

// Modal message boxes with one OK button. Each runs a nested event loop until it is closed.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Top-left corner at x, y; a negative coordinate centres the box on that axis instead.
    virtual void error(QWidget *parent, const QString &text, int x, int y) = 0;
    virtual void information(QWidget *parent, const QString &text, int x, int y) = 0;
    // The report of an error that escaped a handler: stop icon, the application title.
    virtual void errorReport(const QString &message) = 0;
};

// The report's text: a full stop is added when the last character's code is above that of ".".
QString ErrorReportText(const QString &message);
