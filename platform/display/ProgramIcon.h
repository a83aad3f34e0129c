#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Gives the program's windows their icon once the main window has drawn its first frame, or at
// once when another window shows before it (a message at start-up). Reading the pictures and
// handing every size of them to the window manager is the largest message of a start-up, and the
// first frame needs none of it.
class ProgramIcon : public QObject
{
public:
    ProgramIcon(QWidget &mainWindow, std::function<QIcon()> load);

    // Whether the application's icon has been set.
    bool installed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install();

    QPointer<QWidget> m_mainWindow;
    std::function<QIcon()> m_load;
    bool m_installed = false;
    bool m_due = false;
};
