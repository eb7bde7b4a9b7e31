#include "sound/chime_player.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "wav_analysis.hpp"

namespace fernlark {
namespace {

constexpr double kRate = 44100.0;
constexpr std::size_t kBytesPerSecond = 44100 * 2 * 2;  // the disk driver: S16LE stereo

// The chime worker on a thread of the test's own, so the test can tell when it
// has ended (and closed the audio output).
class Worker {
public:
    explicit Worker(std::chrono::milliseconds release_delay = kChimeReleaseDelay) {
        auto [tx, rx] = make_channel<ChimeKind>();
        requests = std::move(tx);
        thread_ = std::thread([this, release_delay, rx = std::move(rx)]() mutable {
            run_chime_player(std::move(rx), release_delay);
            ended_ = true;
        });
    }
    ~Worker() {
        if (thread_.joinable()) stop();
    }
    // Drops the last sender; true once the worker has ended by itself.
    bool stop() {
        requests = Sender<ChimeKind>();
        const bool ended = fltest::eventually([&] { return ended_.load(); });
        if (ended) {
            thread_.join();
        } else {
            thread_.detach();
        }
        return ended;
    }
    Sender<ChimeKind> requests;

private:
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

// SDL's disk audio driver writes what would be heard, in real time, to a file.
class ChimePlayerDiskOutput : public testing::Test {
protected:
    fltest::TempDir dir;
    const std::string path = (dir / "out.raw").string();
    fltest::ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    fltest::ScopedEnv file{"SDL_DISKAUDIOFILE", path};

    // Plays `kinds` in quick succession and returns the left channel of the
    // output once `seconds` of it have been written.
    std::vector<std::int16_t> play(std::initializer_list<ChimeKind> kinds, double seconds) {
        Worker worker;
        for (ChimeKind kind : kinds) worker.requests.send(kind);
        const auto wanted = static_cast<std::uintmax_t>(seconds * kBytesPerSecond);
        EXPECT_TRUE(fltest::eventually([&] {
            std::error_code ec;
            return std::filesystem::file_size(path, ec) >= wanted && !ec;
        }));
        EXPECT_TRUE(worker.stop());
        return output();
    }

    // The left channel of what the output file holds.
    std::vector<std::int16_t> output() const {
        const std::string raw = fltest::read_file(path);
        std::vector<std::int16_t> left;
        for (std::size_t at = 0; at + 3 < raw.size(); at += 4) {
            const auto lo = static_cast<std::uint8_t>(raw[at]);
            const auto hi = static_cast<std::uint8_t>(raw[at + 1]);
            left.push_back(static_cast<std::int16_t>(lo | (hi << 8)));
        }
        return left;
    }

