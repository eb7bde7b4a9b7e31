// The command line end to end: every option with no copy running and
// against a running copy, the history export byte for byte, and the options
// that need no display never loading SDL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/cli_run.hpp"
#include "e2e/stored_timer.hpp"
#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// These options need a running copy to act on. --status and --export are not in the list because
// they can answer from the stored files alone.
const std::vector<std::string> kActionOptions = {"--toggle", "--skip", "--reset", "--show", "--quit"};

// Every file of the directory with its content.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
    // The map sorts by file name, so two snapshots compare equal whatever order the directory is
    // listed in. Content is compared, not times: a file rewritten with the same bytes counts as
    // unchanged.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        files[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return files;
}

// No display, no window manager: what a status bar or a script has.
class CommandLine : public ::testing::Test {
protected:
    // The private bus and the temporary data directory keep a test away from a copy the developer
    // may have running. Language and time zone are pinned because the expected texts and local
    // dates depend on them.
    Env env(Env extra = {}) const {
        Env e = {{"DISPLAY", std::nullopt},          {"WAYLAND_DISPLAY", std::nullopt}, {"FERNLARK_DATA_DIR", data.str()},
                 {"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"LANGUAGE", "en"},         {"TZ", "UTC"},
                 {"FERNLARK_SECONDS_PER_MINUTE", std::nullopt}};
        // Assignment, not insert: a test's value has to replace the default, as when DISPLAY is
        // given back for a running copy.
        for (auto& [k, v] : extra) e[k] = v;
        return e;
    }
    // Starts a new process on each call. One that hangs is killed after 15 seconds and leaves
    // status empty, so a comparison with 0, 1 or 2 fails instead of blocking the suite.
    CliRun cli(const std::vector<std::string>& args, Env extra = {}) const { return run_fernlark(args, env(extra)); }

    // Base members outlive those of a derived fixture, so a running copy is destroyed before its
    // bus and its data directory.
    PrivateBus bus;
    TempDir data;
};

TEST_F(CommandLine, HelpVersionAndUsage) {
    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Fernlark 2.1.0\n");

    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: fernlark ["));
    EXPECT_THAT(help.out, HasSubstr("--export"));

    // Covers unknown options, a stray file name, --export with a missing or unknown format, --json
    // without --status, and two options that exclude each other.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"-x"}, {"file.txt"}, {"--export"}, {"--export", "xml"}, {"--json"}, {"--status", "--bogus"},
             {"--toggle", "--skip"}, {"--version", "--help"}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.out, "");
        // MatchesRegex has to match the whole text, so this also proves that stderr holds one line
        // and nothing after it.
        EXPECT_THAT(run.err, MatchesRegex("Usage: fernlark \\[[^\n]*\\]\n")) << args[0];
    }
}

TEST_F(CommandLine, ActionsWithNoCopyRunningSayWhyAndFail) {
    for (const std::string& option : kActionOptions) {
        const CliRun run = cli({option});
        EXPECT_EQ(run.status, 1) << option;
        // The message names the data directory because a copy is looked up per directory, not per
        // user.
        EXPECT_EQ(run.err, "Fernlark: not running for " + data.str() + "\n") << option;
        EXPECT_EQ(run.out, "");
    }
    // No socket exists at this path, so the connection itself fails. That has to read differently
    // from a working bus on which no copy answers.
    const CliRun no_bus = cli({"--toggle"}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/fernlark-test-bus"}});
    EXPECT_EQ(no_bus.status, 1);
    EXPECT_EQ(no_bus.err, "Fernlark: cannot reach a copy for " + data.str() + ": no session bus\n");
    // Nothing was created in the directory.
    EXPECT_TRUE(snapshot(data).empty());
}

// One stored state and what --status prints for it. An empty timer_json or settings_json means
// that the file is not created; text and json are the expected output without the final newline.
struct StoredStatusCase {
    const char* name;
    const char* timer_json;
    const char* settings_json;
    const char* language;
    const char* text;
    const char* json;
};

// GoogleTest finds this by its name and then prints the case's name in a failure, not the raw
// bytes of the struct.
void PrintTo(const StoredStatusCase& c, std::ostream* out) { *out << c.name; }

class StatusFromFiles : public CommandLine, public ::testing::WithParamInterface<StoredStatusCase> {};

TEST_P(StatusFromFiles, ComputedWithoutWritingAnything) {
    const StoredStatusCase& c = GetParam();
    // Tests the first character: an empty string leaves the file missing, which is a case of its
    // own and not the same as an empty file.
    if (*c.timer_json) write_file((data / "timer.json").string(), c.timer_json);
    if (*c.settings_json) write_file((data / "settings.json").string(), c.settings_json);
    // Taken after the inputs are written, so the comparison at the end shows only what the program
    // itself changed.
    const auto before = snapshot(data);

    const CliRun text = cli({"--status"}, {{"LANGUAGE", c.language}});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, std::string(c.text) + "\n");
    EXPECT_EQ(text.err, "");
    const CliRun json = cli({"--status", "--json"}, {{"LANGUAGE", c.language}});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, std::string(c.json) + "\n");

    EXPECT_EQ(snapshot(data), before);
}

