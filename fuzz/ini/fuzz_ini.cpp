#include "engine/IntegerText.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "settings/XQSettings.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Key
{
    std::string_view section;
    std::string_view name;
};

// The fifteen keys of the settings file, other spellings of them, and names that no file should
// confuse.
constexpr std::array<Key, 20> Keys{{
    {"XQ", "X_W"},  {"XQ", "X_H"},  {"XQ", "X_L"},  {"XQ", "X_T"},  {"Set", "Jikoku"},
    {"Set", "AHS"}, {"Set", "AMS"}, {"Set", "ASS"}, {"Set", "BHS"}, {"Set", "BMS"},
    {"Set", "BSS"}, {"XQ", "M_T"},  {"XQ", "M_L"},  {"XQ", "M_H"},  {"XQ", "M_W"},
    {"xq", "x_w"},  {"SET", "ahs"}, {"", ""},       {"", "k"},      {"a b", "c d"},
}};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One temporary file per process, rewritten for every input and removed at exit.
const std::string &inputFile()
{
    static const std::string name = [] {
        const char *folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp")
                              + "/fuzz_ini-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        check(fd >= 0);
        ::close(fd);
        static std::string removed;
        removed = pattern;
        std::atexit([] { ::unlink(removed.c_str()); });
        return pattern;
    }();
    return name;
}

void writeInput(const std::uint8_t *data, std::size_t size)
{
    const int fd = ::open(inputFile().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    check(fd >= 0);
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        check(n > 0);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    // The number-text rule alone: an accepted text gives the same value whatever the default.
    const std::int32_t a = StrToIntDef(bytes, 7);
    const std::int32_t b = StrToIntDef(bytes, 8);
    check(a == b || (a == 7 && b == 8));

    check(StrToInt(bytes).value_or(7) == a);

    // The file read back is the text in memory, and the settings load takes whatever it holds.
    writeInput(data, size);
    const IniText read = IniFile(inputFile()).read();
    const IniText text(bytes);
    check(read.bytes() == text.bytes());
    (void)LoadSettings(inputFile());
    for (const Key &key : Keys) {
        const auto inMemory = text.value(key.section, key.name);
        check(read.value(key.section, key.name) == inMemory);
        check(text.integer(key.section, key.name) == StrToInt(inMemory.value_or("")));

        // An edit in memory reads back, whatever the text held.
        IniText edited(bytes);
        edited.setValue(key.section, key.name, "-123");
        check(edited.value(key.section, key.name) == std::optional<std::string>("-123"));
        check(edited.integer(key.section, key.name) == std::optional<std::int32_t>(-123));
        check(edited.encoding() == text.encoding());
    }
    return 0;
}
