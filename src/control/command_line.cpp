/*
 * Maps the arguments to one value of the Command variant and builds the usage and help texts. The
 * parse branches on the number of arguments, then compares whole strings, with two small helpers
 * that answer nullopt for a word they do not know. It prints nothing and reads nothing but its
 * vector; whatever matches no branch comes back as BadUsage, so the caller alone decides on output
 * and exit status.
 */
#include "control/command_line.hpp"

#include <optional>

namespace fernlark {
namespace {

// nullopt means "not one of these" rather than an error, so the caller can go on to try the other
// single options.
std::optional<AppRequest> action_option(const std::string& arg) {
    if (arg == "--toggle") return AppRequest::StartPause;
    if (arg == "--skip") return AppRequest::Skip;
    if (arg == "--reset") return AppRequest::Reset;
    if (arg == "--show") return AppRequest::Show;
    if (arg == "--quit") return AppRequest::Quit;
    return std::nullopt;
}

// The match is exact and case-sensitive: "csv" gives Csv, while "CSV" gives nullopt and ends as
// BadUsage.
std::optional<ExportFormat> export_format(const std::string& text) {
    if (text == "csv") return ExportFormat::Csv;
    if (text == "json") return ExportFormat::Json;
    return std::nullopt;
}

}  // namespace

Command parse_command_line(const std::vector<std::string>& args) {
    if (args.empty()) return StartWindow{};
    const std::string& first = args[0];
    const std::size_t count = args.size();
    // The count is checked before the words, so an option with a surplus argument, such as
    // "--toggle --skip", is refused instead of running the first one.
    if (count == 1) {
        if (first == "--help" || first == "-h") return ShowHelp{};
        if (first == "--version") return ShowVersion{};
        if (auto request = action_option(first)) return SendAction{*request};
        if (first == "--status") return PrintStatus{false};
        // The prefix has nine characters, so substr(9) is the format: "--export=csv" yields "csv".
        // A bare "--export=" yields an empty string, which matches no format and falls through to
        // BadUsage.
        if (first.rfind("--export=", 0) == 0) {
            if (auto format = export_format(first.substr(9))) return ExportHistory{*format};
        }
        return BadUsage{};
    }
    if (count == 2) {
        // Both orders are accepted here; "--json" without "--status" is still BadUsage.
        if ((first == "--status" && args[1] == "--json") || (first == "--json" && args[1] == "--status")) return PrintStatus{true};
        if (first == "--export") {
            if (auto format = export_format(args[1])) return ExportHistory{*format};
        }
    }
    return BadUsage{};
}

// Has no line end of its own: help_text and the BadUsage path each add theirs.
std::string usage_line() {
    return "Usage: fernlark [--help | --version | --toggle | --skip | --reset | --show | --quit | --status [--json] | "
           "--export csv|json]";
}

std::string help_text() {
    return usage_line() +
           "\n"
           "\n"
           "Without options, opens the timer window, or brings the window of the copy\n"
           "that already runs on the same data directory to the front.\n"
           "\n"
           "  --toggle          start, pause or resume the timer of the running copy\n"
           "  --skip            end the current phase early (no session is recorded)\n"
           "  --reset           back to the first focus session of the cycle\n"
           "  --show            bring the running copy's window to the front\n"
           "  --quit            quit the running copy\n"
           "  --status          print the timer's state in one line, such as\n"
           "                    \"Focus Time \u00B7 12:34\" or \"Idle\"\n"
           "  --status --json   the same as one JSON object (phase, state,\n"
           "                    remaining_seconds, cycle, end) for status bars\n"
           "  --export csv      print the whole session history as CSV\n"
           "  --export json     print the whole session history as JSON\n"
           "  --version         print the version\n"
           "  --help            print this help\n"
           "\n"
           "The commands that talk to the running copy exit with status 1 when none\n"
           "runs on the data directory; --status then reads the stored files.\n"
           "The data directory is $FERNLARK_DATA_DIR, else $XDG_DATA_HOME/Fernlark/data,\n"
           "else ~/.local/share/Fernlark/data.\n";
}

}  // namespace fernlark
