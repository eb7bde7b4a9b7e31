#pragma once
// Replacing a file whole, so that a crash or a full disk at any moment leaves
// either the old or the new content under the file's name; and setting a file
// aside without ever overwriting an earlier one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fernlark {

// "sessions.json" → "sessions.json.tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& file);

// Writes `text` to the temporary path, flushes it to the disk, renames it over
// `file` and flushes the directory, so the rename itself survives a power
// loss. Returns the system's error text on failure; the temporary file is then
// removed and `file` keeps its previous content.
std::optional<std::string> replace_file_durably(const std::filesystem::path& file, std::string_view text);

struct KeptFile {
    enum class Outcome { Kept, NothingToKeep, Failed };
    Outcome outcome;
    std::filesystem::path kept_as;  // when Kept
    std::string error;              // when Failed: the system's error text
};

// Gives the content of `file` a second name beside it, "<name>.broken-<stamp>",
// or with "-2", "-3", … appended when that name is taken. A hard link keeps the
// very bytes; where links are refused the bytes are copied. Never replaces an
// existing file.
KeptFile keep_file_aside(const std::filesystem::path& file, std::string_view stamp);

}  // namespace fernlark
