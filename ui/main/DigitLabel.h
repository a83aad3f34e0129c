#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class WindowPictures;

// Digits of the clock, right-aligned on the text box colour. A new text is painted at once,
// inside the call that sets it, not later from the event queue. Given the display server's
// picture store, the label is a native window that shows each text's picture from the store,
// so that a digit the clock showed before costs the program no painting; once the store cannot
// serve the window or refuses a picture, the label paints with Qt from then on.
class DigitLabel final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    DigitLabel(const QString &text, std::unique_ptr<WindowPictures> pictures, QWidget *parent);
    ~DigitLabel() override;

    QString text() const;
    void setText(const QString &text);
    // Whether the display server shows the pictures (true until it first refuses them).
    bool usesStoredPictures() const;
    // The label's look for a text, as either way of painting shows it.
    QImage picture(const QString &text) const;

    QPaintEngine *paintEngine() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paint(QPainter &painter, const QString &text) const;
    // Shows the text's stored picture; false after handing the painting to Qt.
    bool showStored();
    void paintWithQt();

    std::unique_ptr<WindowPictures> m_pictures;
    QString m_text;
};