// The remaining time is given in whole seconds: 754.567 becomes 755, which is 12 minutes and 35
// seconds, hence 12:35. With no files the state is focus 1, idle, with 25 * 60 = 1500 seconds. The
// language setting wins over LANGUAGE: "dutch" gives "Inactief" although the environment says en.
// In the last case focus 3 ended long ago, so its break of 5 * 60 = 300 seconds is next, and it
// stays idle because no setting starts it by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusFromFiles,
    ::testing::Values(
        StoredStatusCase{"NoFiles", "", "", "en", "Idle",
                         R"J({"text":"Idle","phase":"focus","state":"idle","remaining_seconds":1500,"cycle":1,"end":null})J"},
        StoredStatusCase{"PausedFocus",
                         R"J({"phase":"focus","cycle_index":2,"status":{"kind":"paused","remaining_seconds":754.567}})J", "", "en",
                         "Focus Time \u00B7 12:35 (Paused)",
                         R"J({"text":"Focus Time · 12:35 (Paused)","phase":"focus","state":"paused","remaining_seconds":755,"cycle":2,"end":null})J"},
        StoredStatusCase{"PausedLongBreakInDutch",
                         R"J({"phase":"break","cycle_index":4,"status":{"kind":"paused","remaining_seconds":900}})J", "", "nl",
                         "Lange pauze \u00B7 15:00 (Gepauzeerd)",
                         R"J({"text":"Lange pauze · 15:00 (Gepauzeerd)","phase":"break","state":"paused","remaining_seconds":900,"cycle":4,"end":null})J"},
        StoredStatusCase{"IdleInDutchBySetting", "", R"J({"language":"dutch"})J", "en", "Inactief",
                         R"J({"text":"Inactief","phase":"focus","state":"idle","remaining_seconds":1500,"cycle":1,"end":null})J"},
        // Ended long ago: caught up the way the next start would, in memory only.
        StoredStatusCase{"EndedWhileClosed",
                         R"J({"phase":"focus","cycle_index":3,"status":{"kind":"running","end":"2020-01-01T10:00:00Z"}})J", "", "en",
                         "Idle",
                         R"J({"text":"Idle","phase":"break","state":"idle","remaining_seconds":300,"cycle":3,"end":null})J"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, ExportIsTheWholeHistoryByteForByte) {
    // The three entries differ on purpose: a quoted text with a comma, a time with an offset and
    // milliseconds but no intention, and an intention with a line break and an escaped letter.
    write_file((data / "sessions.json").string(), R"([
  {"completed_at": "2026-03-01T23:30:00Z", "duration_seconds": 1500, "intention": "Thesis, chapter \"2\""},
  {"completed_at": "2026-03-02T09:25:00.250+01:00", "duration_seconds": 1800},
  {"completed_at": "2026-03-02T10:00:00Z", "duration_seconds": 300, "intention": "Two\nlines \u00EB"}
])");
    const auto before = snapshot(data);
    // Amsterdam is one hour ahead of UTC on these dates, so 23:30Z on 1 March is 00:30 on 2 March
    // there, and local_date differs from the date in completed_at.
    const Env amsterdam = {{"TZ", "Europe/Amsterdam"}};

    const CliRun csv = cli({"--export", "csv"}, amsterdam);
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.err, "");
    // Rows end in CRLF, while the line break inside an intention stays a bare LF within quotes.
    // Inner quotes are doubled, and a missing intention is an empty field. Times come out in UTC:
    // 09:25:00.250+01:00 turns into 08:25:00.250Z.
    EXPECT_EQ(csv.out,
              "completed_at,local_date,duration_seconds,intention\r\n"
              "2026-03-01T23:30:00Z,2026-03-02,1500,\"Thesis, chapter \"\"2\"\"\"\r\n"
              "2026-03-02T08:25:00.250Z,2026-03-02,1800,\r\n"
              "2026-03-02T10:00:00Z,2026-03-02,300,\"Two\nlines \u00EB\"\r\n");

    // The format may also be joined with an equals sign. Here a missing intention is null, and the
    // letter stored as an escape is written as plain UTF-8.
    const CliRun json = cli({"--export=json"}, amsterdam);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out,
              "[\n"
              "  {\n"
              "    \"completed_at\": \"2026-03-01T23:30:00Z\",\n"
              "    \"local_date\": \"2026-03-02\",\n"
              "    \"duration_seconds\": 1500,\n"
              "    \"intention\": \"Thesis, chapter \\\"2\\\"\"\n"
              "  },\n"
              "  {\n"
              "    \"completed_at\": \"2026-03-02T08:25:00.250Z\",\n"
              "    \"local_date\": \"2026-03-02\",\n"
              "    \"duration_seconds\": 1800,\n"
              "    \"intention\": null\n"
              "  },\n"
              "  {\n"
              "    \"completed_at\": \"2026-03-02T10:00:00Z\",\n"
              "    \"local_date\": \"2026-03-02\",\n"
              "    \"duration_seconds\": 300,\n"
              "    \"intention\": \"Two\\nlines \u00EB\"\n"
              "  }\n"
              "]\n");

    // In UTC the first session is still on the first of March.
    EXPECT_THAT(cli({"--export", "csv"}).out, HasSubstr("2026-03-01T23:30:00Z,2026-03-01,"));
    // The export normalises times and escapes in its output only; the stored file keeps its own
    // spelling.
    EXPECT_EQ(snapshot(data), before);
}

