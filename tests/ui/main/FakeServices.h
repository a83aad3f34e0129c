/*
 * Replaces the desktop services a window asks for, so that a test needs neither a user nor real
 * monitors. The box and help fakes keep the requests in public vectors that a test reads
 * afterwards, and the screen fake returns a list that a test may change. The box fake can also run
 * a test's code once while a box counts as open.
 */
#pragma once

#include "platform/desktop/OkBoxes.h"
#include "platform/display/Screens.h"
#include "platform/help/Help.h"

#include <functional>
#include <vector>

// Boxes that record what they would show and return at once, running a test's code inside.
class FakeBoxes final : public OkBoxes
{
public:
    struct Shown
    {
        QString kind;
        QString text;
        int x;
        int y;
    };
    std::vector<Shown> shown;
    std::function<void()> inside;

    void error(QWidget *, const QString &text, int x, int y) override { add("error", text, x, y); }
    void information(QWidget *, const QString &text, int x, int y) override
    {
        add("information", text, x, y);
    }
    void errorReport(const QString &message) override { add("report", message, 0, 0); }
    void closeOpen() override {}

private:
    void add(const char *kind, const QString &text, int x, int y)
    {
        shown.push_back({QString::fromLatin1(kind), text, x, y});
        if (inside) {
            // Moved out and cleared before the call, so that a box opened by the body itself is
            // recorded without running the body again.
            auto body = std::move(inside);
            inside = nullptr;
            body();
        }
    }
};

class FakeScreens final : public Screens
{
public:
    QList<Monitor> list{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
    QList<Monitor> monitors() const override { return list; }
};

class FakeHelp final : public Help
{
public:
    std::vector<std::pair<QString, int>> requests;
    void showContext(const QString &helpFile, int context) override
    {
        requests.emplace_back(helpFile, context);
    }
};
