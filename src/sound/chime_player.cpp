#include "sound/chime_player.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "common/thread.hpp"
#include "sound/chime_sounds.hpp"

namespace fernlark {
namespace {

// Enough mixer channels for any burst of requests a person can make.
constexpr int kMixerChannels = 16;
// About 23 ms of latency at 44.1 kHz.
constexpr int kBufferFrames = 1024;

int mixer_volume(double gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

// alsa-lib reports a missing sound card on the standard error stream by
// default ("ALSA lib ... cannot find card '0'"); audio failures are meant to be
// silent. SDL loads the library at run time, so reach it the same way, and
// only when SDL has chosen it already.
void quiet_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_messages() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&quiet_alsa_error);
    dlclose(alsa);
}

}  // namespace

ChimePlayer::ChimePlayer(std::chrono::milliseconds release_delay) : release_delay_(release_delay) {}

ChimePlayer::~ChimePlayer() { close(); }

bool ChimePlayer::open() {
    if (!mixer_) mixer_ = MixerLibrary::load();
    if (!mixer_) return false;
    const MixerApi& mix = mixer_->api();
    // The audio subsystem goes with the output: some drivers keep a thread of
    // their own polling for devices while it is initialised.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        started_audio_ = true;
    }
    silence_alsa_messages();
    if (mix.open_audio_device(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        close();
        return false;
    }
    open_ = true;
    mix.allocate_channels(kMixerChannels);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (mix.query_spec(&frequency, &format, &channels) != 0) {
        bytes_per_second_ = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    }
    return true;
}

void ChimePlayer::close() {
    if (open_) {
        mixer_->api().halt_channel(-1);
        for (auto& chunk : chunks_) chunk.reset();
        mixer_->api().close_audio();
        open_ = false;
    }
    if (started_audio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_audio_ = false;
    }
}

Mix_Chunk* ChimePlayer::decoded(ChimeKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (index >= chunks_.size()) return nullptr;
    if (!chunks_[index]) {
        const auto wav = chime_wav(kind);
        SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        if (source == nullptr) return nullptr;
        const MixerApi& mix = mixer_->api();
        chunks_[index] = Chunk(mix.load_wav_rw(source, 1), ChunkFree{mix.free_chunk});
        if (chunks_[index]) mix.volume_chunk(chunks_[index].get(), mixer_volume(chime_gain(kind)));
    }
    return chunks_[index].get();
}

ChimePlayer::SteadyClock::duration ChimePlayer::length(const Mix_Chunk& chunk) const {
    if (bytes_per_second_ <= 0) return SteadyClock::duration::zero();
    return std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(static_cast<double>(chunk.alen) / bytes_per_second_));
}

void ChimePlayer::play(ChimeKind kind) {
    if (!open_ && !open()) return;
    const auto now = SteadyClock::now();
    // Even a request that plays nothing keeps the output it opened only for
    // the release delay.
    release_at_ = std::max(release_at_, now + release_delay_);
    Mix_Chunk* chunk = decoded(kind);
    if (chunk == nullptr) return;
    // Channel volumes stay at full; the gain sits on the chunk, so a sound
    // starts at its own level whichever channel it lands on. All channels
    // busy: the request is dropped like any other playback failure.
    if (mixer_->api().play_channel(-1, chunk, 0) >= 0) release_at_ = std::max(release_at_, now + length(*chunk) + release_delay_);
}

std::optional<ChimePlayer::SteadyClock::duration> ChimePlayer::time_until_release() const {
    if (!open_) return std::nullopt;
    return std::max(release_at_ - SteadyClock::now(), SteadyClock::duration::zero());
}

void ChimePlayer::release_if_quiet() {
    if (!open_) return;
    const auto now = SteadyClock::now();
    if (now < release_at_) return;
    // The device may run behind the wall clock: never cut a sound short.
    if (mixer_->api().playing(-1) > 0) {
        release_at_ = now + release_delay_;
        return;
    }
    close();
}

void run_chime_player(Receiver<ChimeKind> requests, std::chrono::milliseconds release_delay) {
    ChimePlayer player(release_delay);
    while (true) {
        ChimeKind kind{};
        if (const auto wait = player.time_until_release()) {
            switch (requests.recv_for(*wait, kind)) {
                case RecvStatus::Value: player.play(kind); break;
                case RecvStatus::Timeout: player.release_if_quiet(); break;
                case RecvStatus::Closed: return;
            }
        } else {
            const auto request = requests.recv();
            if (!request) return;
            player.play(*request);
        }
    }
}

std::optional<std::string> start_chime_player(Receiver<ChimeKind> requests) {
    // std::function wants a copyable callable: share the receiver.
    auto rx = std::make_shared<Receiver<ChimeKind>>(std::move(requests));
    return start_named_thread("fernlark-chimes", [rx] { run_chime_player(std::move(*rx)); });
}

}  // namespace fernlark
