#pragma once
// Where the three files live.
#include <filesystem>
#include <optional>
#include <string>

namespace fernlark {

// From the values of FERNLARK_DATA_DIR, XDG_DATA_HOME and HOME (nullopt when
// unset): FERNLARK_DATA_DIR verbatim when set, even when empty (the files are
// then opened relative to the working directory); else $XDG_DATA_HOME/Fernlark/data
// when XDG_DATA_HOME is an absolute path (the XDG rule: relative values are
// ignored); else $HOME/.local/share/Fernlark/data when HOME is absolute; else ".".
std::filesystem::path choose_data_directory(std::optional<std::string> fernlark_data_dir,
                                            std::optional<std::string> xdg_data_home, std::optional<std::string> home);

// Creates the directory with its missing parents. Failures are ignored: they
// show up later as defaults on reading and messages on writing.
void create_data_directory(const std::filesystem::path& directory);

}  // namespace fernlark
