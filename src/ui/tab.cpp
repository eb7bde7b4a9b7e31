/*
 * Maps a start-page value to a tab, and a tab to its label in the given language.
 */
#include "ui/tab.hpp"

#include "text/texts.hpp"

namespace fernlark {

std::optional<Tab> tab_from_env(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    if (*value == "stats") return Tab::Statistics;
    if (*value == "settings") return Tab::Settings;
    // Unknown values, "timer" included, give no choice, which leaves the default to the caller.
    return std::nullopt;
}

const char* tab_label(Tab tab, Language language) {
    switch (tab) {
        case Tab::Timer: return texts::kTabTimer(language);
        case Tab::Statistics: return texts::kTabStatistics(language);
        case Tab::Settings: return texts::kTabSettings(language);
    }
    // Reached only by a value outside the enumeration, which then reads as the timer.
    return texts::kTabTimer(language);
}

}  // namespace fernlark
