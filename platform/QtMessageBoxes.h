#pragma once

#include "platform/MessageBoxes.h"

class QtMessageBoxes final : public MessageBoxes
{
public:
    void error(QWidget *parent, const QString &text, int x, int y) override;
    void information(QWidget *parent, const QString &text, int x, int y) override;
    void errorReport(const QString &message) override;
};
