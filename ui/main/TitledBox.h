#pragma once

#include <QGroupBox>

// A group box that only frames and titles the controls in it. QGroupBox takes the platform
// theme's button-press keys for a check box even when it has none: Space under every theme, and
// Return and Enter too under GNOME's and Xfce's, where Enter in a field inside it then never
// reaches the window. Here those keys go on to the window like any other.
//
// Under the Fusion style it gives Fusion its frame picture, packed by the build
// (resources/Picture.h): Fusion reads that picture through an image reader, which looks through
// every image-format plugin on the machine before it reads the PNG, so the window's first frame
// would wait for them. Qt 6.5 and later take the picture from the pixmap cache; before, the box
// draws its frame itself, with Fusion's geometry.
class TitledBox final : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
