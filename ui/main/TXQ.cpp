#include "ui/main/TXQ.h"

#include "platform/desktop/QuitKey.h"
#include "platform/help/Help.h"
#include "platform/process/ProgramLanguage.h"
#include "settings/DoubleClickFile.h"
#include "settings/ProgramFiles.h"
#include "settings/SoundFile.h"
#include "settings/WorkingFolder.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/UpDown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <exception>

TXQ::TXQ(Services services, WeekdayNames weekdays)
    : QWidget(nullptr)
    , m_services(services)
    , m_engine(*this,
               missingAlarm(),
               services.clock,
               std::move(weekdays),
               QCoreApplication::translate("DayCaption", DayCaptionPattern).toStdString())
    , m_outer(*this)
    , m_framed(*this, m_outer)
{
    buildLayout();
    nameForScreenReaders();
    bindCommands();
    watchKeys();
    m_framed.arm([this] { replayStartGeometry(); });
    XTimer->start();
}

TXQ::~TXQ() = default;

void TXQ::FormCreate(const std::string &programFolder, const std::string &filesFolder)
{
    m_engine.DateCaption();

    // Without a folder of the user's files the window starts with its defaults and reads no
    // file of theirs from anywhere else.
    dPath = filesFolder;
    const bool hasFolder = !dPath.empty();
    if (hasFolder) {
        SetWorkingFolder(dPath);
        const SoundFile sound = FindSoundFile(dPath);
        UseSound = sound.UseSound;
        if (UseSound)
            m_soundFile = FileInFolder(dPath, sound.name);
        DCFile = FindDoubleClickFile(dPath);
    }

    setSizeLimits();
    applySettings(hasFolder ? LoadSettings(SettingsFileName(dPath)) : StoredSettings{});
    // A stored time that the clock cannot hold is reported once the creation is complete: the
    // reset still leaves the countdown idle, and the help file is still registered.
    std::exception_ptr resetError;
    try {
        m_engine.ResetTimer();
    } catch (...) {
        resetError = std::current_exception();
    }
    XTimer->rearm();
    m_helpFile = ProgramLanguage::helpFile(
        QString::fromStdString(BesideProgram(programFolder, "XQTM.chm")));
    if (resetError)
        std::rethrow_exception(resetError);
}

void TXQ::FormDestroy()
{
    hide();
    if (m_counting) {
        m_counting = false;
        m_countingTo.clear();
        emit countingChanged(false, QString());
    }
    SaveSettings(dPath, settingsToSave());
}

void TXQ::SaveLastKnown()
{
    m_outer.keepLastKnown();
    SaveSettings(dPath, settingsToSave());
}

void TXQ::FormShow()
{
    BtnStart->setFocus(Qt::OtherFocusReason);
}

void TXQ::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TXQ::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Told once the frame has gone out, after this paint.
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &TXQ::firstFrameShown);
    }
}

void TXQ::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F1:
        m_services.help.showContext(m_helpFile, 0);
        break;
    case Qt::Key_F2:
        BtnMiniClick();
        break;
    case Qt::Key_F3:
        BtnMaxClick();
        break;
    default:
        break;
    }
}

// Every key of the program passes through eventFilter, which looks at those of this window: first
// at the control that has the focus and then, when that control leaves it, at the window itself.
void TXQ::watchKeys()
{
    qApp->installEventFilter(this);
}

bool TXQ::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick)
        || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this)
        return false;
    if (type == QEvent::MouseButtonDblClick) {
        // The mode button still gets its press, after the reset.
        if (watched == RBjikoku || watched == RBjikan)
            RBjikokuDblClick();
        return false;
    }

    const auto &key = *static_cast<QKeyEvent *>(event);
    // A key starts at the focused control, or at the window when no control has the focus; there
    // the window previews it without taking it from the control.
    const bool starts
        = widget == this ? focusWidget() == nullptr : widget->focusPolicy() != Qt::NoFocus;
    if (starts) {
        // The desktop's key for quitting a program ends it as the end button does. A key here,
        // not a shortcut, which would pass by the hold on the window while the alarm waits for
        // its message.
        if (IsQuitKey(key)) {
            BtnEnd->click();
            return true;
        }
        FormKeyDown(key.key());
        if (stepSpinner(watched, key))
            return true;
    }
    return widget == this && pressDefaultOrCancel(key);
}

// Up and Down in a time field or on its spinner step the spinner.
bool TXQ::stepSpinner(QObject *control, const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Up && key.key() != Qt::Key_Down)
        return false;
    for (UpDown *spinner : {UAH, UAM, UAS, UBH, UBM, UBS}) {
        if (control == spinner || control == spinner->associate()) {
            spinner->step(key.key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return false;
}

// Enter presses the focused push button, else the default button BtnStart; Escape presses the
// cancel button BtnEnd. Only keys that no control took come here.
bool TXQ::pressDefaultOrCancel(const QKeyEvent &key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (focused && isAncestorOf(focused))
            focused->click();
        else if (BtnStart->isEnabled())
            BtnStart->click();
        return true;
    }
    if (key.key() == Qt::Key_Escape) {
        BtnEnd->click();
        return true;
    }
    return false;
}
