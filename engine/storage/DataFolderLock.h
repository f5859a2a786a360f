#pragma once
// DataFolderLock: one running copy of the game per data folder. Two copies on one folder would
// each load the same save and the last to write would silently undo the other's progress, so a
// run holds an advisory lock on <dataDir>/grassroad.lock for as long as it lives; the operating
// system drops it when the process ends, however it ends.
#include "engine/core/Result.h"

#include <string>

namespace gr {

class DataFolderLock {
public:
    // Takes the lock without waiting. Fails with "another grassroad is using DIR" when another
    // process holds it, or says why the folder cannot be locked.
    static Result<DataFolderLock> Acquire(const std::string& dataDir);

    DataFolderLock(DataFolderLock&& other) noexcept : _fd(other._fd) { other._fd = -1; }
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

private:
    explicit DataFolderLock(int fd) : _fd(fd) {}
    int _fd = -1;
};

}  // namespace gr
