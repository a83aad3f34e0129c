#pragma once

#include <cstdint>

// The character set of a help file's own texts (its title, and pages that declare none): the
// help compiler writes them in the ANSI code page of the file's language.
class ChmCharset final
{
public:
    // The code page of a language id (LCID), or 0 for a language whose texts are read as UTF-8.
    static int codePageForLanguage(std::uint32_t languageId);
};
