// xqtm-chmread FILE: writes every stored file of a compiled help file to standard output as
// chm/ReaderAnswer.h describes. The help window runs this in its own process because chmlib crashes
// or loops on some damaged files.
#include "chm/ReaderAnswer.h"

#include <chm_lib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t MaxObjectSize = 64ull << 20;

enum Exit { Done = 0, OpenFailed = 1, ListFailed = 2, WriteFailed = 3, Usage = 4 };

bool writeAll(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int sendObject(chmFile *file, chmUnitInfo *info, void *)
{
    const std::uint64_t length = info->length;
    void *buffer = length <= MaxObjectSize ? std::malloc(length > 0 ? length : 1) : nullptr;
    const LONGINT64 got = buffer && length > 0
                              ? chm_retrieve_object(file,
                                                    info,
                                                    static_cast<unsigned char *>(buffer),
                                                    0,
                                                    static_cast<LONGINT64>(length))
                              : 0;
    // A file whose data cannot be read back whole is named without data, not shown cut short.
    const bool whole = buffer && got >= 0 && static_cast<std::uint64_t>(got) == length;
    const std::uint64_t sent = whole ? length : ReaderAnswer::UnreadableMark;
    const auto pathLength = static_cast<std::uint32_t>(strnlen(info->path, CHM_MAX_PATHLEN));
    const bool written = writeAll(&pathLength, sizeof pathLength)
                         && writeAll(info->path, pathLength) && writeAll(&sent, sizeof sent)
                         && (!whole || writeAll(buffer, length));
    std::free(buffer);
    return written ? CHM_ENUMERATOR_CONTINUE : CHM_ENUMERATOR_FAILURE;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: xqtm-chmread FILE\n", stderr);
        return Usage;
    }
    // A crash on a damaged file is expected now and then; it must not leave a core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    chmFile *file = chm_open(argv[1]);
    if (!file)
        return OpenFailed;
    const int result
        = chm_enumerate(file,
                        CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL | CHM_ENUMERATE_FILES,
                        &sendObject,
                        nullptr);
    chm_close(file);
    if (result == 0)
        return ListFailed;
    const std::uint32_t end = ReaderAnswer::EndMark;
    return writeAll(&end, sizeof end) ? Done : WriteFailed;
}
