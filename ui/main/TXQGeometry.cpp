/*
 * Start-up, sizing and saving of the main window's geometry, measured on the window's outside
 * through m_outer. FormCreate fixes the size limits, then lets the settings load drive the window
 * through Host; placeInWorkArea picks the monitor work area and keeps it in rcTV for later
 * placements. Once a frame is known, event triggers replayStartGeometry, which applies the sizes
 * kept in m_start a single time. FormDestroy saves through the same Host.
 */
#include "ui/main/TXQ.h"

#include "platform/Screens.h"
#include "settings/ProgramFolder.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitLabel.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace {

PlaceRect toPlace(const QRect &r)
{
    // QRect::right() is left + width - 1, so the edges are computed instead: a rectangle at 0 that
    // is 1920 wide ends at 1920, not 1919.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

// The main window as the settings load and save see it.
class TXQ::Host final : public SettingsHost
{
public:
    explicit Host(TXQ &window)
        : m_window(window)
    {}

    std::int32_t width() const override { return m_window.m_outer.width(); }
    std::int32_t height() const override { return m_window.m_outer.height(); }
    std::int32_t minWidth() const override { return m_window.m_outer.minWidth(); }
    std::int32_t maxWidth() const override { return m_window.m_outer.maxWidth(); }
    std::int32_t minHeight() const override { return m_window.m_outer.minHeight(); }
    std::int32_t maxHeight() const override { return m_window.m_outer.maxHeight(); }
    void setWidth(std::int32_t value) override { m_window.m_outer.setWidth(value); }
    void setHeight(std::int32_t value) override { m_window.m_outer.setHeight(value); }
    void setLeft(std::int32_t value) override { m_window.m_outer.setLeft(value); }
    void setTop(std::int32_t value) override { m_window.m_outer.setTop(value); }
    void placeInWorkArea() override { m_window.placeInWorkArea(); }
    bool jikokuChecked() const override { return m_window.jikokuChecked(); }
    void setJikokuChecked(bool checked) override
    {
        // The two modes are exclusive radio buttons, so this one is cleared by checking the other;
        // if it is already clear, nothing changes.
        if (checked)
            m_window.RBjikoku->setChecked(true);
        else if (m_window.RBjikoku->isChecked())
            m_window.RBjikan->setChecked(true);
    }
    NormalRect normalRect() const override
    {
        const PlaceRect r = m_window.m_outer.normalRect();
        return {r.left, r.top, r.right, r.bottom};
    }

private:
    TXQ &m_window;
};

TXQ::TXQ(Services services, WeekdayNames weekdays)
    : QWidget(nullptr)
    , m_services(services)
    , m_engine(*this, services.clock, std::move(weekdays))
    , m_outer(*this)
    , m_host(std::make_unique<Host>(*this))
{
    // Creates the controls and XTimer, so it has to come before the timer is started.
    buildLayout();
    bindCommands();
    XTimer->start();
}

TXQ::~TXQ()
{
    qApp->removeEventFilter(this);
}

void TXQ::FormCreate(const std::string &programPath)
{
    m_engine.DateCaption();

    dPath = ProgramFolderOf(programPath);
    SetWorkingFolder(dPath);
    const SoundFile sound = FindSoundFile(dPath);
    UseSound = sound.UseSound;
    if (UseSound)
        m_soundFile = sound.name;
    DCFile = FindDoubleClickFile(dPath);

    // Must precede the load, which reads the limits through m_host and may resize the window; the
    // maximum is taken from the size the window has now.
    setSizeLimits();
    m_start = LoadSettings(SettingsFileName(dPath), *m_host, m_engine.stored, *this);
    // Follows the load because that is what fills m_engine.stored.
    m_engine.ResetTimer();
    XTimer->rearm();
    m_helpFile = QString::fromStdString(HelpFileOf(programPath));
}

void TXQ::FormDestroy()
{
    hide();
    // Writes to the folder FormCreate found, so FormCreate must have run.
    SaveSettings(dPath, *m_host, m_engine.stored, *this);
}

void TXQ::setSizeLimits()
{
    // Measured from the layout: the full size is the laid-out client area; the compact size
    // shows the top row up to just left of the seconds.
    setMaximumSize(size());
    // With the seconds at x 154 and a top row 46 high, the minimum is 152 by 46.
    setMinimumSize(TSS->x() - 2, PnlTop->height());
}

void TXQ::placeInWorkArea()
{
    const PlaceRect r{m_outer.left(),
                      m_outer.top(),
                      m_outer.left() + m_outer.width(),
                      m_outer.top() + m_outer.height()};
    std::vector<MonitorArea> monitors;
    for (const Screens::Monitor &m : m_services.screens.monitors())
        monitors.push_back({toPlace(m.area), toPlace(m.workArea)});
    // Stays in rcTV, which WndPlace and replayStartGeometry use without choosing a monitor again.
    rcTV = WorkAreaFor(r, monitors);
    rcTV_W = rcTV.width();
    rcTV_H = rcTV.height();
    WndPlace(this);
}

void TXQ::WndPlace(QWidget *FF)
{
    // The main window goes through its lasting m_outer, another window through a temporary
    // wrapper; the leading :: reaches the free function that this method's name hides.
    if (FF == this) {
        ::WndPlace(m_outer, rcTV);
        return;
    }
    OuterGeometry outer(*FF);
    ::WndPlace(outer, rcTV);
}

void TXQ::BtnMiniClick()
{
    m_outer.setHeight(m_outer.minHeight());
    m_outer.setWidth(m_outer.minWidth());
}

void TXQ::BtnMaxClick()
{
    m_outer.setHeight(m_outer.maxHeight());
    m_outer.setWidth(m_outer.maxWidth());
}

// The stored sizes were judged before the window manager framed the window. Once the frame is
// known, judge them again in the same outer measure, so that a saved size comes back exactly.
void TXQ::replayStartGeometry()
{
    if (m_frameSettled || m_outer.frame().isNull())
        return;
    // Set before resizing, since the resize can send events that lead back here.
    m_frameSettled = true;
    const auto within = [](const std::optional<std::int32_t> &v, std::int32_t lo, std::int32_t hi) {
        return v && lo <= *v && *v <= hi;
    };
    // Limits are inclusive: between 160 and 232, a stored 200 is kept, while 300 or a missing
    // value gives 232.
    m_outer.setWidth(within(m_start.width, m_outer.minWidth(), m_outer.maxWidth())
                         ? *m_start.width
                         : m_outer.maxWidth());
    m_outer.setHeight(within(m_start.height, m_outer.minHeight(), m_outer.maxHeight())
                          ? *m_start.height
                          : m_outer.maxHeight());
    ::WndPlace(m_outer, rcTV);
}

bool TXQ::event(QEvent *event)
{
    // The base class handles the event first, so the frame is examined afterwards.
    const bool result = QWidget::event(event);
    if (m_shown && !m_frameSettled
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
        replayStartGeometry();
    return result;
}
