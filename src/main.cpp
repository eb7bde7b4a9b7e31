/*
 * Passes the arguments on and exits with the status returned.
 */
#include "control/front.hpp"

int main(int argc, char** argv) { return fernlark::run_command_line(argc, argv); }
