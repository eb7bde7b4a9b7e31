// The store against real files in a temporary directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "store/file_store.hpp"
#include "store/formats.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;
using fltest::read_file;
using fltest::write_file;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The fixed clock given to the stores. It makes the names of kept copies predictable: 10:15:00 on
// 16 December 2026 becomes the suffix 20261216-101500.
const Instant kNow = Instant{sys_days{2026y / December / 16}} + 10h + 15min;

// Directory iteration has no defined order, so the names are sorted to allow comparison with a
// literal list.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty directory and
// an empty error text. Stores made within one test share both, which lets a second store read what
// the first one wrote.
class FileStoreTest : public ::testing::Test {
protected:
    FileStore make_store(bool writes_enabled = true) {
        return FileStore(dir.path(), errors, writes_enabled, [] { return kNow; });
    }
    std::string file(const std::string& name) { return (dir / name).string(); }

    fltest::TempDir dir;
    std::ostringstream errors;
};

TEST_F(FileStoreTest, FirstStartGivesDefaultsSilentlyAndCreatesNothing) {
    FileStore store = make_store();
    // The time scale comes from the argument, not from a file, so it must be set even when the
    // defaults are used for lack of a file.
    const TimerSettings settings = store.load_settings(1.5);
    TimerSettings expected;
    expected.seconds_per_minute = 1.5;
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(store.load_timer(), TimerState{});
    EXPECT_TRUE(store.load_sessions().empty());
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST_F(FileStoreTest, SavesExactTextsAndLeavesNoTemporaryFile) {
    FileStore store = make_store();
    TimerState state;
    state.status = Paused{754.567};
    const SessionHistory history = {{kNow, 1500, "Thesis"}};
    ASSERT_TRUE(store.save_settings(TimerSettings{}));
    ASSERT_TRUE(store.save_timer(state));
    ASSERT_TRUE(store.save_sessions(history));
    ASSERT_TRUE(store.save_sessions(history));  // replacing an existing file
    // The exact list of names also proves that no temporary file is left next to the three real
    // ones.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"sessions.json", "settings.json", "timer.json"}));
    EXPECT_EQ(read_file(file("settings.json")), settings_to_json(TimerSettings{}));
    EXPECT_EQ(read_file(file("timer.json")), timer_to_json(state));
    EXPECT_EQ(read_file(file("sessions.json")), sessions_to_json(history));
    EXPECT_EQ(errors.str(), "");

    // A new store has saved nothing itself, so these values must come from the files.
    FileStore again = make_store();
    EXPECT_EQ(again.load_timer(), state);
    EXPECT_EQ(again.load_sessions(), history);
}

TEST_F(FileStoreTest, SettingsAreLimitedAfterLoadingAndCarryTheTimeScale) {
    write_file(file("settings.json"), R"({"focus_minutes": 300, "break_minutes": 90, "weekly_goal": 0, "theme": "x"})");
    FileStore store = make_store();
    const TimerSettings settings = store.load_settings(60.0);
    // Values that parse but lie outside the limits are moved to the nearest limit without a
    // message: 300 becomes 240, 90 becomes 60 and 0 becomes 1. They do not make the file count as
    // broken.
    EXPECT_EQ(settings.focus_minutes, 240u);
    EXPECT_EQ(settings.break_minutes, 60u);
    EXPECT_EQ(settings.weekly_goal, 1u);
    EXPECT_EQ(settings.seconds_per_minute, 60.0);
    EXPECT_EQ(errors.str(), "");
    // The unknown key is gone after the next save, and nothing was kept aside.
    ASSERT_TRUE(store.save_settings(settings));
    EXPECT_THAT(read_file(file("settings.json")), Not(HasSubstr("theme")));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST_F(FileStoreTest, UnparsableFileIsReportedWithItsFullPathAndGivesDefaults) {
    write_file(file("timer.json"), "{\"phase\": \"break\",");
    write_file(file("settings.json"), R"({"language": "English", "focus_minutes": 50})");
    FileStore store = make_store();
    // The wrong language name rejects the file as a whole: focus_minutes is valid there, yet the
    // default 25 is returned instead of 50.
    EXPECT_EQ(store.load_settings(2.0).focus_minutes, 25u);
    EXPECT_EQ(store.load_timer(), TimerState{});
    const std::string expected_first = "Fernlark: could not read " + file("settings.json") + ": ";
    const std::string expected_second = "Fernlark: could not read " + file("timer.json") + ": ";
    const std::string out = errors.str();
    EXPECT_THAT(out, StartsWith(expected_first));
    EXPECT_THAT(out, HasSubstr("\n" + expected_second));
    // One line per file, so the reason inside a report must not contain a line break of its own.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(FileStoreTest, UnreadableOrNonUtf8FilesGiveDefaultsSilently) {
    write_file(file("settings.json"), "{\"user_name\": \"J\xF6rg\"}");  // Latin-1, not UTF-8
    fs::create_directory(dir / "sessions.json");                       // exists, cannot be read
    FileStore store = make_store();
    // The time scale passed in is 60.0, which is also the default, so the result can be compared
    // with a plain TimerSettings.
    EXPECT_EQ(store.load_settings(60.0), TimerSettings{});
    EXPECT_TRUE(store.load_sessions().empty());
    EXPECT_EQ(errors.str(), "");
}

TEST_F(FileStoreTest, BrokenFileIsKeptBeforeItIsFirstReplaced) {
    const std::string broken = "[{\"completed_at\": \"2026-03-02T09:25:00Z\", \"duration_seconds\": 1500},\n";
    write_file(file("sessions.json"), broken);
    FileStore store = make_store();
    // Loading comes before saving because this is where the store finds out that the file cannot
    // be parsed. The report it prints is cleared below, so that the next check sees just the
    // message about the kept copy.
    EXPECT_TRUE(store.load_sessions().empty());
    errors.str("");

    const SessionHistory history = {{kNow, 60, std::nullopt}};
    ASSERT_TRUE(store.save_sessions(history));
    const std::string kept = file("sessions.json.broken-20261216-101500");
    EXPECT_EQ(errors.str(), "Fernlark: kept unreadable " + file("sessions.json") + " as " + kept + "\n");
    // The copy must hold the original bytes, including the trailing comma and line break, so that
    // the history can still be repaired by hand.
    EXPECT_EQ(read_file(kept), broken);
    EXPECT_EQ(read_file(file("sessions.json")), sessions_to_json(history));

    // Later saves replace the file as usual and keep nothing more.
    errors.str("");
    ASSERT_TRUE(store.save_sessions(history));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"sessions.json", "sessions.json.broken-20261216-101500"}));

    // A second broken file in the same second never overwrites the first copy.
    write_file(file("sessions.json"), "not json");
    // A new store has to discover the broken text for itself. Its clock gives the same second, so
    // the plain name is taken and the copy gets the suffix -2.
    FileStore next = make_store();
    next.load_sessions();
    ASSERT_TRUE(next.save_sessions(history));
    EXPECT_EQ(read_file(kept), broken);
    EXPECT_EQ(read_file(file("sessions.json.broken-20261216-101500-2")), "not json");
}