TEST_F(CommandLine, ExportOfAMissingOrBrokenHistory) {
    // A missing history is an empty one, not an error: CSV still has its header and JSON is an
    // empty array.
    EXPECT_EQ(cli({"--export", "csv"}).out, "completed_at,local_date,duration_seconds,intention\r\n");
    EXPECT_EQ(cli({"--export", "json"}).out, "[]\n");
    EXPECT_TRUE(snapshot(data).empty());

    // Valid JSON, but the time is a number where a string is needed, so the reading of the
    // sessions fails and not the JSON syntax.
    write_file((data / "sessions.json").string(), "[{\"completed_at\": 5}]");
    const CliRun broken = cli({"--export", "json"});
    EXPECT_EQ(broken.status, 1);
    // Nothing may reach stdout on failure, or a script could take a partial export for a whole
    // one.
    EXPECT_EQ(broken.out, "");
    EXPECT_THAT(broken.err, StartsWith("Fernlark: could not read " + (data / "sessions.json").string() + ": "));
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1);
}

TEST_F(CommandLine, OptionsWithoutADisplayNeverLoadSdl) {
    write_file((data / "sessions.json").string(), R"([{"completed_at": "2026-03-01T23:30:00Z", "duration_seconds": 1500}])");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--export", "csv"}, {"--export", "json"}, {"--status"}, {"--status", "--json"}, {"--version"}, {"--toggle"}}) {
        // With LD_DEBUG=files the dynamic loader logs each library it loads to stderr, including
        // those opened later with dlopen.
        const CliRun run = cli(args, {{"LD_DEBUG", "files"}});
        // Must hold first: with an empty log the three checks below would pass without proving
        // anything.
        EXPECT_THAT(run.err, HasSubstr("libsdbus-c++")) << args[0];  // the loader's log is there
        EXPECT_THAT(run.err, Not(HasSubstr("libSDL2"))) << args[0];
        EXPECT_THAT(run.err, Not(HasSubstr("libGL"))) << args[0];
        EXPECT_THAT(run.err, Not(HasSubstr("libX11"))) << args[0];
    }
}

