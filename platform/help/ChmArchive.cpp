/*
 * Forks a child that walks a compiled help file with chmlib and writes each stored file into a
 * pipe, then rebuilds those files in the parent. The stream is a run of records: 32-bit path
 * length, path, 64-bit data length, data; an end mark in place of a path length closes it.
 * sendObject and runChild produce it, readInChild gathers it under a deadline and a size limit,
 * and ChmArchive::read parses it with take. Both ends are the same program, so numbers travel in
 * native byte order.
 */
#include "platform/help/ChmArchive.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <chm_lib.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A stored file longer than this is sent as unreadable, so a length claimed by a damaged file
// cannot drive a huge malloc.
constexpr std::uint64_t MaxObjectSize = 64ull << 20;
constexpr qsizetype MaxTransferSize = qsizetype{256} << 20;
constexpr int ChildSeconds = 5;
// Stands where a path length would; sendObject caps those at CHM_MAX_PATHLEN, so the two cannot be
// confused.
constexpr std::uint32_t EndMark = 0xffffffffu;
// Stands where a data length would; lengths really sent are at most MaxObjectSize.
constexpr std::uint64_t UnreadableMark = ~std::uint64_t{0};

// The parent accepts only ChildDone; the other codes all lead to the same empty answer.
enum ChildExit { ChildDone = 0, ChildOpenFailed = 1, ChildListFailed = 2, ChildWriteFailed = 3 };

// Runs in the child after fork(): plain C and system calls only, no Qt.
bool writeAll(int fd, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        // A pipe may take only part of a block: if 65536 of 100000 bytes go out, the next round
        // offers the remaining 34464.
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int sendObject(chmFile *file, chmUnitInfo *info, void *context)
{
    const int fd = *static_cast<int *>(context);
    const std::uint64_t length = info->length;
    // An empty file still gets one byte, so a null buffer means only too large or out of memory,
    // and length 0 counts as whole.
    void *buffer = length <= MaxObjectSize ? std::malloc(length > 0 ? length : 1) : nullptr;
    const LONGINT64 got
        = buffer && length > 0 ? chm_retrieve_object(
              file, info, static_cast<unsigned char *>(buffer), 0, static_cast<LONGINT64>(length))
                               : 0;
    // A file whose data cannot be read back whole is named without data, not shown cut short.
    const bool whole = buffer && got >= 0 && static_cast<std::uint64_t>(got) == length;
    const std::uint64_t sent = whole ? length : UnreadableMark;
    const auto pathLength = static_cast<std::uint32_t>(strnlen(info->path, CHM_MAX_PATHLEN));
    // The order must match the parsing in ChmArchive::read. The first failed write stops the rest,
    // and the failure code below ends the enumeration.
    const bool written = writeAll(fd, &pathLength, sizeof pathLength)
                         && writeAll(fd, info->path, pathLength) && writeAll(fd, &sent, sizeof sent)
                         && (!whole || writeAll(fd, buffer, length));
    std::free(buffer);
    return written ? CHM_ENUMERATOR_CONTINUE : CHM_ENUMERATOR_FAILURE;
}

[[noreturn]] void runChild(const char *fileName, int fd)
{
    // Handlers set in the parent survive fork(). With the defaults a crash ends the child by its
    // signal, which readInChild sees in the exit status.
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE})
        std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    chmFile *file = chm_open(fileName);
    // _exit skips the exit handlers and buffered output that the child inherited from the parent.
    if (!file)
        ::_exit(ChildOpenFailed);
    int context = fd;
    const int result
        = chm_enumerate(file,
                        CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL | CHM_ENUMERATE_FILES,
                        &sendObject,
                        &context);
    chm_close(file);
    const std::uint32_t end = EndMark;
    // A walk that broke off sends no end mark and exits with an error, so its partial list is not
    // taken for a whole one.
    if (result == 0)
        ::_exit(ChildListFailed);
    if (!writeAll(fd, &end, sizeof end))
        ::_exit(ChildWriteFailed);
    ::_exit(ChildDone);
}

