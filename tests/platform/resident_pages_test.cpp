#include "platform/resident_pages.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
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

// Resident kilobytes of the mapping that starts at `address`.
long resident_kb(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(address));
    bool inside = false;
    while (std::getline(smaps, line)) {
        // Headers start with a lower-case hex address, fields with a name.
        const bool header = !line.empty() && (std::isdigit(line[0]) || (line[0] >= 'a' && line[0] <= 'f'));
        if (header) inside = line.rfind(start, 0) == 0;
        if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
    }
    return -1;
}

// Real mappings of a real file: the untouched view is released and still
// reads the same; a view with pages copied on write keeps them.
TEST(ResidentPages, ReleasesTouchedReadOnlyViewsAndKeepsCopiedPages) {
    fltest::TempDir dir;
    const std::string path = dir.str() + "/pages";
    const std::size_t size = 16 * 4096;
    {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
        std::ofstream(path, std::ios::binary) << content;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto* clean = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    auto* copied = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    ::close(fd);
    ASSERT_NE(clean, MAP_FAILED);
    ASSERT_NE(copied, MAP_FAILED);
    long sum = 0;
    for (std::size_t i = 0; i < size; i += 4096) sum += clean[i];
    // Like relocated data: written once, then made read-only.
    copied[4096] = '!';
    ASSERT_EQ(mprotect(copied, size, PROT_READ), 0);
    ASSERT_GT(resident_kb(clean), 0);

    EXPECT_GE(release_clean_file_pages(), size);

    EXPECT_EQ(resident_kb(clean), 0);
    long again = 0;
    for (std::size_t i = 0; i < size; i += 4096) again += clean[i];
    EXPECT_EQ(again, sum);
    EXPECT_EQ(std::memcmp(clean + 100, "wxyz", 4), 0);
    EXPECT_EQ(copied[4096], '!');
    munmap(const_cast<char*>(clean), size);
    munmap(copied, size);
}

}  // namespace
}  // namespace fernlark
