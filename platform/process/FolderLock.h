#pragma once

#include <string>

// Keeps other programs off a folder while this one works in it: an exclusive flock on the folder
// itself, opened as a directory, so that no file is added among the user's files and a read-only
// folder works too. The kernel drops the lock when the process ends, however it ends; programs
// started from this one do not inherit it.
class FolderLock final
{
public:
    enum class State {
        Held,     // this program holds the folder
        Taken,    // another program holds it
        Unusable, // the folder cannot be opened or locked: nothing is held
    };

    explicit FolderLock(const std::string &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unusable;
};
