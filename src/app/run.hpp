#pragma once
#include <string>
#include <vector>

namespace fernlark {

// The process entry: opens the window, runs the frame loop until the window
// closes, and returns the exit status (1 when the window cannot be opened).
// `bus_names` are owned on the session bus for control (none: no control);
// `data_directory` is what the bus reports as this copy's directory.
int run_fernlark(const std::vector<std::string>& bus_names = {}, const std::string& data_directory = {});

}  // namespace fernlark
