/*
 * Locks a data directory through a descriptor of the directory itself, with the open descriptor
 * standing for the lock. A lock starts either by opening and locking the directory or by taking
 * over a descriptor that came through exec. From then on one object owns the descriptor: moving
 * hands it on and leaves -1 behind, and the destructor closes it. To pass the lock to another
 * program, close-on-exec must be cleared before the exec; the adopting side sets it again.
 */
#include "platform/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace fernlark {
namespace {

int open_directory(const std::filesystem::path& directory) {
    const char* path = directory.empty() ? "." : directory.c_str();
    int fd;
    do {
        // Close-on-exec is set as part of the open, so a child started by another thread at this
        // moment cannot inherit the descriptor and keep the lock alive.
        fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool same_directory(int fd, const std::filesystem::path& directory) {
    struct stat held, wanted;
    const char* path = directory.empty() ? "." : directory.c_str();
    // Device and inode are compared, not path text, so a symlink or another spelling of the same
    // directory still matches.
    return ::fstat(fd, &held) == 0 && ::stat(path, &wanted) == 0 && S_ISDIR(held.st_mode) && held.st_dev == wanted.st_dev &&
           held.st_ino == wanted.st_ino;
}

}  // namespace

InstanceLock InstanceLock::acquire(const std::filesystem::path& directory, Outcome& outcome, std::string* error) {
    const int fd = open_directory(directory);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        outcome = Outcome::Unavailable;
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            outcome = Outcome::HeldElsewhere;
        } else {
            if (error) *error = std::strerror(e);
            outcome = Outcome::Unavailable;
        }
        return {};
    }
    outcome = Outcome::Acquired;
    return InstanceLock(fd);
}

InstanceLock InstanceLock::adopt(int fd, const std::filesystem::path& directory) {
    // F_GETFD fails on a number that is not an open descriptor. Each early return leaves fd open,
    // and it still belongs to the caller.
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0 || !same_directory(fd, directory)) return {};
    // Taking the lock again on the same open description succeeds only when
    // it is ours already; another copy's lock makes it fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return {};
    InstanceLock lock(fd);
    lock.set_inherited_by_exec(false);  // no child of ours may keep it alive
    return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given up before the new one is taken over; without the
        // self-check above, a self-move would close its own descriptor.
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::set_inherited_by_exec(bool inherited) {
    if (fd_ < 0) return false;
    const int flags = ::fcntl(fd_, F_GETFD);
    if (flags < 0) return false;
    return ::fcntl(fd_, F_SETFD, inherited ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC) == 0;
}

void InstanceLock::release() {
    // Closing drops the lock only if no inherited copy of the descriptor is still open elsewhere.
    // Setting -1 afterwards makes a second release do nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace fernlark
