#pragma once

#include <QGroupBox>

// A group box that only frames and titles the controls in it. QGroupBox takes the platform
// theme's button-press keys for a check box even when it has none: Space under every theme, and
// Return and Enter too under GNOME's and Xfce's, where Enter in a field inside it then never
// reaches the window. Here those keys go on to the window like any other.
//
// Under the Fusion style it also draws its frame itself, with the style's own frame picture and
// the style's own geometry: Fusion loads that picture through an image reader, which looks
// through every image-format plugin on the machine before it reads the PNG. Packed by the build
// (resources/Picture.h), it needs no decoder, and the window's first frame waits for none.
class TitledBox final : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
