#pragma once

#include <QObject>
#include <QString>

// The desktop's notifications: one notice at a time, posted and withdrawn without waiting for
// the desktop, a report when the user picks it and one when the desktop refused to show it.
class Notifications : public QObject
{
    Q_OBJECT

public:
    explicit Notifications(QObject *parent = nullptr);
    ~Notifications() override;

    // Shows a notice in place of the one shown before; summary and body are plain text.
    virtual void post(const QString &summary, const QString &body) = 0;
    // Takes the notice away; does nothing when none is shown.
    virtual void withdraw() = 0;

signals:
    // The user picked the notice itself (its default action). activationToken is what the
    // desktop handed over for bringing a window forward at the user's request, or empty.
    void activated(const QString &activationToken);
    // The notice could not be shown; message says why, in one line.
    void failed(const QString &message);
};
