/*
 * Checks which memory mappings may give up their resident pages, first as a decision on hand-made
 * records and then on the running process. The second test prepares zlib's code, one zlib page
 * that has been written, and a plain file mapped read-only. All of them must be in place and paged
 * in before release_clean_file_pages runs, because the assertions after it look at what is still
 * resident or unchanged. Residency comes from /proc/self/smaps, so the test needs Linux.
 */
#include "platform/resident_pages.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

TEST(ResidentPages, ReleasesOnlyUnwrittenPrivateReadOnlyFileViews) {
    struct Case {
        const char* what;
        Mapping mapping;
        bool expected;
    };
    // The baseline meets every condition; a case changes only what it names, so a wrong answer
    // points at that property.
    const Mapping code{0x1000, 0x5000, "r-xp", 42, "/usr/lib/libfoo.so", 0u, 0u};
    const auto with = [&](void (*change)(Mapping&)) {
        Mapping m = code;
        change(m);
        return m;
    };
    const Case cases[] = {
        {"library code", code, true},
        {"read-only data", with([](Mapping& m) { m.perms = "r--p"; }), true},
        {"relocated data", with([](Mapping& m) { m.anonymous_kb = 4u; }), false},
        {"swapped copy", with([](Mapping& m) { m.swap_kb = 4u; }), false},
        {"unknown anonymous count", with([](Mapping& m) { m.anonymous_kb.reset(); }), false},
        {"unknown swap count", with([](Mapping& m) { m.swap_kb.reset(); }), false},
        {"writable", with([](Mapping& m) { m.perms = "rw-p"; }), false},
        {"shared", with([](Mapping& m) { m.perms = "r--s"; }), false},
        {"anonymous memory", with([](Mapping& m) { m.inode = 0; m.path = ""; }), false},
        {"heap", with([](Mapping& m) { m.inode = 0; m.path = "[heap]"; }), false},
        {"device", with([](Mapping& m) { m.path = "/dev/dri/card0"; }), false},
        {"deleted file", with([](Mapping& m) { m.path = "/tmp/x (deleted)"; }), false},
        {"empty range", with([](Mapping& m) { m.end = m.start; }), false},
    };
    for (const Case& c : cases) EXPECT_EQ(can_release(c.mapping), c.expected) << c.what;
}

// Resident kilobytes of the mapping that holds `address`.
long resident_kb(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        // Headers start with a lower-case hex address range, fields with a name.
        if (!line.empty() && (std::isdigit(line[0]) || (line[0] >= 'a' && line[0] <= 'f'))) {
            std::uintptr_t start = 0, end = 0;
            // Recomputed at each header, so the fields that follow belong to the last range read.
            // The end is exclusive: in 1000-5000, address 4fff is inside and 5000 is not.
            inside = std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2 && start <= at && at < end;
        }
        // stol skips the blanks after the name and stops at the unit, so "Rss:    64 kB" gives 64.
        if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
    }
    // No figure was found for the address, unlike 0, which means mapped with nothing resident.
    return -1;
}

// A real library: its code is released and still runs; a page of it that
// was written (as a debugger's breakpoint or a relocation would be) keeps
// what was written; a plain file mapping is not the program's and stays.
TEST(ResidentPages, ReleasesLibraryCodeAndKeepsWrittenPages) {
    void* zlib = dlopen("libz.so.1", RTLD_NOW);
    ASSERT_NE(zlib, nullptr) << dlerror();
    using VersionFn = const char* (*)();
    const auto version = reinterpret_cast<VersionFn>(dlsym(zlib, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(version), &info), 0);
    const std::string expected = version();

    // The ELF header's padding bytes are never read by anyone.
    auto* header = static_cast<unsigned char*>(info.dli_fbase);
    const long page = sysconf(_SC_PAGESIZE);
    // Writing to a private mapping gives the process its own copy of the page, which the file
    // could not restore. Protection then returns to read-only, so permissions no longer set this
    // page apart.
    ASSERT_EQ(mprotect(header, page, PROT_READ | PROT_WRITE), 0);
    header[EI_PAD + 1] = 0x5A;
    ASSERT_EQ(mprotect(header, page, PROT_READ), 0);

    fltest::TempDir dir;
    const std::string path = dir.str() + "/pages";
    const std::size_t size = 16 * 4096;
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto* plain = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    ::close(fd);
    ASSERT_NE(plain, MAP_FAILED);
    long sum = 0;
    // One read per 4096 bytes faults the pages in; 16 reads of 'x' add up to 16 * 120 = 1920,
    // checked at the end.
    for (std::size_t i = 0; i < size; i += 4096) sum += plain[i];
    ASSERT_GT(resident_kb(plain), 0);
    ASSERT_GT(resident_kb(reinterpret_cast<const void*>(version)), 0);

    EXPECT_GT(release_clean_file_pages(), 0u);

    // Measured before version() is called again, since running the code brings its pages back in
    // from the file.
    EXPECT_EQ(resident_kb(reinterpret_cast<const void*>(version)), 0);
    EXPECT_EQ(version(), expected);
    EXPECT_EQ(header[EI_PAD + 1], 0x5A);
    EXPECT_GT(resident_kb(plain), 0);
    EXPECT_EQ(sum, 'x' * 16L);
    munmap(const_cast<char*>(plain), size);
    dlclose(zlib);
}

}  // namespace
}  // namespace fernlark
