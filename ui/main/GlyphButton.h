#pragma once

#include <QPushButton>

// A push button with its picture above the caption, the caption never elided.
class GlyphButton final : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
