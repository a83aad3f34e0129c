#include "settings/IniFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file descriptor that is closed on every path.
class Fd final
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void reset(int fd = -1)
    {
        close();
        m_fd = fd;
    }

private:
    int m_fd;
};

void ignoreResult(int) {}

bool readAll(int fd, std::string &out)
{
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file's bytes, or nullopt when it is missing, unreadable or not a regular file (a FIFO or a
// device would block or never end; O_NONBLOCK keeps the open itself from waiting).
std::optional<std::string> readFile(const std::string &fileName)
{
    Fd fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return std::nullopt;
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string bytes;
    if (!readAll(fd.get(), bytes))
        return std::nullopt;
    return bytes;
}

// The file that a write replaces: the target of a symbolic link, so that the link stays.
std::string replacedFile(const std::string &fileName)
{
    char resolved[PATH_MAX];
    if (::realpath(fileName.c_str(), resolved) != nullptr)
        return resolved;
    return fileName;
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string temporaryPrefix(const std::string &base)
{
    return "." + base + ".tmp-";
}

// The writer's process id when name is one of temporaryName's names for base, else nothing.
std::optional<pid_t> temporaryNameWriter(const std::string &name, const std::string &base)
{
    const std::string prefix = temporaryPrefix(base);
    if (name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // Three numbers joined by '-': the process id, a counter and a time stamp.
    std::int64_t numbers[3] = {};
    std::size_t at = prefix.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at >= name.size() || name[at++] != '-'))
            return std::nullopt;
        const std::size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - start < 18)
            numbers[i] = numbers[i] * 10 + (name[at++] - '0');
        if (at == start)
            return std::nullopt;
    }
    if (at != name.size() || numbers[0] <= 0 || numbers[0] > INT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(numbers[0]);
}

std::string temporaryName(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder
        = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return folder + temporaryPrefix(base) + std::to_string(::getpid()) + "-"
           + std::to_string(counter.fetch_add(1)) + "-"
           + std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL);
}

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile final
{
public:
    TemporaryFile() = default;
    ~TemporaryFile()
    {
        fd.reset();
        if (!name.empty())
            ::unlink(name.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    void committed() { name.clear(); }

    std::string name;
    Fd fd;
};

} // namespace

EIniFileException::EIniFileException(const std::string &fileName)
    : std::runtime_error(FillIn(WriteRefusedText, {fileName}))
    , m_fileName(fileName)
{}

IniFile::IniFile(std::string fileName)
    : m_fileName(std::move(fileName))
{}

IniText IniFile::read() const
{
    return IniText(readFile(m_fileName).value_or(std::string()));
}

void IniFile::write(const std::vector<IniValue> &values)
{
    const auto refused = [this]() {
        return EIniFileException(m_fileName);
    };

    const std::string target = replacedFile(m_fileName);

    // Opening the existing file for writing (without truncating it) proves that it may be
    // changed; a rename alone would replace a read-only file whenever its folder is writable.
    std::string bytes;
    struct stat old = {};
    bool exists = false;
    {
        Fd fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (fd.valid()) {
            if (::fstat(fd.get(), &old) != 0 || !S_ISREG(old.st_mode) || !readAll(fd.get(), bytes))
                throw refused();
            exists = true;
        } else if (errno != ENOENT) {
            throw refused();
        }
    }

    IniText text(std::move(bytes));
    for (const IniValue &v : values)
        text.setValue(v.section, v.key, v.value);

    TemporaryFile temp;
    for (int attempt = 0; attempt < 100 && !temp.fd.valid(); ++attempt) {
        std::string name = temporaryName(target);
        // A new file gets 0666 less the umask, like any file the program creates.
        const mode_t mode = exists ? S_IRUSR | S_IWUSR : 0666;
        const int fd
            = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            temp.name = std::move(name);
            temp.fd.reset(fd);
        } else if (errno != EEXIST) {
            throw refused();
        }
    }
    if (!temp.fd.valid())
        throw refused();

    if (exists) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores. Both
        // are best effort; a file system without owners or modes refuses them harmlessly.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            ignoreResult(::fchown(temp.fd.get(), old.st_uid, old.st_gid));
        ignoreResult(::fchmod(temp.fd.get(), old.st_mode & 07777));
    }
    if (!writeAll(temp.fd.get(), text.bytes()) || ::fsync(temp.fd.get()) != 0 || !temp.fd.close())
        throw refused();
    if (::rename(temp.name.c_str(), target.c_str()) != 0)
        throw refused();
    temp.committed();

    // Make the rename itself durable; a failure here leaves a complete file either way.
    Fd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ignoreResult(::fsync(folder.get()));
}

void IniFile::removeLeftovers() const
{
    const std::string target = replacedFile(m_fileName);
    const std::string folder = folderOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> gone;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::optional<pid_t> writer = temporaryNameWriter(name, base);
        // A process that runs, or that we may not signal, may still be writing.
        if (writer && *writer != ::getpid() && ::kill(*writer, 0) != 0 && errno == ESRCH)
            gone.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string &path : gone) {
        struct stat st = {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
}
