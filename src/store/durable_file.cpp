/*
 * Writes a file's new content beside it and renames it into place, or gives the present content a
 * second name through a hard link or a copy. Replacing and copying both rely on Fd to close
 * descriptors on early returns and on write_all to get past short writes. The first error is the
 * one reported: later steps are skipped or their errno is dropped, so cleanup cannot hide the
 * cause.
 */
#include "store/durable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fernlark {
namespace {

std::string error_text(int error) { return std::system_category().message(error); }

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        // Negative after a failed open or after close(), so nothing is closed twice.
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result (a delayed write error can show here).
    int close() {
        const int result = ::close(fd_);
        // Dropped even when ::close fails: the number may already belong to another open file,
        // which the destructor must not close.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked: 3 of 10 leaves the last 7 for the next round.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void sync_directory(const std::filesystem::path& directory) {
    const std::string name = directory.empty() ? std::string(".") : directory.string();
    Fd fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a directory; the rename has happened anyway.
    if (fd.get() >= 0) ::fsync(fd.get());
}

// Copies `from` into the new file `to` (which must not exist). Returns 0, or
// the errno of the failure (EEXIST when `to` is taken).
int copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno;
    // O_EXCL makes an existing `to` fail with EEXIST instead of being overwritten; keep_file_aside
    // then tries the next name.
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0) return errno;
    char buf[1 << 16];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        if (!write_all(out.get(), std::string_view(buf, static_cast<std::size_t>(n)))) {
            error = errno;
            break;
        }
    }
    if (error == 0 && ::fsync(out.get()) != 0) error = errno;
    if (out.close() != 0 && error == 0) error = errno;
    // Reached only after this call created `to` itself, so it removes just its own partial copy.
    if (error != 0) ::unlink(to.c_str());
    return error;
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& file) {
    std::filesystem::path tmp = file;
    tmp.replace_extension(".json.tmp");
    return tmp;
}

std::optional<std::string> replace_file_durably(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path tmp = temporary_path_for(file);
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return error_text(errno);
    int error = 0;
    if (!write_all(fd.get(), text)) error = errno;
    // The bytes must be on the disk before the rename; otherwise a power loss could leave the
    // file's name on incomplete content.
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (fd.close() != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(tmp.c_str());
        return error_text(error);
    }
    sync_directory(file.parent_path());
    return std::nullopt;
}

KeptFile keep_file_aside(const std::filesystem::path& file, std::string_view stamp) {
    constexpr int kMaxAttempts = 1000;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        std::filesystem::path candidate = file;
        candidate += ".broken-";
        candidate += stamp;
        // With timer.json and stamp 20261216-101500, attempt 1 gives
        // timer.json.broken-20261216-101500 and attempt 2 adds -2.
        if (attempt > 1) candidate += "-" + std::to_string(attempt);

        if (::link(file.c_str(), candidate.c_str()) == 0) return {KeptFile::Outcome::Kept, candidate, {}};
        int error = errno;
        if (error == EEXIST) continue;
        if (error == ENOENT) {
            struct stat st;
            // ENOENT could concern either path, so lstat asks about `file` itself; a symbolic link
            // whose target is gone still counts as there.
            if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return {KeptFile::Outcome::NothingToKeep, {}, {}};
        }
        // No hard links here (or not for this file): copy the bytes instead.
        error = copy_to_new_file(file, candidate);
        if (error == 0) return {KeptFile::Outcome::Kept, candidate, {}};
        if (error == EEXIST) continue;
        return {KeptFile::Outcome::Failed, {}, error_text(error)};
    }
    return {KeptFile::Outcome::Failed, {}, error_text(EEXIST)};
}

}  // namespace fernlark
