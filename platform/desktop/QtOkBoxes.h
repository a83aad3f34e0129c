#pragma once

#include "platform/desktop/OkBoxes.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QtOkBoxes final : public OkBoxes
{
    Q_DECLARE_TR_FUNCTIONS(QtOkBoxes)

public:
    // What the desktop's key for quitting does when pressed in a box: the box closes as its OK
    // does, and the action runs once the code that opened the box has gone on from it.
    void setQuitAction(std::function<void()> action);

    void error(QWidget *parent, const QString &text, int x, int y) override;
    void information(QWidget *parent, const QString &text, int x, int y) override;
    void errorReport(const QString &message) override;
    void closeOpen() override;

private:
    void run(QWidget *parent,
             QMessageBox::Icon icon,
             const QString &title,
             const QString &text,
             std::optional<QPoint> place);

    std::function<void()> m_quitAction;
    // The boxes whose loops run, the innermost last.
    std::vector<QPointer<QMessageBox>> m_open;
};
