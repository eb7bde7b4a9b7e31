#pragma once

namespace fernlark {

// The `fernlark` program: the command line, and the start of the window (or
// the hand-over to the copy that runs already). Returns the exit status; a
// window start that succeeds never returns (the window program replaces
// this process).
int run_command_line(int argc, char** argv);

}  // namespace fernlark
