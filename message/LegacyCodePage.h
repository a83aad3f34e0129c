#pragma once

#include <QLocale>

// The legacy code page of a language: the ANSI code page that Windows uses for it, in which plain
// text without a byte-order mark was written there.
class LegacyCodePage final
{
public:
    static int forLocale(const QLocale &locale);
};
