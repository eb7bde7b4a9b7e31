#pragma once
#include <cstdint>

namespace fernlark {

// The sound an action or a phase end calls for.
enum class ChimeKind : std::uint8_t {
    Start = 0,      // a phase started or resumed, or extra focus asked for
    Pause = 1,
    FocusDone = 2,  // focus ended, a short break follows
    BreakDone = 3,
    Control = 4,    // skip, reset, undo
    CycleDone = 5,  // focus ended, the long break follows
};

inline constexpr int kChimeKindCount = 6;

}  // namespace fernlark
