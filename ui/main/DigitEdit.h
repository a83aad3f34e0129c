#pragma once

#include <QLineEdit>
#include <QValidator>

// An input field that keeps its text unselected when it gets the focus, also by Tab.
class DigitEdit final : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// Accepts up to two ASCII digits and nothing else: what a field may hold while it is typed in,
// pasted into or set.
class TwoDigitValidator final : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