void killChild(pid_t pid)
{
    ::kill(pid, SIGKILL);
    // Waiting after the kill collects the child, which would otherwise stay behind as a zombie.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The child's whole answer, or nothing when it failed, took too long or said too much.
std::optional<QByteArray> readInChild(const QByteArray &fileName)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    // Each side closes the end it does not use. The parent has to: read reports end of file only
    // once no process holds the write end. runChild never returns.
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fileName.constData(), fds[1]);
    }
    ::close(fds[1]);

    // One deadline covers both the reading and the wait for the exit, so many small chunks cannot
    // stretch it.
    const QDeadlineTimer deadline(ChildSeconds * 1000);
    QByteArray answer;
    bool complete = false;
    char chunk[65536];
    while (!complete) {
        pollfd wait{fds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        complete = got == 0;
        answer.append(chunk, got);
        // Checked after appending, so the answer can pass the limit by at most one chunk before it
        // is dropped.
        if (answer.size() > MaxTransferSize)
            break;
    }
    ::close(fds[0]);
    // After a timeout, an error or too much data the child may still be running or blocked on the
    // pipe, so it is killed rather than waited for.
    if (!complete) {
        killChild(pid);
        return std::nullopt;
    }
    // The pipe is closed, so the child is exiting; give it until the deadline to do so.
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if ((done < 0 && errno != EINTR) || deadline.hasExpired()) {
            killChild(pid);
            return std::nullopt;
        }
        ::usleep(1000);
    }
    // A child ended by a signal has not exited in this sense, so even a complete-looking answer
    // from it is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != ChildDone)
        return std::nullopt;
    return answer;
}

// Copies bytewise because fields follow paths of any length and so may be unaligned. pos moves
// only on success and never passes the end.
template<typename T>
bool take(const QByteArray &bytes, qsizetype &pos, T &value)
{
    if (bytes.size() - pos < qsizetype{sizeof value})
        return false;
    std::memcpy(&value, bytes.constData() + pos, sizeof value);
    pos += qsizetype{sizeof value};
    return true;
}

} // namespace

ChmArchive::ChmArchive(Error error)
    : m_error(error)
{}

ChmArchive ChmArchive::read(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return ChmArchive(Error::Missing);
    // Opening the file here tells an unreadable file from a damaged one, which the child's empty
    // answer could not.
    QFile probe(fileName);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
        return ChmArchive(Error::Unreadable);
    if (probe.size() == 0)
        return ChmArchive(Error::Damaged);
    probe.close();

    const std::optional<QByteArray> answer = readInChild(QFile::encodeName(fileName));
    if (!answer)
        return ChmArchive(Error::Damaged);

    ChmArchive archive(Error::None);
    qsizetype pos = 0;
    // A record for "/a.htm" with 10 bytes of data takes 4 + 6 + 8 + 10 = 28 bytes.
    for (;;) {
        std::uint32_t pathLength = 0;
        if (!take(*answer, pos, pathLength))
            return ChmArchive(Error::Damaged);
        if (pathLength == EndMark)
            break;
        std::uint64_t length = 0;
        if (answer->size() - pos < qsizetype{pathLength})
            return ChmArchive(Error::Damaged);
        const QByteArray path = answer->mid(pos, pathLength);
        pos += pathLength;
        if (!take(*answer, pos, length))
            return ChmArchive(Error::Damaged);
        // No data follows this mark. The path is left out of the entries too, so contains() denies
        // it and only isComplete() tells of the loss.
        if (length == UnreadableMark) {
            archive.m_complete = false;
            continue;
        }
        // Comparing with what is left, rather than adding length to pos, cannot overflow.
        if (static_cast<std::uint64_t>(answer->size() - pos) < length)
            return ChmArchive(Error::Damaged);
        archive.m_entries.emplace_back(path.toStdString());
        // Paths that differ only in ASCII case share a key: both stay in the entries, but the
        // later one's data wins.
        archive.m_objects.insert(path.toLower(), answer->mid(pos, qsizetype(length)));
        pos += qsizetype(length);
    }
    return archive;
}

ChmArchive::Error ChmArchive::error() const
{
    return m_error;
}

bool ChmArchive::isComplete() const
{
    return m_complete;
}

const std::vector<std::string> &ChmArchive::entries() const
{
    return m_entries;
}

bool ChmArchive::contains(const QString &path) const
{
    return m_objects.contains(path.toUtf8().toLower());
}

QByteArray ChmArchive::object(const QString &path) const
{
    return m_objects.value(path.toUtf8().toLower());
}
