/*
 * Takes the lock in the constructor without waiting for another holder and gives it up in the
 * destructor; once constructed, the object has an open descriptor exactly when its state is Held.
 */
#include "platform/process/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const std::string &folder)
{
    if (folder.empty())
        return;
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::Held;
        return;
    }
    // errno is read before close() can change it.
    m_state = errno == EWOULDBLOCK ? State::Taken : State::Unusable;
    ::close(m_fd);
    m_fd = -1;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
