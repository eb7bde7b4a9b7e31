/*
 * Opens SDL_mixer at run time and fills a table of function pointers from it, all or nothing. The
 * handle passes to the MixerLibrary object before the first look-up, so a missing entry point
 * unloads the library through the destructor.
 */
#include "sound/mixer_library.hpp"

#include <dlfcn.h>

namespace fernlark {
namespace {

// The name SDL_mixer 2 is installed under for programs that link it.
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

template <typename Fn>
bool bind(void* handle, const char* name, Fn& out) {
    // dlsym checks the name alone; the pointer's type comes from the table field, so header and
    // library must agree.
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

std::unique_ptr<MixerLibrary> MixerLibrary::load() {
    // RTLD_NOW resolves undefined functions here, so an incomplete library fails to load instead
    // of failing at a later call.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    std::unique_ptr<MixerLibrary> library(new MixerLibrary(handle));
    MixerApi& a = library->api_;
    const bool complete = bind(handle, "Mix_OpenAudioDevice", a.open_audio_device) &&
                          bind(handle, "Mix_AllocateChannels", a.allocate_channels) &&
                          bind(handle, "Mix_QuerySpec", a.query_spec) && bind(handle, "Mix_HaltChannel", a.halt_channel) &&
                          bind(handle, "Mix_CloseAudio", a.close_audio) && bind(handle, "Mix_LoadWAV_RW", a.load_wav_rw) &&
                          bind(handle, "Mix_VolumeChunk", a.volume_chunk) && bind(handle, "Mix_FreeChunk", a.free_chunk) &&
                          bind(handle, "Mix_PlayChannel", a.play_channel) &&
                          bind(handle, "Mix_Playing", a.playing);
    if (!complete) return nullptr;
    return library;
}

MixerLibrary::~MixerLibrary() { dlclose(handle_); }

}  // namespace fernlark
