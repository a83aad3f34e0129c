#include "ui/main/TXQ.h"

#include "engine/AlarmHandler.h"
#include "platform/desktop/OkBoxes.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitLabel.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/UpDown.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

#include <array>
#include <type_traits>

void TXQ::bindCommands()
{
    connect(BtnStart, &QPushButton::clicked, this, &TXQ::BtnStartClick);
    connect(BtnQ, &QPushButton::clicked, this, &TXQ::BtnQClick);
    connect(BtnR, &QPushButton::clicked, this, &TXQ::BtnRClick);
    connect(BtnEnd, &QPushButton::clicked, this, &TXQ::BtnEndClick);
    connect(BtnMini, &QToolButton::clicked, this, &TXQ::BtnMiniClick);
    connect(BtnMax, &QToolButton::clicked, this, &TXQ::BtnMaxClick);
    connect(XTimer, &TickTimer::timeout, this, &TXQ::XTimerTimer);
    // A mode button raises its click when it becomes checked, by the user or from code; its
    // double-click reaches RBjikokuDblClick through the window's eventFilter, with the keys.
    for (QRadioButton *rb : {RBjikoku, RBjikan}) {
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                RBjikokuClick();
        });
    }
}

bool TXQ::jikokuChecked() const
{
    return RBjikoku->isChecked();
}

// The widget that an id of the view names; each table is in the order of its id's enum.
template<typename Id>
auto *TXQ::widgetOf(Id id) const
{
    const auto widgets = [this] {
        if constexpr (std::is_same_v<Id, EditId>) {
            return std::array{EdAH, EdAM, EdAS, EdBH, EdBM, EdBS};
        } else if constexpr (std::is_same_v<Id, UpDownId>) {
            return std::array{UAH, UAM, UAS, UBH, UBM, UBS};
        } else if constexpr (std::is_same_v<Id, DigitId>) {
            return std::array{THH, TMM, TSS};
        } else if constexpr (std::is_same_v<Id, PanelId>) {
            return std::array{PnlJikoku, PnlJikan};
        } else {
            static_assert(std::is_same_v<Id, ControlId>);
            return std::array<QWidget *, 5>{RBjikoku, RBjikan, BtnStart, BtnQ, BtnR};
        }
    }();
    return widgets.at(static_cast<std::size_t>(id));
}

std::string TXQ::editText(EditId id) const
{
    return widgetOf(id)->text().toStdString();
}

void TXQ::setPosition(UpDownId id, std::uint16_t position)
{
    widgetOf(id)->setPosition(position);
}

void TXQ::setDigits(DigitId id, const std::string &text)
{
    QString shown = QString::fromStdString(text);
    // The hours stand alone; the minutes and seconds follow a mark, which some languages write
    // as a time of day, in two digits.
    if (id != DigitId::THH)
        shown = QString(m_clockDigits)
                    .replace(QLatin1String("%1"), shown)
                    .replace(QLatin1String("%2"), shown.rightJustified(2, u'0'));
    widgetOf(id)->setText(shown);
}

void TXQ::setCaption(const std::string &caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void TXQ::EnablePanel(PanelId id, bool on)
{
    for (QObject *child : widgetOf(id)->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        w->setEnabled(on);
        if (auto *ed = qobject_cast<QLineEdit *>(w)) {
            QPalette palette = ed->palette();
            const QColor colour = on ? QApplication::palette().color(QPalette::Base)
                                     : QApplication::palette().color(QPalette::Button);
            palette.setColor(QPalette::Active, QPalette::Base, colour);
            palette.setColor(QPalette::Inactive, QPalette::Base, colour);
            palette.setColor(QPalette::Disabled, QPalette::Base, colour);
            ed->setPalette(palette);
        }
    }
}

void TXQ::setControlEnabled(ControlId id, bool enabled)
{
    widgetOf(id)->setEnabled(enabled);
}

void TXQ::focusControl(ControlId id)
{
    widgetOf(id)->setFocus(Qt::OtherFocusReason);
}

int TXQ::windowLeft() const
{
    return x();
}

int TXQ::windowTop() const
{
    return y();
}

int TXQ::pnlBottomTop() const
{
    return PnlBottom->y();
}

// The engine's boxes show its own texts, which are looked up in the catalog here.
void TXQ::showErrorBox(const std::string &text, int x, int y)
{
    m_services.boxes.error(this, QCoreApplication::translate("Countdown", text.c_str()), x, y);
}

// The one information box is the notice of a paused countdown: nothing counts while it is open.
void TXQ::showInfoBox(const std::string &text, int x, int y)
{
    m_pauseBox = true;
    const auto closed = qScopeGuard([this] { m_pauseBox = false; });
    noteCounting();
    m_services.boxes.information(
        this, QCoreApplication::translate("Countdown", text.c_str()), x, y);
}

void TXQ::setAlarmHandler(AlarmHandler &handler)
{
    m_engine.setAlarmHandler(handler);
}

// The alarm's steps until setAlarmHandler. An alarm without them is a program put together
// wrongly; it stops at once, in every build, rather than go on without the alarm.
AlarmHandler &TXQ::missingAlarm()
{
    class Missing final : public AlarmHandler
    {
        void AlarmBegin() override { AlarmEnd(); }
        void AlarmEnd() override { qFatal("TXQ: the alarm fell due before setAlarmHandler()"); }
    };
    static Missing missing;
    return missing;
}

void TXQ::BtnStartClick()
{
    const auto noted = qScopeGuard([this] { noteCounting(); });
    m_engine.BtnStartClick();
    XTimer->rearm();
}

void TXQ::BtnQClick()
{
    const auto noted = qScopeGuard([this] { noteCounting(); });
    m_engine.BtnQClick();
    XTimer->rearm();
}

void TXQ::BtnRClick()
{
    const auto noted = qScopeGuard([this] { noteCounting(); });
    m_engine.BtnRClick();
    XTimer->rearm();
}

void TXQ::BtnEndClick()
{
    close();
}

void TXQ::RBjikokuClick()
{
    m_engine.RBjikokuClick();
}

void TXQ::RBjikokuDblClick()
{
    const auto noted = qScopeGuard([this] { noteCounting(); });
    m_engine.ResetTimer();
    XTimer->rearm();
}

void TXQ::XTimerTimer()
{
    m_engine.XTimerTimer();
    noteCounting();
}

void TXQ::noteCounting()
{
    const bool counting = m_engine.TimerST == TTimerST::stCount && !m_pauseBox;
    if (counting == m_counting && (!counting || m_countingTo == alarmTimeOfDay()))
        return;
    m_counting = counting;
    m_countingTo = counting ? alarmTimeOfDay() : QString();
    emit countingChanged(m_counting, m_countingTo);
}

// The time of day of the alarm as the time-of-day fields show it while a countdown runs.
QString TXQ::alarmTimeOfDay() const
{
    const auto field = [](const QLineEdit *edit) {
        return QStringLiteral("%1").arg(edit->text().toInt(), 2, 10, QLatin1Char('0'));
    };
    return field(EdAH) + QLatin1Char(':') + field(EdAM) + QLatin1Char(':') + field(EdAS);
}

// The time left as the duration fields show it while a countdown runs, in seconds.
int TXQ::secondsLeft() const
{
    return EdBH->text().toInt() * 3600 + EdBM->text().toInt() * 60 + EdBS->text().toInt();
}
