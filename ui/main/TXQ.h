#pragma once

#include "engine/Countdown.h"
#include "engine/XQView.h"
#include "placement/Placement.h"
#include "platform/time/TickTimer.h"
#include "settings/XQSettings.h"
#include "ui/main/FramedWindow.h"
#include "ui/main/WhenFramed.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class AlarmHandler;
class BalloonHint;
class DigitLabel;
class GlyphButton;
class Help;
class OkBoxes;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class Screens;
class UpDown;

// The main window: the live clock, the two input panels and the commands.
class TXQ final : public QWidget, public XQView
{
    Q_OBJECT

public:
    struct Services
    {
        const Clock &clock;
        OkBoxes &boxes;
        Screens &screens;
        Help &help;
    };

    // weekdays: the abbreviations in the language the program speaks, Sunday first.
    TXQ(Services services, WeekdayNames weekdays);
    ~TXQ() override;

    // The creation steps, for a program in programFolder whose user's files are in filesFolder
    // (its own folder, or the user's; "" for none, when it could not be made). A stored time the
    // clock cannot hold reaches the caller once every step has run.
    void FormCreate(const std::string &programFolder, const std::string &filesFolder);
    // Hides the window and saves the settings; a refused write reaches the caller.
    void FormDestroy();
    // Saves the settings from what the window last knew, asking the window system nothing: for
    // the end of a program whose display has gone. A refused write reaches the caller.
    void SaveLastKnown();
    // BtnEndClick, once the window manager has framed the window (for an end that comes at
    // start-up, such as a signal), so that the saved outer size is the one the frame gives.
    void endWhenFramed();
    void WndPlace(QWidget *FF);

    // The handler of the two alarm steps. Set it before the window is shown: only a countdown
    // started from the window reaches the alarm.
    void setAlarmHandler(AlarmHandler &handler);
    Countdown &engine() { return m_engine; }
    const QString &helpFile() const { return m_helpFile; }
    // Whether the notice of a paused countdown is open.
    bool pauseBoxOpen() const { return m_pauseBox; }
    // While a countdown runs: the alarm's time of day "HH:MM:SS" and the time left in seconds,
    // as the fields show them.
    QString alarmTimeOfDay() const;
    int secondsLeft() const;
    const std::string &soundFile() const { return m_soundFile; }

    // The folder of the user's files (the program's own, or the user's for the package) and what
    // start-up found in it: the path of the double-click file (or ""), and whether a sound file
    // was found.
    std::string dPath;
    std::string DCFile;
    bool UseSound = false;
    PlaceRect rcTV;
    // The alarm dialog's place and size, kept here between its shows and runs.
    DialogGeometry dialogGeometry;

    // The window's controls (NAMES.md): the top row with the size buttons (compact, full) and the
    // clock's digits and unit labels; the frame of the two modes, time of day (A, Jikoku) and
    // duration (B, Jikan), each with a mode button and hour, minute and second fields (Ed) with
    // their up-down arrows (U); the bottom row with Start, Reset (BtnR), Pause (BtnQ) and Quit.
    QWidget *PnlTop;
    QWidget *PnlTopLeft;
    QToolButton *BtnMini;
    QToolButton *BtnMax;
    DigitLabel *THH;
    QLabel *Label1;
    DigitLabel *TMM;
    QLabel *Label2;
    DigitLabel *TSS;
    QLabel *Label3;
    QGroupBox *GroupBox1;
    QRadioButton *RBjikoku;
    QWidget *PnlJikoku;
    QLineEdit *EdAH;
    UpDown *UAH;
    QLineEdit *EdAM;
    UpDown *UAM;
    QLineEdit *EdAS;
    UpDown *UAS;
    QRadioButton *RBjikan;
    QWidget *PnlJikan;
    QLineEdit *EdBH;
    UpDown *UBH;
    QLineEdit *EdBM;
    UpDown *UBM;
    QLineEdit *EdBS;
    UpDown *UBS;
    QWidget *PnlBottom;
    GlyphButton *BtnStart;
    QWidget *Panel4;
    QPushButton *BtnEnd;
    QPushButton *BtnR;
    QPushButton *BtnQ;
    // The tick at each second, and the buttons' hints.
    TickTimer *XTimer;
    BalloonHint *BalloonHint1;

    // XQView
    bool jikokuChecked() const override;
    std::string editText(EditId edit) const override;
    void setPosition(UpDownId upDown, std::uint16_t position) override;
    void setDigits(DigitId digits, const std::string &text) override;
    void setCaption(const std::string &caption) override;
    void EnablePanel(PanelId panel, bool on) override;
    void setControlEnabled(ControlId control, bool enabled) override;
    void focusControl(ControlId control) override;
    int windowLeft() const override;
    int windowTop() const override;
    int pnlBottomTop() const override;
    void showErrorBox(const std::string &text, int x, int y) override;
    void showInfoBox(const std::string &text, int x, int y) override;

    // Handlers.
    void BtnStartClick();
    void BtnQClick();
    void BtnRClick();
    void BtnEndClick();
    void BtnMiniClick();
    void BtnMaxClick();
    void RBjikokuClick();
    void RBjikokuDblClick();
    void XTimerTimer();
    void FormShow();
    // The keys that no control took: F1 help, F2 compact size, F3 full size.
    void FormKeyDown(int key);

signals:
    // A countdown began to run, or ran no more (the alarm, the pause notice, Reset, the end); or
    // its alarm time changed. alarmAt is "HH:MM:SS" while counting, else empty.
    void countingChanged(bool counting, const QString &alarmAt);
    // The window's first frame is on the screen.
    void firstFrameShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLayout();
    void bindCommands();
    void watchKeys();
    bool stepSpinner(QObject *control, const QKeyEvent &key);
    bool pressDefaultOrCancel(const QKeyEvent &key);
    void nameForScreenReaders();
    void noteCounting();
    void setSizeLimits();
    void applySettings(const StoredSettings &stored);
    StoredSettings settingsToSave() const;
    void placeInWorkArea();
    QSize startSize() const;
    void replayStartGeometry();
    static AlarmHandler &missingAlarm();
    template<typename Id>
    auto *widgetOf(Id id) const;

    Services m_services;
    Countdown m_engine;
    FramedWindow m_outer;
    QString m_helpFile;
    // How the clock row writes its minutes and seconds, in the language the program speaks.
    QString m_clockDigits;
    std::string m_soundFile;
    WhenFramed m_framed;
    bool m_shown = false;
    bool m_pauseBox = false;
    bool m_painted = false;
    // What countingChanged last told.
    bool m_counting = false;
    QString m_countingTo;
    // The main window's stored size, when the file holds a number for it, so that the window can
    // judge it again once its frame is known.
    struct StartGeometry
    {
        std::optional<std::int32_t> width;
        std::optional<std::int32_t> height;
    } m_start;
    // The outer corner that start-up gave the window, before the window manager framed it.
    QPoint m_startCorner;
};