// Against a running copy on an Xvfb desktop.
class CommandLineWithACopy : public CommandLine {
protected:
    void SetUp() override {
        // The copy shares the bus and data directory with later cli() calls, which is how they
        // find it. Those calls still run without a display; only the copy gets one.
        Env e = env({{"DISPLAY", desktop.display()}, {"SDL_AUDIODRIVER", "dummy"}});
        copy = std::make_unique<Fernlark>(desktop, data.str(), FernlarkOptions{.env = e});
        window = copy->wait_for_window();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a window.
        ASSERT_FALSE(window.empty()) << copy->stderr_text();
    }

    std::string status() const { return cli({"--status"}).out; }

    // Declared before the copy so that it is destroyed after it: the X server has to outlive the
    // program drawing on it.
    Desktop desktop;
    std::unique_ptr<Fernlark> copy;
    std::string window;
};

// One journey in which each step starts from the state the last one left: idle, running, break,
// focus again, minimised, gone.
TEST_F(CommandLineWithACopy, EveryOptionReachesIt) {
    EXPECT_EQ(status(), "Idle\n");

    EXPECT_EQ(cli({"--toggle"}).status, 0);
    EXPECT_TRUE(eventually([&] { return stored_status(data.path()) == "running"; }));
    // A prefix test that stops after the first digit, because the clock may already have gone from
    // 25:00 to 24:59.
    EXPECT_TRUE(eventually([&] { return status().rfind("Focus Time \u00B7 2", 0) == 0; })) << status();
    const CliRun json = cli({"--status", "--json"});
    // The ranges leave room for a slow run: 24 or 25 minutes, and 1400 to 1599 seconds. The line
    // break before the closing delimiter is part of the pattern and matches the output's final
    // newline.
    EXPECT_THAT(json.out, MatchesRegex(R"(\{"text":"Focus Time · 2[45]:[0-9][0-9]","phase":"focus","state":"running",)"
                                       R"("remaining_seconds":1[45][0-9][0-9],"cycle":1,"end":"[0-9T:.Z-]+"\}
)"));

    EXPECT_EQ(cli({"--skip"}).status, 0);
    EXPECT_TRUE(eventually([&] {
        const auto state = stored_timer(data.path());
        return state && state->phase == fernlark::Phase::Break;
    }));
    // The break waits to be started, as auto-start is off. The plain text does not name the
    // waiting phase, so the JSON is checked for it.
    EXPECT_EQ(status(), "Idle\n");
    EXPECT_THAT(cli({"--status", "--json"}).out, HasSubstr(R"("phase":"break","state":"idle","remaining_seconds":300,"cycle":1)"));

    EXPECT_EQ(cli({"--reset"}).status, 0);
    EXPECT_TRUE(eventually([&] {
        const auto state = stored_timer(data.path());
        return state && state->phase == fernlark::Phase::Focus && state->cycle_index == 1;
    }));

    // The window has to be seen on screen first; otherwise the wait for it to disappear could
    // succeed before it was ever minimised.
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    desktop.tool({"xdotool", "windowminimize", window});
    ASSERT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));
    EXPECT_EQ(cli({"--show"}).status, 0);
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));

    const CliRun quit = cli({"--quit"});
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.err, "");
    // The command returning 0 does not prove that the copy has ended, so its own exit is awaited
    // as well.
    EXPECT_EQ(copy->process().wait_for(10s), 0);
    EXPECT_EQ(copy->stderr_text(), "");
    // Gone: the actions fail again.
    EXPECT_EQ(cli({"--toggle"}).status, 1);
}

TEST_F(CommandLineWithACopy, ASecondStartHandsOverWithoutLoadingSdl) {
    // DISPLAY is set here so that a missing display cannot be the reason why SDL stays unloaded.
    const CliRun second = cli({}, {{"DISPLAY", desktop.display()}, {"LD_DEBUG", "files"}});
    EXPECT_EQ(second.status, 0);
    EXPECT_THAT(second.err, HasSubstr("libsdbus-c++"));
    EXPECT_THAT(second.err, Not(HasSubstr("libSDL2")));
    EXPECT_THAT(second.err, Not(HasSubstr("libGL")));
    EXPECT_TRUE(copy->process().running());
}

}  // namespace
