#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Shows a control's hint after the pointer has rested on it for a while, for a few seconds. A
// screen reader reads the hint as the control's description.
class BalloonHint final : public QObject
{
    Q_OBJECT

public:
    static constexpr int ShowDelayMs = 1000;
    static constexpr int HideAfterMs = 4000;

    explicit BalloonHint(QObject *parent);

    void attach(QWidget *control, const QString &hint);
    QString hint(const QWidget *control) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPending();

    QHash<const QObject *, QString> m_hints;
    QPointer<QWidget> m_pending;
    QTimer m_delay;
};
