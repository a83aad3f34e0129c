#pragma once

#include "platform/help/Help.h"

#include <QPointer>

class ChmHelpWindow;

// Help from a compiled help file ("XQTM.chm"), shown in a window of the program's own. The file
// is read at each request, so a file replaced while the program runs is shown as it is now.
class ChmHelp final : public Help
{
public:
    ChmHelp() = default;
    ~ChmHelp() override;
    ChmHelp(const ChmHelp &) = delete;
    ChmHelp &operator=(const ChmHelp &) = delete;

    void showContext(const QString &helpFile, int context) override;

private:
    ChmHelpWindow *window();
    void present();

    QPointer<ChmHelpWindow> m_window;
};
