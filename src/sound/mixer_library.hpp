#pragma once
// SDL_mixer, loaded when the first chime is asked for rather than when the
// program starts: the library and the codecs it depends on are some forty
// shared objects that would otherwise be mapped and relocated before the
// window can open, for a sound that may never play in a session.
#include <SDL_mixer.h>

#include <memory>

namespace fernlark {

// The entry points the chime player uses. Plain function pointers, valid
// while the MixerLibrary that filled them lives.
struct MixerApi {
    decltype(&Mix_OpenAudioDevice) open_audio_device = nullptr;
    decltype(&Mix_AllocateChannels) allocate_channels = nullptr;
    decltype(&Mix_QuerySpec) query_spec = nullptr;
    decltype(&Mix_HaltChannel) halt_channel = nullptr;
    decltype(&Mix_CloseAudio) close_audio = nullptr;
    decltype(&Mix_LoadWAV_RW) load_wav_rw = nullptr;
    decltype(&Mix_VolumeChunk) volume_chunk = nullptr;
    decltype(&Mix_FreeChunk) free_chunk = nullptr;
    decltype(&Mix_PlayChannel) play_channel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
};

// Owns the loaded library; the library stays loaded until this is gone.
class MixerLibrary {
public:
    // nullptr when the library or one of its entry points is missing.
    static std::unique_ptr<MixerLibrary> load();
    ~MixerLibrary();
    MixerLibrary(const MixerLibrary&) = delete;
    MixerLibrary& operator=(const MixerLibrary&) = delete;

    const MixerApi& api() const { return api_; }

private:
    explicit MixerLibrary(void* handle) : handle_(handle) {}

    void* handle_;
    MixerApi api_;
};

}  // namespace fernlark
