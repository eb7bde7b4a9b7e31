/*
 * Gathers in one pass what the application needs before its first frame: directory, store, stored
 * values, then the statistics derived from them. An exception from a step leaves the function, and
 * run_fernlark picks it up from the future that runs this job.
 */
#include "app/startup_data.hpp"

#include <iostream>

#include "app/demo_data.hpp"
#include "stats/local_time.hpp"
#include "store/data_dir.hpp"

namespace fernlark {

StartupData load_startup_data(const StartupConfig& config, const Clock& clock) {
    StartupData data;
    data.data_directory = choose_data_directory(config.data_dir, config.xdg_data_home, config.home);
    create_data_directory(data.data_directory);
    // Sample mode never writes into the data directory: its history is not the user's.
    data.store = std::make_unique<FileStore>(data.data_directory, std::cerr, /*writes_enabled=*/!config.demo);
    data.settings = data.store->load_settings(config.seconds_per_minute);
    data.state = data.store->load_timer();
    data.sessions = data.store->load_sessions();
    if (config.demo) {
        SampleData sample = make_sample_data(clock(), SystemLocalZone{}, [](std::chrono::year_month_day d, std::chrono::nanoseconds t) {
            return from_local(d, t);
        });
        // The loaded settings stay in force in sample mode; only history and timer state are
        // swapped.
        data.sessions = std::move(sample.sessions);
        data.state = std::move(sample.state);
    }
    // Must follow the swap above, or the statistics would describe the stored history instead of
    // the sample one.
    data.snapshot = build_snapshot(data.sessions, local_now(clock()));
    return data;
}

}  // namespace fernlark
