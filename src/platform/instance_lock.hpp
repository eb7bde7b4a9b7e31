#pragma once
// One running copy per data directory: an exclusive flock on the data
// directory itself (a descriptor of the directory, no file in it). The kernel
// drops the lock with the last descriptor, so a copy that was killed never
// leaves a stale lock behind.
#include <filesystem>
#include <string>

namespace fernlark {

class InstanceLock {
public:
    enum class Outcome {
        Acquired,       // this process holds the lock now
        HeldElsewhere,  // another running copy holds it
        Unavailable,    // the directory cannot be opened or locked at all
    };

    // Tries once, without waiting, to lock `directory` (which must exist; ""
    // means the working directory). `error` describes an Unavailable outcome.
    static InstanceLock acquire(const std::filesystem::path& directory, Outcome& outcome, std::string* error = nullptr);
    // Takes over descriptor `fd`, inherited across exec, when it is a
    // directory descriptor of `directory` that holds the lock; otherwise an
    // empty lock (and `fd` is left alone).
    static InstanceLock adopt(int fd, const std::filesystem::path& directory);

    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The lock survives exec of the next program (the window program takes it
    // over), or ends with this one (the default).
    bool set_inherited_by_exec(bool inherited);
    void release();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace fernlark
