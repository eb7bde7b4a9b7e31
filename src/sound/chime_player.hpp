#pragma once
// The chime player: a worker thread, "fernlark-chimes", that owns the audio
// output and plays the chime of every ChimeKind it receives. Senders never
// wait and never learn whether anything was heard; they check the user's
// sound setting themselves.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "common/channel.hpp"
#include "model/chime.hpp"

struct Mix_Chunk;

namespace fernlark {

// Starts the worker "fernlark-chimes" on the receiving end of the request
// channel; the thread is never joined and ends once every sender is gone.
// Returns the system's error text when the thread cannot be created
// (start-up cannot go on then).
std::optional<std::string> start_chime_player(Receiver<ChimeKind> requests);

// The worker's body, on the calling thread: opens the audio output, plays
// every request and returns once every sender is gone (closing the output).
void run_chime_player(Receiver<ChimeKind> requests);

// The default audio output, opened for the life of the object. Without a
// device, or when opening or decoding fails, it stays silent.
class ChimePlayer {
public:
    ChimePlayer();
    ~ChimePlayer();
    ChimePlayer(const ChimePlayer&) = delete;
    ChimePlayer& operator=(const ChimePlayer&) = delete;

    bool has_output() const { return open_; }

    // Starts the sound on a free mixer channel and returns at once, so
    // requests in quick succession overlap.
    void play(ChimeKind kind);

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;

    Mix_Chunk* decoded(ChimeKind kind);

    bool started_audio_ = false;  // this object initialised SDL's audio subsystem
    bool open_ = false;
    std::array<Chunk, kChimeKindCount> chunks_;
};

}  // namespace fernlark
