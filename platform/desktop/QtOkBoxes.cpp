#include "platform/desktop/QtOkBoxes.h"

#include "platform/process/ApplicationTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// The one button of every box, "OK" in every language.
void addOkButton(QMessageBox &box)
{
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
}

// A box that stands with its outer top-left corner at a given point.
class PlacedBox final : public QMessageBox
{
public:
    PlacedBox(QWidget *parent, Icon icon, const QString &title, const QString &text, int x, int y)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, parent)
        , m_x(x)
        , m_y(y)
    {
        addOkButton(*this);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        const QSize outer = frameGeometry().size();
        const int x = m_x >= 0 ? m_x : area.x() + (area.width() - outer.width()) / 2;
        const int y = m_y >= 0 ? m_y : area.y() + (area.height() - outer.height()) / 2;
        move(x, y);
    }

private:
    int m_x;
    int m_y;
};

} // namespace

void QtOkBoxes::run(QMessageBox &box)
{
    m_open.emplace_back(&box);
    box.exec();
    m_open.pop_back();
}

void QtOkBoxes::error(QWidget *parent, const QString &text, int x, int y)
{
    //: The caption of the box that reports a wrong input.
    PlacedBox box(parent, QMessageBox::Critical, tr("エラー"), text, x, y);
    run(box);
}

void QtOkBoxes::information(QWidget *parent, const QString &text, int x, int y)
{
    //: The caption of the box that tells the countdown has stopped.
    PlacedBox box(parent, QMessageBox::Information, tr("情報"), text, x, y);
    run(box);
}

void QtOkBoxes::errorReport(const QString &message)
{
    QMessageBox box(QMessageBox::Critical,
                    ApplicationTitle(),
                    ErrorReportText(message),
                    QMessageBox::NoButton,
                    QApplication::activeWindow());
    addOkButton(box);
    run(box);
}

void QtOkBoxes::closeOpen()
{
    // Innermost first: an outer box's loop can only end once the loops inside it have.
    for (auto box = m_open.rbegin(); box != m_open.rend(); ++box) {
        if (*box)
            (*box)->done(QMessageBox::Ok);
    }
}
