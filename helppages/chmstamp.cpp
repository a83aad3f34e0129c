// chmstamp FILE EPOCH: sets the two build times that chmcmd stamps into a compiled help file to
// one given moment, so that the same pages always give the same file. chmcmd writes the time of
// day of its run, in milliseconds, into the file's header (big-endian) and into the timestamp
// entry (code 10) of the uncompressed #SYSTEM object (little-endian); both become the time of day
// of EPOCH (seconds since 1970, UTC). Nothing else in the file changes. The file is replaced as a
// whole: it is written beside itself and renamed, and left as it was when anything fails.
#include <chm_lib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int fail(const std::string &file, const std::string &what)
{
    std::fprintf(stderr, "chmstamp: %s: %s\n", file.c_str(), what.c_str());
    return 1;
}

std::uint64_t readLittle(const std::vector<unsigned char> &bytes, std::size_t pos, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[pos + static_cast<std::size_t>(i)];
    return value;
}

void writeLittle32(std::vector<unsigned char> &bytes, std::size_t pos, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[pos + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

void writeBig32(std::vector<unsigned char> &bytes, std::size_t pos, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[pos + static_cast<std::size_t>(i)]
            = static_cast<unsigned char>(value >> (8 * (3 - i)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: chmstamp FILE EPOCH\n");
        return 2;
    }
    const std::string file = argv[1];
    char *end = nullptr;
    errno = 0;
    const long long epoch = std::strtoll(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0' || epoch < 0)
        return fail(file, std::string("not a time in seconds since 1970: ") + argv[2]);
    const auto stamp = static_cast<std::uint32_t>((epoch % 86400) * 1000);

    std::vector<unsigned char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return fail(file, "cannot be read");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The header of version 3: its time at 0x10, the start of the uncompressed section at 0x58.
    if (bytes.size() < 0x60 || std::memcmp(bytes.data(), "ITSF", 4) != 0
        || readLittle(bytes, 4, 4) != 3)
        return fail(file, "not a compiled help file of version 3");
    const std::uint64_t contentStart = readLittle(bytes, 0x58, 8);

    // Where #SYSTEM lies, from the file's directory.
    chmFile *chm = chm_open(file.c_str());
    if (!chm)
        return fail(file, "its directory cannot be read");
    chmUnitInfo unit{};
    const bool found = chm_resolve_object(chm, "/#SYSTEM", &unit) == CHM_RESOLVE_SUCCESS;
    chm_close(chm);
    if (!found || unit.space != CHM_UNCOMPRESSED)
        return fail(file, "no uncompressed #SYSTEM object");
    const std::uint64_t begin = contentStart + unit.start;
    const std::uint64_t finish = begin + unit.length;
    if (finish > bytes.size() || unit.length < 4)
        return fail(file, "its #SYSTEM object lies outside the file");

    // #SYSTEM: a 32-bit version, then entries of a 16-bit code, a 16-bit length and the data.
    int stamped = 0;
    for (std::uint64_t pos = begin + 4; pos + 4 <= finish;) {
        const auto code = readLittle(bytes, pos, 2);
        const auto length = readLittle(bytes, pos + 2, 2);
        if (pos + 4 + length > finish)
            return fail(file, "its #SYSTEM object is damaged");
        if (code == 10) {
            if (length != 4)
                return fail(file, "its #SYSTEM timestamp is not 4 bytes long");
            writeLittle32(bytes, pos + 4, stamp);
            ++stamped;
        }
        pos += 4 + length;
    }
    if (stamped != 1)
        return fail(file,
                    "its #SYSTEM object has " + std::to_string(stamped) + " timestamps, not one");
    writeBig32(bytes, 0x10, stamp);

    const std::string written = file + ".stamped";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(written.c_str());
            return fail(written, "cannot be written");
        }
    }
    if (std::rename(written.c_str(), file.c_str()) != 0) {
        std::remove(written.c_str());
        return fail(file, "cannot be replaced");
    }
    return 0;
}
