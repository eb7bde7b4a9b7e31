/*
 * Picks the data directory from the three environment values passed in, the first usable one
 * winning, and creates it on request without reporting failure.
 */
#include "store/data_dir.hpp"

#include <system_error>

namespace fernlark {

std::filesystem::path choose_data_directory(std::optional<std::string> fernlark_data_dir,
                                            std::optional<std::string> xdg_data_home, std::optional<std::string> home) {
    namespace fs = std::filesystem;
    if (fernlark_data_dir) return fs::path(*fernlark_data_dir);
    if (xdg_data_home && fs::path(*xdg_data_home).is_absolute()) return fs::path(*xdg_data_home) / "Fernlark" / "data";
    if (home && fs::path(*home).is_absolute()) return fs::path(*home) / ".local" / "share" / "Fernlark" / "data";
    return fs::path(".");
}

void create_data_directory(const std::filesystem::path& directory) {
    // Empty comes from a FERNLARK_DATA_DIR set to nothing and stands for the working directory,
    // which needs no creating.
    if (directory.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
}

}  // namespace fernlark
