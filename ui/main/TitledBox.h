#pragma once

#include <QGroupBox>

// A group box that only frames and titles the controls in it. QGroupBox takes the platform
// theme's button-press keys for a check box even when it has none: Space under every theme, and
// Return and Enter too under GNOME's and Xfce's, where Enter in a field inside it then never
// reaches the window. Here those keys go on to the window like any other.
class TitledBox final : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    bool event(QEvent *event) override;
};
