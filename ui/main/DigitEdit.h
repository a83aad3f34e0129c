#pragma once

#include <QLineEdit>

// An input field that keeps its text unselected when it gets the focus, also by Tab.
class DigitEdit final : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
