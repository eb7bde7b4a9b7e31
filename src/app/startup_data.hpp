#pragma once
// What start-up reads from the data directory (or makes up in sample mode).
// It needs no window, so the process entry loads it while the window opens.
#include <filesystem>
#include <memory>

#include "app/startup_config.hpp"
#include "common/instant.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"
#include "stats/snapshot.hpp"
#include "store/file_store.hpp"

namespace fernlark {

struct StartupData {
    std::filesystem::path data_directory;
    std::unique_ptr<FileStore> store;
    TimerSettings settings;
    TimerState state;
    SessionHistory sessions;
    StatsSnapshot snapshot;  // of `sessions`, at the local time of loading
};

// Chooses and creates the data directory, then loads the settings, the timer
// state and the sessions in that order; in sample mode the sample history and
// timer replace the loaded ones and nothing will ever be written.
StartupData load_startup_data(const StartupConfig& config, const Clock& clock);

}  // namespace fernlark