TEST_F(FileStoreTest, NonUtf8FileIsKeptToo) {
    // The silent default for such a file must not lead to its silent loss: the save after loading
    // keeps the same four bytes under the dated name.
    write_file(file("timer.json"), "\xFF\xFE{}");
    FileStore store = make_store();
    store.load_timer();
    ASSERT_TRUE(store.save_timer(TimerState{}));
    EXPECT_EQ(read_file(file("timer.json.broken-20261216-101500")), "\xFF\xFE{}");
}

TEST_F(FileStoreTest, FailedWriteIsReportedWithTheRealFileAndRetriedNextTime) {
    const fs::path missing = dir / "not" / "yet";
    FileStore store(missing, errors, true, [] { return kNow; });
    // The store does not create a missing directory when it saves. The message has to name
    // timer.json, not the temporary file that is written first.
    EXPECT_FALSE(store.save_timer(TimerState{}));
    EXPECT_EQ(errors.str(),
              "Fernlark: could not write " + (missing / "timer.json").string() + ": No such file or directory\n");

    fs::create_directories(missing);
    errors.str("");
    // The same store object is used again, so an earlier failure must not block later saves.
    EXPECT_TRUE(store.save_timer(TimerState{}));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(read_file((missing / "timer.json").string()), timer_to_json(TimerState{}));
}

TEST_F(FileStoreTest, RefusedRenameKeepsTheOldFileAndRemovesTheTemporaryOne) {
    // A non-empty directory where the file should be: the rename is refused.
    fs::create_directories(dir / "sessions.json" / "inside");
    FileStore store = make_store();
    // There is no load beforehand, so the save gets as far as the rename instead of stopping at
    // keeping a copy of an unreadable file.
    EXPECT_FALSE(store.save_sessions({{kNow, 1, std::nullopt}}));
    const std::string out = errors.str();
    EXPECT_THAT(out, StartsWith("Fernlark: could not write " + file("sessions.json") + ": "));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_TRUE(fs::is_directory(dir / "sessions.json" / "inside"));
    // A failed save has to clean up after itself, or the temporary file would stay behind.
    EXPECT_FALSE(fs::exists(dir / "sessions.json.tmp"));
}

TEST_F(FileStoreTest, KeptCopyThatCannotBeMadeStopsTheReplacement) {
    // Unreadable and not linkable (a directory): replacing it would lose it.
    fs::create_directories(dir / "settings.json" / "inside");
    FileStore store = make_store();
    // Loading first makes the store meet the unreadable entry, so the following save must try to
    // keep it and gives up when that fails.
    store.load_settings(60.0);
    EXPECT_FALSE(store.save_settings(TimerSettings{}));
    EXPECT_THAT(errors.str(), StartsWith("Fernlark: could not write " + file("settings.json") + ": "));
    EXPECT_TRUE(fs::is_directory(dir / "settings.json" / "inside"));
}

TEST_F(FileStoreTest, DisabledWritesTouchNothingAndReportSuccess) {
    write_file(file("sessions.json"), "broken");
    FileStore store = make_store(false);
    store.load_sessions();
    // Reading still works and reports the broken text; clearing that report shows that the saves
    // themselves print nothing.
    errors.str("");
    EXPECT_TRUE(store.save_settings(TimerSettings{}));
    EXPECT_TRUE(store.save_timer(TimerState{}));
    // Success is returned although nothing is written, so callers need no special case for a store
    // with writes disabled. The broken file is neither replaced nor copied.
    EXPECT_TRUE(store.save_sessions({{kNow, 1, std::nullopt}}));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"sessions.json"});
    EXPECT_EQ(read_file(file("sessions.json")), "broken");
}

TEST_F(FileStoreTest, EmptyDirectoryMeansTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    {
        FileStore store("", errors);
        EXPECT_TRUE(store.save_timer(TimerState{}));
        EXPECT_EQ(store.load_timer(), TimerState{});
    }
    // The working directory belongs to the whole process, so it is restored before the test ends
    // and the temporary directory is removed. The checks above use EXPECT, which does not return
    // early and so cannot skip this step.
    fs::current_path(before);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"timer.json"});
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace fernlark
