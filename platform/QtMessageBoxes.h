/*
 * Declares the Qt implementation of the one-button message boxes.
 */
#pragma once

#include "platform/MessageBoxes.h"

#include <QCoreApplication>

class QtMessageBoxes final : public MessageBoxes
{
    /* Provides tr() with this class as translation context, without deriving from QObject. */
    Q_DECLARE_TR_FUNCTIONS(QtMessageBoxes)

public:
    void error(QWidget *parent, const QString &text, int x, int y) override;
    void information(QWidget *parent, const QString &text, int x, int y) override;
    void errorReport(const QString &message) override;
};
