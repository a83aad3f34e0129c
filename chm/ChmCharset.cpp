#include "chm/ChmCharset.h"

int ChmCharset::codePageForLanguage(std::uint32_t languageId)
{
    switch (languageId) {
    case 0x0411: // Japanese
        return 932;
    case 0x0804: // Chinese, China
    case 0x1004: // Chinese, Singapore
        return 936;
    case 0x0404: // Chinese, Taiwan
    case 0x0c04: // Chinese, Hong Kong
    case 0x1404: // Chinese, Macao
        return 950;
    case 0x0412: // Korean
        return 949;
    default:
        return 0;
    }
}
