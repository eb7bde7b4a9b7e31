/*
 * Looks up the embedded WAV bytes and the playback gain for a ChimeKind; the returned span points
 * at the embedded array itself, so no audio is copied.
 */
#include "sound/chime_sounds.hpp"

#include <cstddef>

// Defined in the generated chime_wavs.cpp (see module.cmake).
namespace fernlark::embedded {
// The arrays are declared without a bound, so sizeof cannot measure them here and each needs its
// own size constant.
extern const unsigned char chime_start_wav[];
extern const std::size_t chime_start_wav_size;
extern const unsigned char chime_pause_wav[];
extern const std::size_t chime_pause_wav_size;
extern const unsigned char chime_focus_done_wav[];
extern const std::size_t chime_focus_done_wav_size;
extern const unsigned char chime_break_done_wav[];
extern const std::size_t chime_break_done_wav_size;
extern const unsigned char chime_control_wav[];
extern const std::size_t chime_control_wav_size;
extern const unsigned char chime_cycle_done_wav[];
extern const std::size_t chime_cycle_done_wav_size;
}  // namespace fernlark::embedded

namespace fernlark {

std::span<const std::uint8_t> chime_wav(ChimeKind kind) {
    using namespace embedded;
    // With no default label, a compiler's switch warning can point out a ChimeKind that lacks a
    // case.
    switch (kind) {
        case ChimeKind::Start: return {chime_start_wav, chime_start_wav_size};
        case ChimeKind::Pause: return {chime_pause_wav, chime_pause_wav_size};
        case ChimeKind::FocusDone: return {chime_focus_done_wav, chime_focus_done_wav_size};
        case ChimeKind::BreakDone: return {chime_break_done_wav, chime_break_done_wav_size};
        case ChimeKind::Control: return {chime_control_wav, chime_control_wav_size};
        case ChimeKind::CycleDone: return {chime_cycle_done_wav, chime_cycle_done_wav_size};
    }
    // Reached when `kind` matches no case; the span is then empty.
    return {};
}

double chime_gain(ChimeKind kind) { return kind == ChimeKind::Control ? 0.35 : 0.8; }

}  // namespace fernlark