    // The disk driver holds its file open exactly while the output is open.
    bool output_open() const {
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
        }
        return false;
    }
};

std::size_t first_sound(const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 100) return i;
    return samples.size();
}
std::size_t last_sound(const std::vector<std::int16_t>& samples) {
    for (std::size_t i = samples.size(); i > 0; --i)
        if (std::abs(samples[i - 1]) > 100) return i - 1;
    return 0;
}

struct GainCase {
    ChimeKind kind;
    int mixer_volume;  // the gain on SDL_mixer's 0..128 scale
    double length;     // seconds
    double frequency;  // of the first note
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << "ChimeKind " << static_cast<int>(c.kind); }

class ChimePlayerGainTest : public ChimePlayerDiskOutput, public testing::WithParamInterface<GainCase> {};

TEST_P(ChimePlayerGainTest, PlaysTheWholeSoundAtItsGain) {
    const GainCase& c = GetParam();
    const auto out = play({c.kind}, c.length + 0.5);
    const std::size_t start = first_sound(out);
    ASSERT_LT(start, out.size()) << "nothing was played";

    // The file's peak of 26213 scaled by the gain (within the rounding of
    // SDL's format conversion).
    EXPECT_NEAR(fltest::peak(out), 26213.0 * c.mixer_volume / 128, 4.0);
    EXPECT_GT(fltest::tone_strength(out, start, 441, c.frequency), 0.25 * fltest::peak(out));
    // Played once, to its end.
    EXPECT_NEAR((last_sound(out) - start) / kRate, c.length, 0.1);
}

INSTANTIATE_TEST_SUITE_P(ChimeGains, ChimePlayerGainTest,
                         testing::Values(GainCase{ChimeKind::Start, 102, 0.75, 784.0},
                                         GainCase{ChimeKind::Control, 45, 0.14, 880.0},
                                         GainCase{ChimeKind::CycleDone, 102, 1.2, 1046.5}),
                         [](const testing::TestParamInfo<GainCase>& info) {
                             return "Kind" + std::to_string(static_cast<int>(info.param.kind));
                         });

TEST_F(ChimePlayerDiskOutput, QuickRequestsAreHeardTogether) {
    const auto out = play({ChimeKind::Start, ChimeKind::Pause}, 1.8);
    const std::size_t start = first_sound(out);
    ASSERT_LT(start, out.size());
    // 50 ms in, both first notes ring: G5 of Start and E5 of Pause (played
    // one after the other, E5 would only come 0.75 s later).
    const std::size_t at = start + static_cast<std::size_t>(0.05 * kRate);
    const std::size_t window = 882;
    EXPECT_GT(fltest::tone_strength(out, at, window, 784.0), 3000.0);
    EXPECT_GT(fltest::tone_strength(out, at, window, 659.3), 3000.0);
    // One after the other would take 1.35 s; mixed they end with the longer one.
    EXPECT_LT((last_sound(out) - start) / kRate, 0.95);
}

// An open output keeps the audio thread mixing silence, so the player lets
// it go once nothing has played for the release delay, and opens it anew for
// the next request; no sound is cut short by that.
TEST_F(ChimePlayerDiskOutput, HoldsTheOutputOnlyWhileThereIsSomethingToPlay) {
    Worker worker(std::chrono::milliseconds(300));
    EXPECT_FALSE(output_open());

    struct Step {
        ChimeKind kind;
        double length;
        double frequency;
    };
    for (const Step step : {Step{ChimeKind::Control, 0.14, 880.0}, Step{ChimeKind::Start, 0.75, 784.0}}) {
        worker.requests.send(step.kind);
        ASSERT_TRUE(fltest::eventually([&] { return output_open(); })) << "ChimeKind " << static_cast<int>(step.kind);
        ASSERT_TRUE(fltest::eventually([&] { return !output_open(); })) << "ChimeKind " << static_cast<int>(step.kind);
        // Each opening starts the file anew: it holds this sound, whole.
        const auto out = output();
        const std::size_t start = first_sound(out);
        ASSERT_LT(start, out.size()) << "ChimeKind " << static_cast<int>(step.kind);
        EXPECT_GT(fltest::tone_strength(out, start, 441, step.frequency), 0.25 * fltest::peak(out));
        EXPECT_NEAR((last_sound(out) - start) / kRate, step.length, 0.1);
    }
    EXPECT_TRUE(worker.stop());
}

// Captures what the process writes to its standard error stream.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text() {
        restore();
        return fltest::read_file(path_);
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

struct NoDevice {
    const char* name;
    const char* driver;
    const char* device;  // AUDIODEV, or nullptr
};

void PrintTo(const NoDevice& c, std::ostream* os) { *os << c.name; }

// Without a usable audio device the worker takes every request without
// effect, says nothing, and still ends when the senders are gone.
class ChimePlayerNoDeviceTest : public testing::TestWithParam<NoDevice> {};

TEST_P(ChimePlayerNoDeviceTest, ConsumesRequestsSilentlyAndEnds) {
    fltest::TempDir dir;
    fltest::ScopedEnv driver("SDL_AUDIODRIVER", GetParam().driver);
    fltest::ScopedEnv device("AUDIODEV", GetParam().device ? std::optional<std::string>(GetParam().device) : std::nullopt);
    StderrCapture err((dir / "stderr").string());
    {
        Worker worker;
        for (int round = 0; round < 3; ++round)
            for (int k = 0; k < kChimeKindCount; ++k) EXPECT_TRUE(worker.requests.send(static_cast<ChimeKind>(k)));
        EXPECT_TRUE(worker.stop());
    }
    EXPECT_EQ(err.text(), "");
}

INSTANTIATE_TEST_SUITE_P(ChimeDrivers, ChimePlayerNoDeviceTest,
                         testing::Values(NoDevice{"Dummy", "dummy", nullptr}, NoDevice{"UnknownDriver", "no-such-driver", nullptr},
                                         NoDevice{"AlsaWithoutDevice", "alsa", "no-such-pcm"}),
                         [](const testing::TestParamInfo<NoDevice>& info) { return std::string(info.param.name); });

std::vector<std::string> thread_names() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name = fltest::read_file((task.path() / "comm").string());
        while (!name.empty() && name.back() == '\n') name.pop_back();
        names.push_back(name);
    }
    return names;
}

bool has_thread(const std::string& name) {
    const auto names = thread_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ChimePlayerStart, RunsANamedThreadThatEndsWithTheLastSender) {
    fltest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto [sender, receiver] = make_channel<ChimeKind>();
    const auto error = start_chime_player(std::move(receiver));
    ASSERT_FALSE(error) << *error;
    EXPECT_TRUE(fltest::eventually([] { return has_thread("fernlark-chimes"); }));
    Sender<ChimeKind> second = sender;  // the notifier holds one too
    EXPECT_TRUE(sender.send(ChimeKind::Start));
    sender = Sender<ChimeKind>();
    EXPECT_TRUE(second.send(ChimeKind::Control));
    EXPECT_TRUE(has_thread("fernlark-chimes"));
    second = Sender<ChimeKind>();
    EXPECT_TRUE(fltest::eventually([] { return !has_thread("fernlark-chimes"); }));
}

}  // namespace
}  // namespace fernlark
