// The one-copy lock with real directories and real processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/instance_lock.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

using fernlark::InstanceLock;
using Outcome = InstanceLock::Outcome;

namespace {

Outcome try_lock(const std::filesystem::path& dir) {
    Outcome outcome;
    InstanceLock lock = InstanceLock::acquire(dir, outcome);
    EXPECT_EQ(lock.held(), outcome == Outcome::Acquired);
    return outcome;
}

TEST(InstanceLock, OneHolderPerDirectoryUntilReleased) {
    fltest::TempDir dir, other;
    Outcome outcome;
    InstanceLock lock = InstanceLock::acquire(dir.path(), outcome);
    ASSERT_EQ(outcome, Outcome::Acquired);
    // Another open of the same directory, as another copy would make it.
    EXPECT_EQ(try_lock(dir.path()), Outcome::HeldElsewhere);
    EXPECT_EQ(try_lock(dir.path() / "." / ""), Outcome::HeldElsewhere);
    EXPECT_EQ(try_lock(other.path()), Outcome::Acquired);
    // Nothing was created in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    lock.release();
    EXPECT_EQ(try_lock(dir.path()), Outcome::Acquired);
}

TEST(InstanceLock, AKilledHolderLeavesNothingBehind) {
    fltest::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Outcome outcome;
        InstanceLock lock = InstanceLock::acquire(dir.path(), outcome);
        if (outcome != Outcome::Acquired) _exit(1);
        for (;;) pause();
    }
    EXPECT_TRUE(fltest::eventually([&] { return try_lock(dir.path()) == Outcome::HeldElsewhere; }));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(try_lock(dir.path()), Outcome::Acquired);
}

TEST(InstanceLock, AMissingDirectoryCannotBeLocked) {
    fltest::TempDir dir;
    Outcome outcome;
    std::string error;
    InstanceLock lock = InstanceLock::acquire(dir.path() / "missing", outcome, &error);
    EXPECT_EQ(outcome, Outcome::Unavailable);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(error.empty());
}

TEST(InstanceLock, AdoptsOnlyAnInheritedDescriptorOfTheSameDirectory) {
    fltest::TempDir dir, other;
    Outcome outcome;
    InstanceLock lock = InstanceLock::acquire(dir.path(), outcome);
    ASSERT_TRUE(lock.set_inherited_by_exec(true));
    EXPECT_EQ(fcntl(lock.fd(), F_GETFD) & FD_CLOEXEC, 0);
    // What survives exec: a descriptor of the same open directory.
    const int fd = dup(lock.fd());
    lock.release();
    EXPECT_EQ(try_lock(dir.path()), Outcome::HeldElsewhere);

    EXPECT_FALSE(InstanceLock::adopt(-1, dir.path()).held());
    EXPECT_FALSE(InstanceLock::adopt(fd, other.path()).held());
    EXPECT_GE(fcntl(fd, F_GETFD), 0);  // left open for its owner

    // A descriptor of the directory that does not hold the lock is refused.
    const int stranger = open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(InstanceLock::adopt(stranger, dir.path()).held());
    close(stranger);

    InstanceLock adopted = InstanceLock::adopt(fd, dir.path());
    ASSERT_TRUE(adopted.held());
    // No child of the window program may keep the lock alive.
    EXPECT_NE(fcntl(adopted.fd(), F_GETFD) & FD_CLOEXEC, 0);
    InstanceLock moved = std::move(adopted);
    EXPECT_FALSE(adopted.held());
    EXPECT_EQ(try_lock(dir.path()), Outcome::HeldElsewhere);
    moved.release();
    EXPECT_EQ(try_lock(dir.path()), Outcome::Acquired);
}

}  // namespace
