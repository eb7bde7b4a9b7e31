/*
 * Picks the data directory from three environment variables, notes whether it is the default one,
 * and derives from that note the bus names a copy owns.
 */
#include "control/data_directory.hpp"

#include "platform/app_bus.hpp"
#include "platform/environment.hpp"
#include "store/data_dir.hpp"

namespace fernlark {

DataDirectory data_directory_from_environment() {
    const auto chosen = env_text("FERNLARK_DATA_DIR");
    const auto xdg = env_text("XDG_DATA_HOME");
    const auto home = env_text("HOME");
    DataDirectory dir;
    dir.path = choose_data_directory(chosen, xdg, home);
    if (!chosen) {
        dir.is_default = true;
    } else {
        // FERNLARK_DATA_DIR may name the default directory too.
        std::error_code ec1, ec2;
        // Canonical paths make two spellings of one directory equal, even if its last parts do not
        // exist yet. An error on either side leaves is_default false.
        const auto a = std::filesystem::weakly_canonical(dir.path.empty() ? "." : dir.path, ec1);
        const auto b = std::filesystem::weakly_canonical(choose_data_directory(std::nullopt, xdg, home), ec2);
        dir.is_default = !ec1 && !ec2 && a == b;
    }
    return dir;
}

std::vector<std::string> bus_names_for(const DataDirectory& directory) {
    std::vector<std::string> names{directory_bus_name(directory.path)};
    // The plain ID comes second and only for the default directory, so copies on other directories
    // do not compete for it.
    if (directory.is_default) names.emplace_back(kApplicationId);
    return names;
}

}  // namespace fernlark
