#pragma once
// The three files of the data directory: read once at start-up, rewritten
// whole whenever their content changes. Failures never stop the program: they
// are one line on the error stream, and reading falls back to the defaults.
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "common/instant.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

inline constexpr std::string_view kSettingsFileName = "settings.json";
inline constexpr std::string_view kTimerFileName = "timer.json";
inline constexpr std::string_view kSessionsFileName = "sessions.json";

class FileStore {
public:
    // `errors` receives the one-line messages. With writes disabled every save
    // does nothing and reports success (sample data must never reach the
    // user's files). `clock` only names copies of unreadable files.
    FileStore(std::filesystem::path directory, std::ostream& errors, bool writes_enabled = true,
              Clock clock = system_now);

    // Missing, unreadable or non-UTF-8 files give the defaults silently; a file
    // that does not parse is reported and gives the defaults. The settings are
    // limited and carry the given time scale.
    TimerSettings load_settings(double seconds_per_minute);
    TimerState load_timer();
    SessionHistory load_sessions();

    // True when the file now holds the value (or writes are disabled). A file
    // whose content could not be used when it was loaded is first kept beside
    // it under a new name, so nothing in it is lost by the replacement.
    bool save_settings(const TimerSettings& settings);
    bool save_timer(const TimerState& state);
    bool save_sessions(const SessionHistory& history);

    const std::filesystem::path& directory() const { return directory_; }
    bool writes_enabled() const { return writes_enabled_; }
    std::filesystem::path path_of(std::string_view file_name) const { return directory_ / file_name; }

private:
    enum FileIndex { kSettings, kTimer, kSessions, kFileCount };

    // The file's text when it could be read as UTF-8; otherwise nullopt, and a
    // file that exists but was unusable is marked to be kept before replacing.
    std::optional<std::string> read(FileIndex file);
    void report_unparsable(FileIndex file, const std::string& reason);
    bool save(FileIndex file, const std::string& text);
    std::filesystem::path file_path(FileIndex file) const;

    std::filesystem::path directory_;
    std::ostream& errors_;
    bool writes_enabled_;
    Clock clock_;
    bool keep_before_replacing_[kFileCount] = {false, false, false};
};

}  // namespace fernlark
