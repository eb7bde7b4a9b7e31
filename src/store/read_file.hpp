#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace fernlark {

// The whole file, or nullopt with errno set when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace fernlark
