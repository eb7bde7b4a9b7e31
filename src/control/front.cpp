/*
 * Runs the parsed command and turns its outcome into the exit status: 0 when it worked, 1 when it
 * failed, 2 for bad usage. Results go to standard output and messages to standard error, so a pipe
 * receives data alone. Commands that need the data directory work it out afresh from the
 * environment, then use the bus, the stored files or the instance lock.
 */
#include "control/front.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "control/bus_client.hpp"
#include "control/command_line.hpp"
#include "control/data_directory.hpp"
#include "control/history_export.hpp"
#include "control/timer_report.hpp"
#include "control/window_start.hpp"
#include "model/settings.hpp"
#include "platform/environment.hpp"
#include "stats/local_time.hpp"
#include "store/data_dir.hpp"
#include "text/texts.hpp"

namespace fernlark {
namespace {

// Writes all of `text` to standard output; false when it could not.
bool print(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return false;
    // fwrite may only have filled the buffer; flushing here lets a full disk or a broken output
    // show up in the exit status.
    return std::fflush(stdout) == 0;
}

int start_window() {
    // Declared outside the block so that a lock taken inside it is still held when
    // exec_window_program hands it over. With FERNLARK_DEMO set, even to an empty value, it stays
    // unheld.
    InstanceLock lock;
    if (std::getenv("FERNLARK_DEMO") == nullptr) {
        const DataDirectory directory = data_directory_from_environment();
        // The lock lives on the directory itself: it must exist first.
        create_data_directory(directory.path);
        // A status means another copy holds the lock, so this process ends without looking for the
        // window program.
        if (auto status = claim_or_hand_over(directory, lock)) return *status;
    }
    const auto program = find_window_program();
    if (!program) {
        std::cerr << "Fernlark: could not find the window program fernlark-gui\n";
        return 1;
    }
    const std::string error = exec_window_program(*program, lock);
    std::cerr << "Fernlark: could not start " << program->string() << ": " << error << '\n';
    return 1;
}

int send_action(AppRequest request) {
    const DataDirectory directory = data_directory_from_environment();
    std::string error;
    auto client = BusClient::connect(error);
    if (!client) {
        std::cerr << "Fernlark: cannot reach a copy for " << directory.path.string() << ": no session bus\n";
        return 1;
    }
    // The directory's own name is used because bus_names_for lists it for every directory, while
    // the plain application ID belongs to the default one alone.
    const std::string name = directory_bus_name(directory.path);
    // Asking for the owner first keeps "not running" apart from a running copy that refuses the
    // action.
    if (!client->has_owner(name)) {
        std::cerr << "Fernlark: not running for " << directory.path.string() << '\n';
        return 1;
    }
    if (auto failed = client->activate_action(name, request)) {
        std::cerr << "Fernlark: the running copy did not take --" << action_name(request) << ": " << *failed << '\n';
        return 1;
    }
    return 0;
}

int print_status(bool json) {
    const DataDirectory directory = data_directory_from_environment();
    const std::string preferred = first_preferred_language();
    std::optional<TimerReport> report;
    std::string ignored;
    if (auto client = BusClient::connect(ignored)) {
        const std::string name = directory_bus_name(directory.path);
        if (client->has_owner(name)) {
            report = client->read_report(name);
            // The language matters only for the idle text; in the other states status_text uses
            // the status line as the copy sent it.
            if (report && report->state == "idle") report->language = language_from_files(directory.path, preferred);
        }
    }
    // Reached without a session bus, without a running copy, or when its report could not be read.
    // The files then supply the answer, so these cases alone do not make the command fail.
    if (!report) {
        report = report_from_files(directory.path, system_now(), parse_time_scale(env_text("FERNLARK_SECONDS_PER_MINUTE")),
                                   preferred, std::cerr);
    }
    return print((json ? status_json(*report) : status_text(*report)) + "\n") ? 0 : 1;
}

int export_history(ExportFormat format) {
    const DataDirectory directory = data_directory_from_environment();
    std::string error;
    // A missing file counts as an empty history: CSV then prints just its header row, and the exit
    // status is 0.
    const auto history = read_history(directory.path, error);
    if (!history) {
        std::cerr << "Fernlark: " << error << '\n';
        return 1;
    }
    SystemLocalZone zone;
    // Holds `zone` by reference, so it must not outlive this function; both exporters finish with
    // it before they return.
    const ToLocal to_local = [&zone](Instant instant) { return zone(instant); };
    const std::string text = format == ExportFormat::Csv ? history_to_csv(*history, to_local) : history_to_json(*history, to_local);
    if (!print(text)) {
        std::cerr << "Fernlark: could not write the export to standard output\n";
        return 1;
    }
    return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    // With argc 0 there is no program name to step over; starting at argv + 1 would put the
    // beginning of the range past its end.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Command command = parse_command_line(args);
    if (std::holds_alternative<StartWindow>(command)) return start_window();
    if (std::holds_alternative<ShowHelp>(command)) return print(help_text()) ? 0 : 1;
    if (std::holds_alternative<ShowVersion>(command)) return print(std::string(texts::kVersionLine) + "\n") ? 0 : 1;
    if (auto* action = std::get_if<SendAction>(&command)) return send_action(action->request);
    if (auto* status = std::get_if<PrintStatus>(&command)) return print_status(status->json);
    if (auto* exported = std::get_if<ExportHistory>(&command)) return export_history(exported->format);
    // BadUsage is the one alternative left. A new alternative of Command needs its own branch
    // above, or it would end here.
    std::cerr << usage_line() << '\n';
    return 2;
}

}  // namespace fernlark
