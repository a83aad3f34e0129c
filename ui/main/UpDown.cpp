/*
 * Keeps a number in a line edit in step with a stored position. Clicks on the two arrows reach
 * step(), which starts from the edit's text where it can, so typed numbers count, then writes both
 * the position and the text. setPosition() writes both too, but from the caller's value.
 */
#include "ui/main/UpDown.h"

#include "engine/IntegerText.h"
#include "engine/UpDownText.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

UpDown::UpDown(QLineEdit *associate, int maximum, QWidget *parent)
    : QWidget(parent)
    , m_associate(associate)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
    , m_maximum(maximum)
{
    setFocusPolicy(Qt::TabFocus);
    for (QToolButton *button : {m_up, m_down}) {
        // Clicking an arrow leaves the keyboard focus where it is, for instance in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setPosition(int position)
{
    // std::clamp needs a maximum of at least 0.
    m_position = std::clamp(position, 0, m_maximum);
    const std::string current = m_associate->text().toStdString();
    m_associate->setText(
        QString::fromStdString(UpDownText(current, static_cast<std::uint16_t>(m_position)))
            .rightJustified(m_digits, u'0'));
}

void UpDown::setMinimumDigits(int digits)
{
    m_digits = digits;
}

void UpDown::step(int delta)
{
    if (!isEnabled())
        return;
    // Step from what the edit shows when it holds a number in range.
    const std::int32_t shown = StrToIntDef(m_associate->text().toStdString(), -1);
    // Text that is no number reads as -1 and so falls back to the last position, as does one out
    // of range: with maximum 59, position 10 and "75" typed, a step up gives 11.
    const int from = shown >= 0 && shown <= m_maximum ? shown : m_position;
    int next = from + delta;
    // Overshoot isn't carried over: with maximum 59, 58 + 5 gives 0, not 3.
    if (next > m_maximum)
        next = 0;
    else if (next < 0)
        next = m_maximum;
    m_position = next;
    m_associate->setText(QString::number(next).rightJustified(m_digits, u'0'));
}

void UpDown::setFieldName(const QString &field)
{
    setAccessibleName(field);
    //: The spinner's upper arrow; %1 is the field's name.
    m_up->setAccessibleName(tr("%1 を増やす").arg(field));
    //: The spinner's lower arrow; %1 is the field's name.
    m_down->setAccessibleName(tr("%1 を減らす").arg(field));
}

void UpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: height 25 splits into 12 and 13.
    m_down->setGeometry(0, half, width(), height() - half);
}

void UpDown::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_up->setDown(false);
        m_down->setDown(false);
    }
}
