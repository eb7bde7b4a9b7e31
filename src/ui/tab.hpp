#pragma once
// The three pages behind the tab bar.
#include <optional>
#include <string_view>

#include "model/settings.hpp"

namespace fernlark {

enum class Tab { Timer = 0, Statistics = 1, Settings = 2 };

// The start page from FERNLARK_TAB: exactly "stats" or "settings", else none.
std::optional<Tab> tab_from_env(std::optional<std::string_view> value);

// The tab's label in the resolved language.
const char* tab_label(Tab tab, Language language);

}  // namespace fernlark
