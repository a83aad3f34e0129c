#include "settings/SoundFile.h"

#include "settings/FileNameOrder.h"
#include "settings/FolderListing.h"
#include "text/AsciiCase.h"

#include <string_view>
#include <utility>

namespace {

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

} // namespace

SoundFile FindSoundFile(const std::string &dPath)
{
    // One listing serves every search: the best kind seen so far, and the first of it by name.
    int bestRank = NoSound;
    std::string best;
    FolderListing listing(dPath);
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
