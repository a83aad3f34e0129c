#pragma once

#include "platform/desktop/OkBoxes.h"

#include <QCoreApplication>

class QtOkBoxes final : public OkBoxes
{
    Q_DECLARE_TR_FUNCTIONS(QtOkBoxes)

public:
    void error(QWidget *parent, const QString &text, int x, int y) override;
    void information(QWidget *parent, const QString &text, int x, int y) override;
    void errorReport(const QString &message) override;
};
