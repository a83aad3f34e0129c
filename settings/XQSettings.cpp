/*
 * Carries the settings between the ini file and StoredSettings, where an empty optional stands for
 * a missing value in both directions. Loading reads the file once and looks up each key in that
 * text; saving gathers the present values into one list and hands it to a single write. Both
 * functions spell out the keys and their sections, so a key changed in one must be changed in the
 * other, or its value is lost between a save and the next load.
 */
#include "settings/XQSettings.h"

#include "settings/IniFile.h"
#include "settings/WorkingFolder.h"

#include <vector>

namespace {

constexpr std::string_view SectionXQ = "XQ";
constexpr std::string_view SectionSet = "Set";

// The low 16 bits of a value read, as the stored time fields hold it.
std::optional<std::uint16_t> low16(std::optional<std::int32_t> value)
{
    if (!value)
        return std::nullopt;
    // Wraps instead of refusing: 65537 gives 1, and -1 gives 65535.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFU);
}

// The values present, as the file holds them, in the order of the fields.
class Values final
{
public:
    template<typename T>
    void add(std::string_view section, std::string_view key, const std::optional<T> &value)
    {
        // An empty optional adds no entry, so the list can be shorter than the fifteen fields. A
        // bool goes in as 1 or 0.
        if (value)
            m_values.push_back({section, key, std::to_string(+*value)});
    }
    const std::vector<IniValue> &list() const { return m_values; }

private:
    std::vector<IniValue> m_values;
};

} // namespace

std::string SettingsFileName(const std::string &dPath)
{
    return FileInFolder(dPath, "XQTM.ini");
}

StoredSettings LoadSettings(const std::string &fileName)
{
    const IniText Ini = IniFile(fileName).read();
    StoredSettings s;
    s.X_W = Ini.integer(SectionXQ, "X_W");
    s.X_H = Ini.integer(SectionXQ, "X_H");
    s.X_L = Ini.integer(SectionXQ, "X_L");
    s.X_T = Ini.integer(SectionXQ, "X_T");
    // Any number but 0 means true; a missing key leaves the field empty, which is not the same as
    // false.
    if (const std::optional<std::int32_t> jikoku = Ini.integer(SectionSet, "Jikoku"))
        s.Jikoku = *jikoku != 0;
    s.AHS = low16(Ini.integer(SectionSet, "AHS"));
    s.AMS = low16(Ini.integer(SectionSet, "AMS"));
    s.ASS = low16(Ini.integer(SectionSet, "ASS"));
    s.BHS = low16(Ini.integer(SectionSet, "BHS"));
    s.BMS = low16(Ini.integer(SectionSet, "BMS"));
    s.BSS = low16(Ini.integer(SectionSet, "BSS"));
    s.M_T = Ini.integer(SectionXQ, "M_T");
    s.M_L = Ini.integer(SectionXQ, "M_L");
    s.M_H = Ini.integer(SectionXQ, "M_H");
    s.M_W = Ini.integer(SectionXQ, "M_W");
    return s;
}

void SaveSettings(const std::string &dPath, const StoredSettings &s)
{
    // Also false when stat fails for another reason, such as a parent folder that may not be
    // searched; the save is then skipped without an exception.
    if (!FolderExists(dPath))
        return;
    IniFile Ini(SettingsFileName(dPath));
    Ini.removeLeftovers();

    Values v;
    v.add(SectionXQ, "X_W", s.X_W);
    v.add(SectionXQ, "X_H", s.X_H);
    v.add(SectionXQ, "X_L", s.X_L);
    v.add(SectionXQ, "X_T", s.X_T);
    v.add(SectionSet, "Jikoku", s.Jikoku);
    v.add(SectionSet, "AHS", s.AHS);
    v.add(SectionSet, "AMS", s.AMS);
    v.add(SectionSet, "ASS", s.ASS);
    v.add(SectionSet, "BHS", s.BHS);
    v.add(SectionSet, "BMS", s.BMS);
    v.add(SectionSet, "BSS", s.BSS);
    v.add(SectionXQ, "M_T", s.M_T);
    v.add(SectionXQ, "M_L", s.M_L);
    v.add(SectionXQ, "M_H", s.M_H);
    v.add(SectionXQ, "M_W", s.M_W);
    Ini.write(v.list());
}
