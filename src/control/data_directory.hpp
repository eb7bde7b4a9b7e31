#pragma once
// The data directory as the environment chooses it, and the bus names of the
// copy that runs on it.
#include <filesystem>
#include <string>
#include <vector>

namespace fernlark {

struct DataDirectory {
    std::filesystem::path path;
    bool is_default = false;  // the directory a start without FERNLARK_DATA_DIR uses
};

// From FERNLARK_DATA_DIR, XDG_DATA_HOME and HOME, as the window does.
DataDirectory data_directory_from_environment();

// The names the copy on `directory` owns: its directory name, and the plain
// application ID when it is the default directory.
std::vector<std::string> bus_names_for(const DataDirectory& directory);

}  // namespace fernlark
