/*
 * Gives resident code and constant pages back to the kernel, which reads them in again from the
 * file or page cache when they are touched. The loader's object walk drives it: on the first
 * object the callback reads the process's mappings from smaps and keeps those that can_release
 * accepts. For each object it then intersects the segments without write permission with that list
 * and advises the overlap away. Both sources must agree before a page is dropped, and anything
 * unreadable or doubtful is left mapped. One Walk on the stack carries the list and the byte total
 * through the callbacks.
 */
#include "platform/resident_pages.hpp"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fernlark {
namespace {

// Cuts the next space-separated word off the front of line and returns it: "  r-xp 0000" gives
// "r-xp" and leaves " 0000". The result is empty when nothing is left. It points into the caller's
// text and owns nothing.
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
    // The whole text must be a number: "12kB" is refused, not read as 12.
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "7f12a000-7f12c000 r-xp 00000000 08:01 1234   /usr/lib/libfoo.so"
bool parse_header(std::string_view line, Mapping& out) {
    const std::string_view range = next_field(line);
    const auto dash = range.find('-');
    // This is also how detail lines are told from headers: "Anonymous:" has no dash, so the line
    // is not taken for a new mapping.
    if (dash == std::string_view::npos) return false;
    if (!parse_number(range.substr(0, dash), out.start, 16) || !parse_number(range.substr(dash + 1), out.end, 16)) {
        return false;
    }
    out.perms = next_field(line);
    next_field(line);  // offset
    next_field(line);  // device
    // can_release indexes perms[1] and perms[3], so a string of another length is rejected here.
    if (out.perms.size() != 4 || !parse_number(next_field(line), out.inode, 10)) return false;
    const auto path_start = line.find_first_not_of(' ');
    // The path is the rest of the line, not one field, because it may contain spaces or end in "
    // (deleted)".
    out.path = path_start == std::string_view::npos ? std::string_view{} : line.substr(path_start);
    // The same Mapping is reused for each header; counts left from the one before would pass for
    // this one's.
    out.anonymous_kb.reset();
    out.swap_kb.reset();
    return true;
}

}  // namespace

// An unset count compares unequal to 0, so a mapping whose Anonymous or Swap line was not read is
// refused. A mapping with an inode must have its four permission characters filled in.
bool can_release(const Mapping& m) {
    if (m.inode == 0 || m.path.empty() || m.path.front() != '/') return false;
    if (m.path.starts_with("/dev/") || m.path.ends_with(" (deleted)")) return false;
    // Read-only and private: nobody can have written to these pages, and
    // with no page of its own none was copied on write (relocated data is).
    return m.perms[1] == '-' && m.perms[3] == 'p' && m.anonymous_kb == 0u && m.swap_kb == 0u && m.end > m.start;
}

namespace {

struct Range {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// The mappings that can_release accepts, in address order.
std::vector<Range> releasable_mappings() {
    std::vector<Range> out;
    std::ifstream smaps("/proc/self/smaps");
    if (!smaps) return out;
    // The text of one mapping's header must outlive its fields.
    std::string header, line;
    Mapping current;
    bool have = false;
    // A mapping can be judged only once its detail lines are read, so it is closed by the next
    // header or by the end of the file.
    const auto finish = [&] {
        if (have && can_release(current)) out.push_back({current.start, current.end});
        have = false;
    };
    while (std::getline(smaps, line)) {
        Mapping parsed;
        if (parse_header(line, parsed)) {
            finish();
            header = std::move(line);
            // Parsed a second time because the views in parsed point into line, which was just
            // moved from and is about to be overwritten. The views in current point into header,
            // which stays until the next mapping.
            have = parse_header(header, current);
            continue;
        }
        if (!have) continue;
        for (auto [key, field] : {std::pair{std::string_view("Anonymous:"), &current.anonymous_kb},
                                  std::pair{std::string_view("Swap:"), &current.swap_kb}}) {
            // The colon belongs to the key, so "SwapPss:" is not mistaken for "Swap:".
            if (!line.starts_with(key)) continue;
            std::string_view rest(line);
            rest.remove_prefix(key.size());
            std::size_t kb = 0;
            if (parse_number(next_field(rest), kb, 10)) *field = kb;
            else have = false;  // unsure: leave the mapping alone
        }
    }
    // No header follows the last mapping, so it is closed here.
    finish();
    return out;
}

// Looks through the object's dynamic section, which ends at DT_NULL, for either of the two marks a
// linker may use: the older DT_TEXTREL tag or a bit in DT_FLAGS.
bool has_text_relocations(const dl_phdr_info& object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC) continue;
        const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + segment.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL) return true;
            if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0) return true;
        }
    }
    return false;
}

struct Walk {
    bool mappings_read = false;
    std::vector<Range> mappings;
    std::size_t released = 0;
};

// Called for each loaded object while the dynamic loader's list lock is
// held: no object can be mapped over or unmapped meanwhile, so what the
// mappings table says still holds when madvise runs.
int release_object(dl_phdr_info* object, std::size_t, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    // Read inside the callback so that the table is taken under the loader's lock. The flag, not
    // an empty list, says it was read: an empty list is a valid result and must not cause a new
    // read for each object.
    if (!walk.mappings_read) {
        walk.mappings = releasable_mappings();
        walk.mappings_read = true;
    }
    // Text relocations are written into code pages after loading.
    if (has_text_relocations(*object)) return 0;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || segment.p_memsz == 0) continue;
        // Rounded out to whole pages, as madvise needs an aligned start: with 4096-byte pages,
        // 0x2000 bytes at 0x1234 become 0x1000 to 0x4000.
        const std::uintptr_t first = (object->dlpi_addr + segment.p_vaddr) / page * page;
        const std::uintptr_t last = (object->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) / page * page;
        for (const Range& mapping : walk.mappings) {
            // Rounding can reach into a neighbouring segment's page, and a segment may span
            // several mappings. Cutting to each accepted mapping keeps writable neighbours out.
            const std::uintptr_t from = std::max(first, mapping.start);
            const std::uintptr_t to = std::min(last, mapping.end);
            if (from >= to) continue;
            // The total counts the address range advised, whether or not its pages were resident;
            // a refused call adds nothing.
            if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) walk.released += to - from;
        }
    }
    return 0;
}

}  // namespace

std::size_t release_clean_file_pages() {
    Walk walk;
    dl_iterate_phdr(release_object, &walk);
    return walk.released;
}

}  // namespace fernlark
