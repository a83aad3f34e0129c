#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The alarm dialog's remembered outer geometry; a height of 0 or less means none.
struct DialogGeometry
{
    std::int32_t MTop = 50;
    std::int32_t MLeft = 50;
    std::int32_t MHeight = 0;
    std::int32_t MWidth = 0;
};

// The fifteen values of the settings file, by their keys. A value the file lacks, or holds no
// number for, is absent; the window decides what takes its place. A save writes the values that
// are present.
struct StoredSettings
{
    // [XQ]: the main window's outer size and place (its normal rectangle).
    std::optional<std::int32_t> X_W;
    std::optional<std::int32_t> X_H;
    std::optional<std::int32_t> X_L;
    std::optional<std::int32_t> X_T;
    // [Set]: the mode, then the time of day and the duration last started, each the low 16 bits
    // of the number stored.
    std::optional<bool> Jikoku;
    std::optional<std::uint16_t> AHS;
    std::optional<std::uint16_t> AMS;
    std::optional<std::uint16_t> ASS;
    std::optional<std::uint16_t> BHS;
    std::optional<std::uint16_t> BMS;
    std::optional<std::uint16_t> BSS;
    // [XQ]: the alarm dialog's geometry.
    std::optional<std::int32_t> M_T;
    std::optional<std::int32_t> M_L;
    std::optional<std::int32_t> M_H;
    std::optional<std::int32_t> M_W;

    friend bool operator==(const StoredSettings &, const StoredSettings &) = default;
};

// dPath + "/XQTM.ini", with exactly one "/" put in ("/" gives "//XQTM.ini").
std::string SettingsFileName(const std::string &dPath);

// Reads the settings file once. A missing or unreadable file gives no values; nothing throws.
StoredSettings LoadSettings(const std::string &fileName);

// Writes the values present into the settings file in dPath, in the order of the fields, keeping
// every other line; the file is replaced whole or not at all (IniFile::write). Skips silently when
// dPath is not an existing folder; throws EIniFileException when the file may not be written,
// leaving it as it was.
void SaveSettings(const std::string &dPath, const StoredSettings &values);
