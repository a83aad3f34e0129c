#pragma once

#include "engine/SourceText.h"
#include "settings/IniText.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// One value for IniFile::write: "key=value" in [section].
struct IniValue
{
    std::string_view section;
    std::string_view key;
    std::string value;
};

// An INI file with the behaviour of the Windows private-profile functions behind TIniFile, read
// and written whole.
//
// Nothing is cached, so the object only holds the name. Reading accepts UTF-8 with or without a
// BOM and UTF-16 LE/BE with a BOM, with LF, CR LF or CR line ends (IniText). Writing keeps every
// line it does not change byte for byte, in the file's own encoding and line ends.
class IniFile final
{
public:
    explicit IniFile(std::string fileName);

    const std::string &fileName() const { return m_fileName; }

    // The file's text as it is now, read once; an empty text when the file is missing, unreadable
    // or not a regular file.
    IniText read() const;

    // Reads the file as it is now, puts the values into its text in their order and replaces the
    // file with the result in one atomic step: a temporary file beside it, written and synced,
    // then renamed over it. A process killed at any moment leaves the old file or the new one,
    // and of two processes writing at once one's file wins whole. A file that may not be changed,
    // or any step that fails, throws EIniFileException and leaves the file as it was.
    void write(const std::vector<IniValue> &values);

    // Deletes the temporary files that writes of processes which no longer run left beside the
    // file (a write killed before its rename); files of running processes and all others stay.
    void removeLeftovers() const;

private:
    std::string m_fileName;
};
