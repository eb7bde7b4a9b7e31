#pragma once

namespace fernlark {

// The process entry: opens the window, runs the frame loop until the window
// closes, and returns the exit status (1 when the window cannot be opened).
int run_fernlark();

}  // namespace fernlark
