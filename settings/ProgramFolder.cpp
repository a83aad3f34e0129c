#include "settings/ProgramFolder.h"

#include "settings/FileNameOrder.h"
#include "text/AsciiCase.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory listing that is closed on every path.
class Listing final
{
public:
    explicit Listing(const std::string &folder)
        : m_dir(::opendir(folder.c_str()))
    {}
    ~Listing()
    {
        if (m_dir != nullptr)
            ::closedir(m_dir);
    }
    Listing(const Listing &) = delete;
    Listing &operator=(const Listing &) = delete;

    // The next entry, or nullptr at the end (or when the folder could not be opened).
    const dirent *next() { return m_dir != nullptr ? ::readdir(m_dir) : nullptr; }
    int fd() const { return m_dir != nullptr ? ::dirfd(m_dir) : -1; }

private:
    DIR *m_dir;
};

bool endsWithNoCase(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size()
           && equalsIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

constexpr int NoSound = 3;

// A .wav wins over a .mid, and a .mid over the compressed kinds, which rank alike.
int soundRank(std::string_view name)
{
    if (endsWithNoCase(name, ".wav"))
        return 0;
    if (endsWithNoCase(name, ".mid"))
        return 1;
    if (endsWithNoCase(name, ".ogg") || endsWithNoCase(name, ".flac")
        || endsWithNoCase(name, ".mp3"))
        return 2;
    return NoSound;
}

bool isFolderEntry(const Listing &listing, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // A link counts as what it points to; the file system may not report the type at all.
    struct stat st = {};
    return ::fstatat(listing.fd(), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string ExecutablePath()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ProgramFolderOf(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    std::string_view folder = programPath.substr(0, slash);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return folder.empty() ? std::string("/") : std::string(folder);
}

bool SetWorkingFolder(const std::string &dPath)
{
    return ::chdir(dPath.c_str()) == 0;
}

bool FolderExists(const std::string &path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

SoundFile FindSoundFile(const std::string &dPath)
{
    // One listing serves every search: the best kind seen so far, and the first of it by name.
    int bestRank = NoSound;
    std::string best;
    Listing listing(dPath);
    while (const dirent *entry = listing.next()) {
        const std::string_view name = entry->d_name;
        const int rank = soundRank(name);
        if (rank < bestRank || (rank == bestRank && rank != NoSound && FileNameLess(name, best))) {
            bestRank = rank;
            best = name;
        }
    }
    if (bestRank == NoSound)
        return {};
    return {true, std::move(best)};
}

std::string FindDoubleClickFile(const std::string &dPath)
{
    // Without a program folder the joined name would be the root's "/ダブルクリック".
    if (dPath.empty())
        return {};
    const std::string folder = dPath + "/ダブルクリック";
    if (!FolderExists(folder)) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    std::string first;
    bool found = false;
    Listing listing(folder);
    while (const dirent *entry = listing.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || isFolderEntry(listing, *entry))
            continue;
        if (!found || FileNameLess(name, first)) {
            found = true;
            first = name;
        }
    }
    if (!found)
        return {};
    return "\"" + folder + "/" + first + "\"";
}

std::string HelpFileOf(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    const std::string_view folder
        = slash == std::string_view::npos ? std::string_view() : programPath.substr(0, slash + 1);
    return std::string(folder) + "XQTM.chm";
}
