#include "settings/XQSettings.h"

#include "settings/IniFile.h"
#include "settings/WorkingFolder.h"

namespace {

constexpr std::string_view SectionXQ = "XQ";
constexpr std::string_view SectionSet = "Set";

// The low 16 bits of a value read, as the stored time fields hold it.
std::uint16_t low16(std::int32_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFU);
}

// right - left as the 32-bit signed value written, wrapping like the platform's integers do.
std::int32_t difference(std::int32_t to, std::int32_t from)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to)
                                     - static_cast<std::uint32_t>(from));
}

// The number a key holds, or nothing when it holds none.
std::optional<std::int32_t>
storedNumber(const IniFile &ini, std::string_view section, std::string_view key)
{
    const std::int32_t a = ini.ReadInteger(section, key, 0);
    if (a != ini.ReadInteger(section, key, 1))
        return std::nullopt;
    return a;
}

} // namespace

std::string SettingsFileName(const std::string &dPath)
{
    return dPath + "/XQTM.ini";
}

StartGeometry LoadSettings(const std::string &fileName,
                           SettingsHost &host,
                           StoredTimes &times,
                           DialogGeometry &dialog)
{
    const IniFile Ini(fileName);

    const std::int32_t w = Ini.ReadInteger(SectionXQ, "X_W", host.width());
    if (host.minWidth() <= w && w <= host.maxWidth())
        host.setWidth(w);
    const std::int32_t h = Ini.ReadInteger(SectionXQ, "X_H", host.height());
    if (host.minHeight() <= h && h <= host.maxHeight())
        host.setHeight(h);
    host.setLeft(Ini.ReadInteger(SectionXQ, "X_L", 20));
    host.setTop(Ini.ReadInteger(SectionXQ, "X_T", 20));

    host.placeInWorkArea();

    host.setJikokuChecked(Ini.ReadBool(SectionSet, "Jikoku", false));

    times.AHS = low16(Ini.ReadInteger(SectionSet, "AHS", 17));
    times.AMS = low16(Ini.ReadInteger(SectionSet, "AMS", 0));
    times.ASS = low16(Ini.ReadInteger(SectionSet, "ASS", 0));
    times.BHS = low16(Ini.ReadInteger(SectionSet, "BHS", 0));
    times.BMS = low16(Ini.ReadInteger(SectionSet, "BMS", 3));
    times.BSS = low16(Ini.ReadInteger(SectionSet, "BSS", 0));

    dialog.MTop = Ini.ReadInteger(SectionXQ, "M_T", 50);
    dialog.MLeft = Ini.ReadInteger(SectionXQ, "M_L", 50);
    dialog.MHeight = Ini.ReadInteger(SectionXQ, "M_H", 0);
    dialog.MWidth = Ini.ReadInteger(SectionXQ, "M_W", 0);

    return {storedNumber(Ini, SectionXQ, "X_W"), storedNumber(Ini, SectionXQ, "X_H")};
}

void SaveSettings(const std::string &dPath,
                  const SettingsHost &host,
                  const StoredTimes &times,
                  const DialogGeometry &dialog)
{
    if (!FolderExists(dPath))
        return;
    IniFile Ini(SettingsFileName(dPath));
    Ini.removeLeftovers();

    const NormalRect r = host.normalRect();
    Ini.WriteInteger(SectionXQ, "X_W", difference(r.right, r.left));
    Ini.WriteInteger(SectionXQ, "X_H", difference(r.bottom, r.top));
    Ini.WriteInteger(SectionXQ, "X_L", r.left);
    Ini.WriteInteger(SectionXQ, "X_T", r.top);

    Ini.WriteBool(SectionSet, "Jikoku", host.jikokuChecked());
    Ini.WriteInteger(SectionSet, "AHS", times.AHS);
    Ini.WriteInteger(SectionSet, "AMS", times.AMS);
    Ini.WriteInteger(SectionSet, "ASS", times.ASS);
    Ini.WriteInteger(SectionSet, "BHS", times.BHS);
    Ini.WriteInteger(SectionSet, "BMS", times.BMS);
    Ini.WriteInteger(SectionSet, "BSS", times.BSS);

    Ini.WriteInteger(SectionXQ, "M_T", dialog.MTop);
    Ini.WriteInteger(SectionXQ, "M_L", dialog.MLeft);
    Ini.WriteInteger(SectionXQ, "M_H", dialog.MHeight);
    Ini.WriteInteger(SectionXQ, "M_W", dialog.MWidth);
}
