#pragma once
// Runs the fernlark program to its end with a command line, as a user or a
// status bar would, and keeps what it printed.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fltest {

struct CliRun {
    std::optional<int> status;  // nullopt: still running at the deadline (then killed)
    std::string out;
    std::string err;
};

inline CliRun run_fernlark(const std::vector<std::string>& args, std::map<std::string, std::optional<std::string>> env,
                           std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    TempDir logs;
    std::vector<std::string> argv{FERNLARK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    CliRun run;
    {
        Process p({.argv = argv, .env = env, .stdout_path = (logs / "out").string(), .stderr_path = (logs / "err").string()});
        run.status = p.wait_for(timeout);
    }
    run.out = read_file((logs / "out").string());
    run.err = read_file((logs / "err").string());
    return run;
}

}  // namespace fltest
