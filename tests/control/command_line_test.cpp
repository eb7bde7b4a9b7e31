/*
 * Checks the command line and the CSV export through their return values alone, with no process or
 * window. A table pairs argument vectors with the Command that parse_command_line should give, and
 * same() compares the two. The export cases pass one session through history_to_csv and compare
 * the whole text, header and line ends included. The checks are EXPECTs, so one failing row prints
 * its input and the rows after it still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/command_line.hpp"
#include "control/history_export.hpp"

using namespace fernlark;

namespace {

struct ParseCase {
    std::vector<std::string> args;
    Command expected;
};

// The index is compared first, so both variants hold the same alternative and std::get on b cannot
// throw. Alternatives without a branch here count as equal on index alone; one that gains a field
// needs its own branch, or a wrong value would pass.
bool same(const Command& a, const Command& b) {
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<SendAction>(&a)) return x->request == std::get<SendAction>(b).request;
    if (auto* x = std::get_if<PrintStatus>(&a)) return x->json == std::get<PrintStatus>(b).json;
    if (auto* x = std::get_if<ExportHistory>(&a)) return x->format == std::get<ExportHistory>(b).format;
    return true;
}

TEST(CommandLine, OneCommandAtATime) {
    const std::vector<ParseCase> cases = {
        {{}, StartWindow{}},
        {{"--help"}, ShowHelp{}},
        {{"-h"}, ShowHelp{}},
        {{"--version"}, ShowVersion{}},
        {{"--toggle"}, SendAction{AppRequest::StartPause}},
        {{"--skip"}, SendAction{AppRequest::Skip}},
        {{"--reset"}, SendAction{AppRequest::Reset}},
        {{"--show"}, SendAction{AppRequest::Show}},
        {{"--quit"}, SendAction{AppRequest::Quit}},
        {{"--status"}, PrintStatus{false}},
        {{"--status", "--json"}, PrintStatus{true}},
        {{"--json", "--status"}, PrintStatus{true}},
        {{"--export", "csv"}, ExportHistory{ExportFormat::Csv}},
        {{"--export", "json"}, ExportHistory{ExportFormat::Json}},
        {{"--export=csv"}, ExportHistory{ExportFormat::Csv}},
        // Everything else is a usage error.
        {{"--export"}, BadUsage{}},
        {{"--export", "CSV"}, BadUsage{}},
        {{"--export="}, BadUsage{}},
        {{"--json"}, BadUsage{}},
        {{"--status", "--status"}, BadUsage{}},
        {{"--toggle", "--quit"}, BadUsage{}},
        {{"--version", "extra"}, BadUsage{}},
        {{"--Toggle"}, BadUsage{}},
        {{"-"}, BadUsage{}},
        {{""}, BadUsage{}},
        {{"notes.txt"}, BadUsage{}},
        {{"--status", "--json", "--json"}, BadUsage{}},
    };
    for (const ParseCase& c : cases) {
        std::string shown;
        // Brackets keep an empty argument visible: {""} is shown as [], while no arguments at all
        // show nothing.
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_TRUE(same(parse_command_line(c.args), c.expected)) << shown;
    }
}

TEST(CommandLine, UsageIsOneLine) {
    EXPECT_EQ(usage_line().find('\n'), std::string::npos);
    // rfind from position 0 can match only at the very start, so this is a prefix test: the help
    // text opens with the usage line and a newline.
    EXPECT_EQ(help_text().rfind(usage_line() + "\n", 0), 0u);
}

TEST(HistoryExport, CsvQuotesOnlyWhatMustBeQuoted) {
    const ToLocal utc = fixed_offset(std::chrono::seconds(0));
    // Midnight UTC, so that an offset of minus five hours gives 19:00 on 1 March and moves the
    // local date while completed_at stays the same.
    const Instant at = Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}.time_since_epoch()};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text", "plain text"},
        {" spaced ", " spaced "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"=1+1", "=1+1"},
        {"\u00EBn \u00B7", "\u00EBn \u00B7"},
    };
    for (const auto& [intention, field] : cases) {
        const std::string csv = history_to_csv({{at, 60, intention}}, utc);
        EXPECT_EQ(csv, "completed_at,local_date,duration_seconds,intention\r\n2026-03-02T00:00:00Z,2026-03-02,60," + field + "\r\n")
            << intention;
    }
    // The local date follows the zone, a day earlier west of UTC.
    EXPECT_EQ(history_to_csv({{at, 1, std::nullopt}}, fixed_offset(std::chrono::hours(-5))),
              "completed_at,local_date,duration_seconds,intention\r\n2026-03-02T00:00:00Z,2026-03-01,1,\r\n");
}

}  // namespace
