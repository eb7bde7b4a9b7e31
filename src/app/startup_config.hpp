#pragma once
#include <optional>
#include <string>

#include "ui/tab.hpp"

namespace fernlark {

// What start-up takes from the environment (read by the process entry).
struct StartupConfig {
    std::optional<std::string> data_dir;       // FERNLARK_DATA_DIR
    std::optional<std::string> xdg_data_home;  // XDG_DATA_HOME
    std::optional<std::string> home;           // HOME
    double seconds_per_minute = 60.0;          // FERNLARK_SECONDS_PER_MINUTE
    std::string preferred_language;            // first preferred UI language
    std::optional<bool> theme_dark;            // FERNLARK_THEME: dark/light, else follow the system
    Tab start_tab = Tab::Timer;                // FERNLARK_TAB
    bool demo = false;                         // FERNLARK_DEMO present
    std::optional<std::string> screenshot;     // FERNLARK_SCREENSHOT
    bool use_session_bus = true;               // tray and colour scheme; tests run without them
};

}  // namespace fernlark
