// Kills a process that keeps saving a growing history, at random moments,
// and checks after every kill that the file on disk is a complete history.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <thread>

#include "sample_history.hpp"
#include "store/file_store.hpp"
#include "store/formats.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

using namespace std::chrono_literals;

bool wait_for_byte(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
    char c;
    return ::read(fd, &c, 1) == 1;
}

// A kill leaves the page cache intact, so what is tested here is that the
// file's name never points at a partial text. Flushing to the disk guards
// against power loss, which no test can cause; on a memory file system the
// flushes cost nothing and the 200 kills take a few seconds instead of a minute.
std::optional<fltest::ScopedEnv> prefer_memory_file_system() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
        return std::optional<fltest::ScopedEnv>(std::in_place, "TMPDIR", "/dev/shm");
    }
    return std::nullopt;
}

TEST(CrashSafety, KilledWriterAlwaysLeavesACompleteHistory) {
    const auto tmpdir = prefer_memory_file_system();
    fltest::TempDir data;
    fltest::TempDir logs;
    constexpr std::size_t kInitial = 1000;
    {
        std::ostringstream errors;
        FileStore store(data.path(), errors);
        ASSERT_TRUE(store.save_sessions(testing_samples::sample_history(kInitial)));
    }
    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 4000);

    const std::string sessions = (data / "sessions.json").string();
    const std::string child_errors = (logs / "writer.err").string();
    std::size_t last_size = kInitial;
    int kills_mid_write = 0;
    for (int kill = 0; kill < 200; ++kill) {
        fltest::Process writer({.argv = {STORE_CRASH_WRITER, data.str()},
                                .stderr_path = child_errors,
                                .pipe_child_fd = 3});
        ASSERT_TRUE(wait_for_byte(writer.pipe_fd(), 10s))
            << "kill " << kill << ": the writer did not start: " << fltest::read_file(child_errors);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        writer.signal(SIGKILL);
        for (int i = 0; i < 50'000 && writer.running(); ++i) std::this_thread::sleep_for(200us);
        ASSERT_EQ(writer.wait_for(10s), 128 + SIGKILL) << "kill " << kill << ": " << fltest::read_file(child_errors);
        if (std::filesystem::exists(data / "sessions.json.tmp")) ++kills_mid_write;

        const auto history = parse_sessions(fltest::read_file(sessions));
        ASSERT_TRUE(history) << "kill " << kill << ": " << history.error();
        ASSERT_GE(history->size(), last_size) << "kill " << kill;
        for (std::size_t i = 0; i < history->size(); ++i) {
            ASSERT_EQ((*history)[i], testing_samples::sample_session(i)) << "kill " << kill << ", record " << i;
        }
        last_size = history->size();
    }
    EXPECT_GT(last_size, kInitial);
    EXPECT_GT(kills_mid_write, 0);
    std::cout << "[          ] " << kills_mid_write << " of 200 kills during a save; history grew to " << last_size
              << '\n';
}

}  // namespace
}  // namespace fernlark
