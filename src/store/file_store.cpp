/*
 * Loads the settings, timer and session history from disk and writes them back, one file each. A
 * load goes through read and then the parser, and a file found present but unusable at either step
 * is marked in keep_before_replacing_. save consults that mark and sets the old file aside before
 * replace_file_durably overwrites it. Loading must therefore come before saving: without a load
 * the mark is still false, and an unusable file would be replaced with no copy kept.
 */
#include "store/file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/unicode.hpp"
#include "store/durable_file.hpp"
#include "store/formats.hpp"
#include "store/read_file.hpp"

namespace fernlark {
namespace {

// Indexed by FileIndex, so the order must stay settings, timer, sessions.
constexpr std::string_view kFileNames[] = {kSettingsFileName, kTimerFileName, kSessionsFileName};

// UTC, for the names of kept files: 20261216-101500.
std::string file_stamp(Instant now) {
    using namespace std::chrono;
    const sys_days day = floor<days>(now);
    const year_month_day ymd{day};
    // floor picks the day at or before `now`, so the time runs from 00:00:00 to 23:59:59 even for
    // instants before 1970.
    const hh_mm_ss<seconds> time{floor<seconds>(now - day)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u-%02ld%02ld%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return buf;
}

}  // namespace

FileStore::FileStore(std::filesystem::path directory, std::ostream& errors, bool writes_enabled, Clock clock)
    : directory_(std::move(directory)), errors_(errors), writes_enabled_(writes_enabled), clock_(std::move(clock)) {}

std::filesystem::path FileStore::file_path(FileIndex file) const { return directory_ / kFileNames[file]; }

std::optional<std::string> FileStore::read(FileIndex file) {
    // Each load starts afresh, so a mark from an earlier load does not outlive a good one.
    keep_before_replacing_[file] = false;
    std::optional<std::string> text = read_whole_file(file_path(file));
    // ENOENT and ENOTDIR mean that no file is at this path, so there is nothing to keep; EACCES,
    // for one, sets the mark.
    if (!text) {
        // A file that is there but cannot be read is still somebody's data.
        if (errno != ENOENT && errno != ENOTDIR) keep_before_replacing_[file] = true;
        return std::nullopt;
    }
    if (!is_valid_utf8(*text)) {
        keep_before_replacing_[file] = true;
        return std::nullopt;
    }
    return text;
}

void FileStore::report_unparsable(FileIndex file, const std::string& reason) {
    keep_before_replacing_[file] = true;
    errors_ << "Fernlark: could not read " << file_path(file).string() << ": " << reason << '\n' << std::flush;
}

TimerSettings FileStore::load_settings(double seconds_per_minute) {
    TimerSettings settings;
    if (const auto text = read(kSettings)) {
        auto parsed = parse_settings(*text);
        if (parsed) settings = std::move(parsed).value();
        else report_unparsable(kSettings, parsed.error());
    }
    // Defaults pass through here too. The scale is set afterwards because parse_settings leaves it
    // at its default.
    settings = limit_settings(std::move(settings));
    settings.seconds_per_minute = seconds_per_minute;
    return settings;
}

TimerState FileStore::load_timer() {
    if (const auto text = read(kTimer)) {
        auto parsed = parse_timer(*text);
        if (parsed) return std::move(parsed).value();
        report_unparsable(kTimer, parsed.error());
    }
    return TimerState{};
}

SessionHistory FileStore::load_sessions() {
    if (const auto text = read(kSessions)) {
        auto parsed = parse_sessions(*text);
        if (parsed) return std::move(parsed).value();
        report_unparsable(kSessions, parsed.error());
    }
    return {};
}

bool FileStore::save_settings(const TimerSettings& settings) { return save(kSettings, settings_to_json(settings)); }
bool FileStore::save_timer(const TimerState& state) { return save(kTimer, timer_to_json(state)); }
bool FileStore::save_sessions(const SessionHistory& history) { return save(kSessions, sessions_to_json(history)); }

bool FileStore::save(FileIndex file, const std::string& text) {
    // Returns before the keeping step as well, so no copy is made and the mark stays.
    if (!writes_enabled_) return true;
    const std::filesystem::path path = file_path(file);
    if (keep_before_replacing_[file]) {
        const KeptFile kept = keep_file_aside(path, file_stamp(clock_()));
        switch (kept.outcome) {
            case KeptFile::Outcome::Kept:
                errors_ << "Fernlark: kept unreadable " << path.string() << " as " << kept.kept_as.string() << '\n'
                        << std::flush;
                break;
            // The file has gone since it was loaded, so the write can go ahead.
            case KeptFile::Outcome::NothingToKeep: break;
            case KeptFile::Outcome::Failed:
                // Replacing the file now would lose what is in it; try again next time.
                errors_ << "Fernlark: could not write " << path.string() << ": " << kept.error << '\n' << std::flush;
                return false;
        }
        // Cleared before the replacement is tried: if that fails, the old content already has its
        // second name and the next save makes no further copy.
        keep_before_replacing_[file] = false;
    }
    if (const auto error = replace_file_durably(path, text)) {
        errors_ << "Fernlark: could not write " << path.string() << ": " << *error << '\n' << std::flush;
        return false;
    }
    return true;
}

}  // namespace fernlark
