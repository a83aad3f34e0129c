#include "platform/desktop/QtOkBoxes.h"

#include "platform/desktop/QuitKey.h"
#include "platform/process/ApplicationTitle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// A box with the one button of every box, "OK" in every language, standing with its outer
// top-left corner at a given point when one is given. The key for quitting presses OK and is
// remembered.
class OkBox final : public QMessageBox
{
public:
    OkBox(QWidget *parent,
          Icon icon,
          const QString &title,
          const QString &text,
          std::optional<QPoint> place)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, parent)
        , m_place(place)
    {
        QPushButton *ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        setDefaultButton(ok);
        setEscapeButton(ok);
    }

    bool quitPressed() const { return m_quitPressed; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (!m_place)
            return;
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const QSize outer = frameGeometry().size();
        const int x
            = m_place->x() >= 0 ? m_place->x() : area.x() + (area.width() - outer.width()) / 2;
        const int y
            = m_place->y() >= 0 ? m_place->y() : area.y() + (area.height() - outer.height()) / 2;
        move(x, y);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (IsQuitKey(*event)) {
            m_quitPressed = true;
            defaultButton()->click();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    std::optional<QPoint> m_place;
    bool m_quitPressed = false;
};

} // namespace

void QtOkBoxes::setQuitAction(std::function<void()> action)
{
    m_quitAction = std::move(action);
}

void QtOkBoxes::run(QWidget *parent,
                    QMessageBox::Icon icon,
                    const QString &title,
                    const QString &text,
                    std::optional<QPoint> place)
{
    OkBox box(parent, icon, title, text, place);
    m_open.emplace_back(&box);
    box.exec();
    m_open.pop_back();
    // Queued, so that what the box's OK leads to (a countdown that goes on, an abandoned start)
    // is done before the program ends.
    if (box.quitPressed() && m_quitAction)
        QMetaObject::invokeMethod(qApp, m_quitAction, Qt::QueuedConnection);
}

void QtOkBoxes::error(QWidget *parent, const QString &text, int x, int y)
{
    //: The caption of the box that reports a wrong input.
    run(parent, QMessageBox::Critical, tr("エラー"), text, QPoint(x, y));
}

void QtOkBoxes::information(QWidget *parent, const QString &text, int x, int y)
{
    //: The caption of the box that tells the countdown has stopped.
    run(parent, QMessageBox::Information, tr("情報"), text, QPoint(x, y));
}

void QtOkBoxes::errorReport(const QString &message)
{
    run(QApplication::activeWindow(),
        QMessageBox::Critical,
        ApplicationTitle(),
        ErrorReportText(message),
        std::nullopt);
}

void QtOkBoxes::closeOpen()
{
    // Innermost first: an outer box's loop can only end once the loops inside it have.
    for (auto box = m_open.rbegin(); box != m_open.rend(); ++box) {
        if (*box)
            (*box)->done(QMessageBox::Ok);
    }
}
