#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A spinner attached to an edit: two arrows that step the edit's number by one within 0..max,
// wrapping at both ends. Setting the position rewrites the edit unless it already reads as
// that number. The window it sits in decides which keys step it.
class UpDown final : public QWidget
{
    Q_OBJECT

public:
    UpDown(QLineEdit *associate, int maximum, QWidget *parent);

    QLineEdit *associate() const { return m_associate; }
    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    void setPosition(int position);
    void step(int delta);
    // Names the spinner and its two arrows for screen readers after the field they step.
    void setFieldName(const QString &field);
    // The fewest digits the spinner writes into the edit, with leading zeros: 2 for the minutes
    // and seconds of a time written as a clock writes it (9:05:00); 1 unless set.
    void setMinimumDigits(int digits);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void stepUp() { step(1); }
    void stepDown() { step(-1); }

    QLineEdit *m_associate;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_maximum;
    int m_position = 0;
    int m_digits = 1;
};
