#pragma once
// Start-up runs a lot of library code only once: the GL driver's shader
// compiler, static initialisers, the font rasteriser. Those pages stay mapped
// into the process until memory runs short, and on some virtual machines every
// mapped page adds to the cost of each wake-up of an idle program.
#include <cstddef>
#include <optional>
#include <string_view>

namespace fernlark {

// One mapping of the process as /proc/self/smaps describes it.
struct Mapping {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view perms;        // "r-xp"
    unsigned long inode = 0;       // 0: not backed by a file
    std::string_view path;         // may be empty
    // Pages of its own: copied on write (relocations, say), resident or
    // swapped out. Unknown until both counts were read.
    std::optional<std::size_t> anonymous_kb;
    std::optional<std::size_t> swap_kb;
};

// True when unmapping the mapping's pages cannot change what the program
// reads: a private, read-only view of a regular file with no page of its own.
// The pages stay in the page cache and come back on the next touch.
bool can_release(const Mapping& mapping);

// Unmaps the pages of the loaded program and libraries that can never have
// been written (segments without write permission, in mappings that
// can_release accepts) and returns the bytes advised. Other threads may go
// on meanwhile and simply fault back in what they touch. It holds the
// dynamic loader's list lock throughout, so no library is unloaded (or its
// addresses reused) under it; a library being loaded meanwhile is either
// not listed yet or already mapped, and its read-only segments are never
// written (libraries with text relocations are skipped). Does nothing where
// /proc/self/smaps cannot be read.
std::size_t release_clean_file_pages();

}  // namespace fernlark
