#pragma once
// The six chime sounds carried inside the program, one complete WAV file per
// ChimeKind, and the gain each is played at.
#include <cstdint>
#include <span>

#include "model/chime.hpp"

namespace fernlark {

// The embedded WAV file (RIFF header included) of `kind`.
std::span<const std::uint8_t> chime_wav(ChimeKind kind);

// Playback gain on top of the file's own level: the control blip is kept
// quiet, every other sound plays at 0.8.
double chime_gain(ChimeKind kind);

}  // namespace fernlark
