#pragma once
// The chime player: a worker thread, "fernlark-chimes", that owns the audio
// output and plays the chime of every ChimeKind it receives. Senders never
// wait and never learn whether anything was heard; they check the user's
// sound setting themselves.
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/channel.hpp"
#include "model/chime.hpp"
#include "sound/mixer_library.hpp"

namespace fernlark {

// How long the audio output stays open after the last sound has ended. While
// it is open SDL's audio thread wakes every few milliseconds to mix silence
// (and a sound server keeps the card busy), so an idle program lets it go.
inline constexpr std::chrono::milliseconds kChimeReleaseDelay{3000};

// Starts the worker "fernlark-chimes" on the receiving end of the request
// channel; the thread is never joined and ends once every sender is gone.
// Returns the system's error text when the thread cannot be created
// (start-up cannot go on then).
std::optional<std::string> start_chime_player(Receiver<ChimeKind> requests);

// The worker's body, on the calling thread: plays every request, releases
// the audio output `release_delay` after the last sound ended, and returns
// once every sender is gone (closing the output).
void run_chime_player(Receiver<ChimeKind> requests, std::chrono::milliseconds release_delay = kChimeReleaseDelay);

// The default audio output, opened by the first request and released again
// once it has been quiet for the release delay. Without a device, or when
// opening or decoding fails, it stays silent (and tries again next request).
class ChimePlayer {
public:
    using SteadyClock = std::chrono::steady_clock;

    explicit ChimePlayer(std::chrono::milliseconds release_delay = kChimeReleaseDelay);
    ~ChimePlayer();
    ChimePlayer(const ChimePlayer&) = delete;
    ChimePlayer& operator=(const ChimePlayer&) = delete;

    bool has_output() const { return open_; }

    // Starts the sound on a free mixer channel and returns at once, so
    // requests in quick succession overlap.
    void play(ChimeKind kind);

    // While the output is open: how long until release_if_quiet() is due.
    std::optional<SteadyClock::duration> time_until_release() const;
    // Closes the output once nothing has played for the release delay.
    void release_if_quiet();

private:
    struct ChunkFree {
        decltype(&Mix_FreeChunk) free;
        void operator()(Mix_Chunk* chunk) const { free(chunk); }
    };
    using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;

    bool open();
    void close();
    Mix_Chunk* decoded(ChimeKind kind);
    SteadyClock::duration length(const Mix_Chunk& chunk) const;

    std::chrono::milliseconds release_delay_;
    // Loaded with the first output and kept: the chunks below need it.
    std::unique_ptr<MixerLibrary> mixer_;
    bool started_audio_ = false;  // this object initialised SDL's audio subsystem
    bool open_ = false;
    int bytes_per_second_ = 0;  // of the open output
    SteadyClock::time_point release_at_{};
    // Decoded for the open output's format; dropped with it.
    std::array<Chunk, kChimeKindCount> chunks_;
};

}  // namespace fernlark
