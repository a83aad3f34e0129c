#pragma once

#include "platform/desktop/OkBoxes.h"

#include <QCoreApplication>
#include <QPointer>

#include <vector>

class QMessageBox;

class QtOkBoxes final : public OkBoxes
{
    Q_DECLARE_TR_FUNCTIONS(QtOkBoxes)

public:
    void error(QWidget *parent, const QString &text, int x, int y) override;
    void information(QWidget *parent, const QString &text, int x, int y) override;
    void errorReport(const QString &message) override;
    void closeOpen() override;

private:
    void run(QMessageBox &box);

    // The boxes whose loops run, the innermost last.
    std::vector<QPointer<QMessageBox>> m_open;
};
