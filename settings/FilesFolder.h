#pragma once

#include "engine/SourceText.h"

#include <stdexcept>
#include <string>
#include <system_error>

// The folder of the user's files: the settings, the message, the sound and ダブルクリック/. Where
// it lies is chosen when the program is built, never guessed while it runs.
enum class FilesPlace {
    BesideProgram,  // the program's own folder, which holds everything
    UsersOwnFolder, // a folder of each user's, apart from an installed program no user may write
};

// XDG_DATA_HOME + "/XQTimer" when XDG_DATA_HOME is an absolute path (a relative one counts as
// unset), else home + "/.local/share/XQTimer"; "" when home is not an absolute path either.
// Either argument may be null.
std::string UsersOwnFolderOf(const char *xdgDataHome, const char *home);

// The current user's: XDG_DATA_HOME and HOME from the environment, the account's home folder
// when HOME is unset or empty.
std::string UsersOwnFolder();

// The folder of the user's files for the program in programFolder.
std::string FilesFolder(FilesPlace place, const std::string &programFolder);

// The text of EFolderError: %1 the folder, %2 the system's reason.
inline constexpr const char *FolderErrorText
    = SourceText("FilesFolder", "ＸＱタイマーのフォルダー %1 を作れませんでした（%2）。");

// A folder that could not be made; what() is the Japanese text, the catalog translates it.
class EFolderError final : public std::runtime_error
{
public:
    EFolderError(const std::string &folder, const std::string &reason);
    const std::string &folder() const { return m_folder; }
    const std::string &reason() const { return m_reason; }

private:
    std::string m_folder;
    std::string m_reason;
};

// Makes the folder with each of its parents that is missing, every one with mode 0700 (less what
// the umask takes away), as the XDG base directories are made: the user's files are theirs alone.
// A folder that exists, or a link to one, is left as it is, its mode too. The error when one
// could not be made, or a name on the way is taken by a file.
[[nodiscard]] std::error_code MakePrivateFolder(const std::string &folder);

// Makes the folder with its parents, then its ダブルクリック/ when it can (MakePrivateFolder),
// leaving what exists as it is. Throws EFolderError naming the folder when the folder itself
// cannot be made.
void MakeFilesFolder(const std::string &folder);
