#pragma once

#include "engine/SourceText.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The write error's text; "%1" stands for the full file name.
inline constexpr const char *WriteRefusedText = SourceText("IniFile", "%1 に書き込めません");

// The write error of the settings file; what() is WriteRefusedText filled in, in UTF-8.
class EIniFileException final : public std::runtime_error
{
public:
    explicit EIniFileException(const std::string &fileName);

    const std::string &fileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

// An INI file with the behaviour of the Windows private-profile functions behind TIniFile.
//
// Every call reads the file anew and every write replaces the file at once, atomically; nothing is
// cached, so the object only holds the name. Reading accepts UTF-8 with or without a BOM and
// UTF-16 LE/BE with a BOM, with LF, CR LF or CR line ends. Writing keeps every line it does not
// change byte for byte, in the file's own encoding and line ends.
class IniFile final
{
public:
    explicit IniFile(std::string fileName);

    const std::string &fileName() const { return m_fileName; }

    std::int32_t
    ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    std::string
    ReadString(std::string_view section, std::string_view key, std::string_view def) const;

    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Deletes the temporary files that writes of processes which no longer run left beside the
    // file (a write killed before its rename); files of running processes and all others stay.
    void removeLeftovers() const;

private:
    std::string m_fileName;
};
