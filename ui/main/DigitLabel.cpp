#include "ui/main/DigitLabel.h"

#include "platform/display/WindowPictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QWindow>

namespace {

// Screen readers read the digits as a label's text.
class AccessibleDigits final : public QAccessibleWidget
{
public:
    explicit AccessibleDigits(QWidget *w)
        : QAccessibleWidget(w, QAccessible::StaticText)
    {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const DigitLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleDigits(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<DigitLabel *>(object))
        return new AccessibleDigits(label);
    return nullptr;
}

} // namespace

DigitLabel::DigitLabel(const QString &text,
                       std::unique_ptr<WindowPictures> pictures,
                       QWidget *parent)
    : QWidget(parent)
    , m_pictures(std::move(pictures))
    , m_text(text)
{
    static const bool accessible = (QAccessible::installFactory(accessibleDigits), true);
    (void)accessible;
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_pictures) {
        // Its own window, but no native windows for the ancestors.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

DigitLabel::~DigitLabel() = default;

QString DigitLabel::text() const
{
    return m_text;
}

void DigitLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (!isVisible())
        return;
    // The stored picture needs none of Qt's painting; without one, Qt paints at once.
    if (!(m_pictures && showStored()))
        repaint();
}

bool DigitLabel::usesStoredPictures() const
{
    return m_pictures != nullptr;
}

QImage DigitLabel::picture(const QString &text) const
{
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    paint(painter, text);
    return image;
}

QPaintEngine *DigitLabel::paintEngine() const
{
    // No engine: the window is drawn by the display server.
    return m_pictures ? nullptr : QWidget::paintEngine();
}

bool DigitLabel::showStored()
{
    // Pictures are made at one pixel per device pixel only. The label's own window knows its
    // ratio at once, where the widget's would ask its top-level window and screen on every tick.
    const QWindow *window = windowHandle();
    if (window && window->devicePixelRatio() == 1.0
        && m_pictures->show(window->winId(), m_text, [this] { return picture(m_text); }))
        return true;
    paintWithQt();
    return false;
}

void DigitLabel::paintEvent(QPaintEvent *)
{
    if (m_pictures) {
        showStored();
        return;
    }
    QPainter painter(this);
    paint(painter, m_text);
}

void DigitLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    const auto type = event->type();
    // QWidget has asked for the repaint already.
    if (m_pictures
        && (type == QEvent::FontChange || type == QEvent::PaletteChange
            || type == QEvent::StyleChange))
        m_pictures->clear();
}

void DigitLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pictures)
        m_pictures->clear();
}

void DigitLabel::paint(QPainter &painter, const QString &text) const
{
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text);
}

void DigitLabel::paintWithQt()
{
    m_pictures.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    update();
}
