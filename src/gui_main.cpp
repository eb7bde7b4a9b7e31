// The window program, started by `fernlark` in its place (same process, the
// data directory's lock handed over on the command line).
#include <string>
#include <vector>

#include "app/run.hpp"
#include "control/window_start.hpp"

int main(int argc, char** argv) {
    using namespace fernlark;
    WindowClaim claim = claim_for_window_program(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (claim.exit_status) return *claim.exit_status;
    // The lock is held until the process ends, after the last write.
    return run_fernlark(claim.bus_names, claim.data_directory);
}
