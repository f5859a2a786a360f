/*
 * Opens or creates the lock file, takes an exclusive flock on it, and ties the lock's life to the
 * descriptor that the move-only object owns.
 */
#include "engine/storage/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace gr {

Result<DataFolderLock> DataFolderLock::Acquire(const std::string& dataDir) {
    const std::string path = dataDir + "/grassroad.lock";
    // Without O_CLOEXEC an exec'd child would inherit the descriptor and could keep the lock held
    // after the game exits.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file left by another user can still be locked through a read-only handle.
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == EACCES || e == EROFS || e == EPERM)
            return Fail("the data folder " + dataDir + " is not writable (" + std::strerror(e) + ")");
        return Fail("cannot lock the data folder " + dataDir + ": " + std::strerror(e));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return Fail("another grassroad is using " + dataDir);
        return Fail("cannot lock the data folder " + dataDir + ": " + std::strerror(e));
    }
    return DataFolderLock(fd);
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (_fd >= 0) ::close(_fd);
        _fd = other._fd;
        // -1 marks the source as empty, so its destructor won't close the descriptor now owned
        // here.
        other._fd = -1;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    // Closing releases the lock; the file itself stays on disk for the next Acquire.
    if (_fd >= 0) ::close(_fd);
}

}  // namespace gr
