#pragma once

#include <QApplication>

class OkBoxes;

// The application object: an error that escapes an event handler ends up in one report box,
// and the program goes on.
class XQApplication final : public QApplication
{
    Q_OBJECT

public:
    XQApplication(int &argc, char **argv);

    void setErrorReport(OkBoxes *boxes) { m_boxes = boxes; }
    // Shows the report of an escaped error.
    void report(const std::exception &error) const;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    OkBoxes *m_boxes = nullptr;
};
