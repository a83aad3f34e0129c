/*
 * Stands in for the window and the alarm handler in engine tests. What the engine sets is kept in
 * plain public fields that a test can preset and read back, while boxes and alarm steps are
 * recorded in the order they come. The three std::function members run test code in the middle of
 * a call, so that a test can act while a box or the alarm dialog would be open.
 */
#pragma once

#include "engine/AlarmHandler.h"
#include "engine/UpDownText.h"
#include "engine/XQView.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// Records what the engine shows and the alarm steps it hands over, and lets a test run code inside
// the modal boxes and the alarm dialog, as their nested event loops do.
class FakeView final : public XQView, public AlarmHandler
{
public:
    struct Box
    {
        std::string text;
        int x;
        int y;
        bool error;
    };

    bool jikoku = false;
    // Entries 0 to 2 are read together by jikokuText() and entries 3 to 5 by jikan(). The array is
    // indexed by EditId and, in setPosition(), by UpDownId, so both must number the fields alike.
    std::array<std::string, 6> edits{"23", "55", "59", "23", "55", "59"};
    std::array<std::uint16_t, 6> positions{};
    std::array<std::string, 3> digits{"23", "59", "59"};
    std::string caption = "XQ";
    std::array<bool, 2> panels{true, true};
    std::array<bool, 5> enabled{true, true, true, false, true};
    // Stays -1 until a control has received the focus.
    int focused = -1;
    std::vector<Box> boxes;
    int alarmBegins = 0;
    int alarmEnds = 0;
    std::vector<std::string> log;

    std::function<void()> insideBox;
    std::function<void()> onAlarmBegin;
    std::function<void()> insideAlarmEnd;

    // Fixed and all different, so a box placed from the wrong value shows in its recorded x or y.
    static constexpr int Left = 300;
    static constexpr int Top = 200;
    static constexpr int BottomTop = 212;

    std::string edit(EditId e) const { return edits[static_cast<std::size_t>(e)]; }
    // Changes the text alone and leaves the position as it was, so a test can make the two
    // disagree.
    void setEdit(EditId e, std::string text)
    {
        edits[static_cast<std::size_t>(e)] = std::move(text);
    }
    bool isEnabled(ControlId c) const { return enabled[static_cast<std::size_t>(c)]; }
    bool panel(PanelId p) const { return panels[static_cast<std::size_t>(p)]; }
    std::string jikan() const { return edits[3] + ":" + edits[4] + ":" + edits[5]; }
    std::string jikokuText() const { return edits[0] + ":" + edits[1] + ":" + edits[2]; }
    std::string clock() const { return digits[0] + ":" + digits[1] + ":" + digits[2]; }

    bool jikokuChecked() const override { return jikoku; }
    std::string editText(EditId e) const override { return edit(e); }
    void setPosition(UpDownId u, std::uint16_t position) override
    {
        const auto i = static_cast<std::size_t>(u);
        positions[i] = position;
        // The old text goes in as well, because text that already reads as the position is kept:
        // "07" stays at position 7 and becomes "8" at position 8.
        edits[i] = UpDownText(edits[i], position);
    }
    void setDigits(DigitId d, const std::string &text) override
    {
        digits[static_cast<std::size_t>(d)] = text;
    }
    void setCaption(const std::string &text) override { caption = text; }
    void EnablePanel(PanelId p, bool on) override { panels[static_cast<std::size_t>(p)] = on; }
    void setControlEnabled(ControlId c, bool on) override
    {
        enabled[static_cast<std::size_t>(c)] = on;
    }
    void focusControl(ControlId c) override { focused = static_cast<int>(c); }
    int windowLeft() const override { return Left; }
    int windowTop() const override { return Top; }
    int pnlBottomTop() const override { return BottomTop; }
    void showErrorBox(const std::string &text, int x, int y) override { box(text, x, y, true); }
    void showInfoBox(const std::string &text, int x, int y) override { box(text, x, y, false); }
    void AlarmBegin() override
    {
        ++alarmBegins;
        // Logged before the hook runs, so whatever the hook causes comes later in the log. The
        // time is the one shown at this moment.
        log.push_back("AlarmBegin " + jikan());
        if (onAlarmBegin)
            onAlarmBegin();
    }
    void AlarmEnd() override
    {
        ++alarmEnds;
        log.push_back("AlarmEnd");
        if (insideAlarmEnd)
            insideAlarmEnd();
    }

private:
    void box(const std::string &text, int x, int y, bool error)
    {
        // Recorded before the hook runs, so a box opened inside another follows it in the list.
        boxes.push_back({text, x, y, error});
        if (insideBox) {
            // Boxes opened from inside a box run nothing more, as a real nested loop would not
            // be re-entered by the test.
            auto body = std::move(insideBox);
            // A moved-from std::function has no specified content, so it is cleared explicitly.
            // The hook therefore serves one box, and a test has to set it again for another.
            insideBox = nullptr;
            body();
        }
    }
};
