#pragma once

#include <QString>

// Shows a page of a compiled help file; windows ask it for help by context number.
class Help
{
public:
    virtual ~Help() = default;
    virtual void showContext(const QString &helpFile, int context) = 0;
};
