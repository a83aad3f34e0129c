#include "ui/main/TXQ.h"

#include <QRadioButton>

namespace {

// right - left as the 32-bit signed value stored, wrapping like the platform's integers do.
std::int32_t difference(std::int32_t to, std::int32_t from)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to)
                                     - static_cast<std::uint32_t>(from));
}

} // namespace

// The window's defaults take the place of what the file lacks: its laid-out size, the corner
// 20, 20, the duration mode, the time of day 17:00:00 and the duration of 3 minutes, and no
// remembered dialog geometry.
void TXQ::applySettings(const StoredSettings &s)
{
    // A stored size counts only within the size limits; the place counts wherever it is, and the
    // placement then pulls the window into the work area.
    m_start = {s.X_W, s.X_H};
    const QSize size = startSize();
    m_outer.setWidth(size.width());
    m_outer.setHeight(size.height());
    m_outer.setLeft(s.X_L.value_or(20));
    m_outer.setTop(s.X_T.value_or(20));
    placeInWorkArea();

    // Only a change to the time of day mode selects it; the duration mode is the design's.
    if (s.Jikoku.value_or(false))
        RBjikoku->setChecked(true);
    else if (RBjikoku->isChecked())
        RBjikan->setChecked(true);

    const StoredTimes first;
    m_engine.stored = {s.AHS.value_or(first.AHS),
                       s.AMS.value_or(first.AMS),
                       s.ASS.value_or(first.ASS),
                       s.BHS.value_or(first.BHS),
                       s.BMS.value_or(first.BMS),
                       s.BSS.value_or(first.BSS)};
    const DialogGeometry none;
    dialogGeometry = {s.M_T.value_or(none.MTop),
                      s.M_L.value_or(none.MLeft),
                      s.M_H.value_or(none.MHeight),
                      s.M_W.value_or(none.MWidth)};
}

StoredSettings TXQ::settingsToSave() const
{
    const PlaceRect r = m_outer.normalRect();
    const StoredTimes &t = m_engine.stored;
    StoredSettings s;
    s.X_W = difference(r.right, r.left);
    s.X_H = difference(r.bottom, r.top);
    s.X_L = r.left;
    s.X_T = r.top;
    s.Jikoku = jikokuChecked();
    s.AHS = t.AHS;
    s.AMS = t.AMS;
    s.ASS = t.ASS;
    s.BHS = t.BHS;
    s.BMS = t.BMS;
    s.BSS = t.BSS;
    s.M_T = dialogGeometry.MTop;
    s.M_L = dialogGeometry.MLeft;
    s.M_H = dialogGeometry.MHeight;
    s.M_W = dialogGeometry.MWidth;
    return s;
}
