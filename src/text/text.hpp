#pragma once
// A user-visible text in both languages, chosen when it is drawn.
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/settings.hpp"

namespace fernlark {

struct Text {
    const char* en;
    const char* nl;
    // `language` is a resolved language: anything but Dutch reads English.
    const char* operator()(Language language) const { return language == Language::Dutch ? nl : en; }
};

// Replaces each "{}" of `pattern` by the next argument, in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace fernlark
