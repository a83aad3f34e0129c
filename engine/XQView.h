#pragma once

#include <cstdint>
#include <string>

// The main window as the countdown engine sees it, with the names of its controls (NAMES.md).
// Texts are UTF-8.

// The fields: A the time of day (Jikoku), B the duration (Jikan); H, M, S hours, minutes, seconds.
enum class EditId { EdAH, EdAM, EdAS, EdBH, EdBM, EdBS };
// The up-down arrows beside those fields, in the same order.
enum class UpDownId { UAH, UAM, UAS, UBH, UBM, UBS };
// The clock's hour, minute and second digits.
enum class DigitId { THH, TMM, TSS };
// The panels of each mode's three fields.
enum class PanelId { PnlJikoku, PnlJikan };
// The mode buttons (time of day, duration), Start, Pause (BtnQ) and Reset (BtnR).
enum class ControlId { RBjikoku, RBjikan, BtnStart, BtnQ, BtnR };

class XQView
{
public:
    virtual ~XQView() = default;

    virtual bool jikokuChecked() const = 0;
    virtual std::string editText(EditId edit) const = 0;
    // Sets the spinner and rewrites its edit unless the edit already reads as that number.
    virtual void setPosition(UpDownId upDown, std::uint16_t position) = 0;
    virtual void setDigits(DigitId digits, const std::string &text) = 0;
    virtual void setCaption(const std::string &caption) = 0;
    virtual void EnablePanel(PanelId panel, bool on) = 0;
    virtual void setControlEnabled(ControlId control, bool enabled) = 0;
    virtual void focusControl(ControlId control) = 0;

    // Outer top-left corner of the window and the top of PnlBottom, for placing the boxes.
    virtual int windowLeft() const = 0;
    virtual int windowTop() const = 0;
    virtual int pnlBottomTop() const = 0;

    // Modal boxes with one OK button; ticks go on while they are open.
    virtual void showErrorBox(const std::string &text, int x, int y) = 0;
    virtual void showInfoBox(const std::string &text, int x, int y) = 0;
};
