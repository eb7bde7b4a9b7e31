#include "platform/resident_pages.hpp"

#include <sys/mman.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

namespace fernlark {
namespace {

std::string_view next_field(std::string_view& line) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const auto end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

template <typename T>
bool parse_number(std::string_view text, T& out, int base) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "7f12a000-7f12c000 r-xp 00000000 08:01 1234   /usr/lib/libfoo.so"
bool parse_header(std::string_view line, Mapping& out) {
    const std::string_view range = next_field(line);
    const auto dash = range.find('-');
    if (dash == std::string_view::npos) return false;
    if (!parse_number(range.substr(0, dash), out.start, 16) || !parse_number(range.substr(dash + 1), out.end, 16)) {
        return false;
    }
    out.perms = next_field(line);
    next_field(line);  // offset
    next_field(line);  // device
    if (out.perms.size() != 4 || !parse_number(next_field(line), out.inode, 10)) return false;
    const auto path_start = line.find_first_not_of(' ');
    out.path = path_start == std::string_view::npos ? std::string_view{} : line.substr(path_start);
    out.anonymous_kb.reset();
    out.swap_kb.reset();
    return true;
}

}  // namespace

bool can_release(const Mapping& m) {
    if (m.inode == 0 || m.path.empty() || m.path.front() != '/') return false;
    if (m.path.starts_with("/dev/") || m.path.ends_with(" (deleted)")) return false;
    // Read-only and private: nobody can have written to these pages, and
    // with no page of its own none was copied on write (relocated data is).
    return m.perms[1] == '-' && m.perms[3] == 'p' && m.anonymous_kb == 0u && m.swap_kb == 0u && m.end > m.start;
}

std::size_t release_clean_file_pages() {
    std::ifstream smaps("/proc/self/smaps");
    if (!smaps) return 0;
    std::size_t released = 0;
    // The text of one mapping's header must outlive its fields.
    std::string header, line;
    Mapping current;
    bool have = false;
    const auto finish = [&] {
        if (have && can_release(current) &&
            madvise(reinterpret_cast<void*>(current.start), current.end - current.start, MADV_DONTNEED) == 0) {
            released += current.end - current.start;
        }
        have = false;
    };
    while (std::getline(smaps, line)) {
        Mapping parsed;
        if (parse_header(line, parsed)) {
            finish();
            header = std::move(line);
            have = parse_header(header, current);
            continue;
        }
        if (!have) continue;
        for (auto [key, field] : {std::pair{std::string_view("Anonymous:"), &current.anonymous_kb},
                                  std::pair{std::string_view("Swap:"), &current.swap_kb}}) {
            if (!line.starts_with(key)) continue;
            std::string_view rest(line);
            rest.remove_prefix(key.size());
            std::size_t kb = 0;
            if (parse_number(next_field(rest), kb, 10)) *field = kb;
            else have = false;  // unsure: leave the mapping alone
        }
    }
    finish();
    return released;
}

}  // namespace fernlark
