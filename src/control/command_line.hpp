#pragma once
// The command line: one command at a time. Without options the window opens.
#include <string>
#include <variant>
#include <vector>

#include "platform/app_bus.hpp"

namespace fernlark {

struct StartWindow {};
struct ShowHelp {};
struct ShowVersion {};
// Sent to the copy that runs on the data directory.
struct SendAction {
    AppRequest request;
};
struct PrintStatus {
    bool json = false;
};
enum class ExportFormat { Csv, Json };
struct ExportHistory {
    ExportFormat format;
};
// Anything else: the usage line on stderr, status 2.
struct BadUsage {};

using Command = std::variant<StartWindow, ShowHelp, ShowVersion, SendAction, PrintStatus, ExportHistory, BadUsage>;

// The arguments after the program name.
Command parse_command_line(const std::vector<std::string>& args);

// "Usage: fernlark [...]", one line.
std::string usage_line();
// What --help prints.
std::string help_text();

}  // namespace fernlark
