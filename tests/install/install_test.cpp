// The installed program as a desktop sees it: the build tree's install rules
// run into temporary directories (as `make install` with DESTDIR and PREFIX
// would), the files checked by the desktop's own validators, removed again by
// the uninstall script; and the Debian package built, unpacked and checked by
// lintian.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/icons.hpp"
#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_watcher.hpp"
#include "support/xvfb.hpp"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// Runs the build tree's install rules through `cmake -P` and compares the result with one list of
// expected files, so a file added to or dropped from the install has to change in `expected_files`
// too. The StagedInstall tests share a single install under a scratch root and only read from it;
// the others make their own in a temporary directory. Most checks go through `shell`, which
// returns output and status together, so a failure can show what the tool said. This id recurs in
// file names, the bus name and the icon name, which have to agree for the desktop to link them.
const std::string kId = "org.fernlark.Fernlark";
// Used both for the list of files and for the pixel checks, so a new size in the install has to be
// added here.
const int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Every file an install writes, relative to the prefix.
std::set<std::string> expected_files() {
    // A set, so that comparing it with the files on disk ignores their order and reports extra
    // files as well as absent ones.
    std::set<std::string> files = {
        "bin/fernlark",
        "libexec/fernlark/fernlark-gui",
        "share/applications/" + kId + ".desktop",
        "share/dbus-1/services/" + kId + ".service",
        "share/doc/fernlark/changelog.gz",
        "share/doc/fernlark/copyright",
        "share/icons/hicolor/scalable/apps/" + kId + ".svg",
        "share/metainfo/" + kId + ".metainfo.xml",
    };
    for (int size : kThemeSizes) {
        const std::string n = std::to_string(size);
        files.insert("share/icons/hicolor/" + n + "x" + n + "/apps/" + kId + ".png");
    }
    // Screenshots need xvfb-run at build time; without it they are left out.
    if (fs::exists(fs::path(FERNLARK_BUILD_DIR) / "screenshots/timer.png")) {
        // The one file tested above stands for all three screenshots: either the whole group is
        // expected or none of it.
        for (const char* shot : {"timer", "statistics", "settings"}) {
            files.insert("share/" + kId + "/screenshots/" + shot + ".png");
        }
    }
    return files;
}

// The regular files under `root`, relative to it.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Directories are left out, so an empty one does not show up in any comparison.
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

// Keeps a path with spaces, such as the "my home" prefix below, as one shell word. The text itself
// must not contain a single quote, which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A shell line's output (stdout and stderr) and its exit status.
struct Result {
    std::string output;
    // Stays -1 unless a run fills it in, so an untouched result does not look like success.
    int status = -1;
};

Result shell(const std::string& line, std::chrono::milliseconds timeout = 120s) {
    Result r;
    // The redirection is appended to the end of the line, so in a chain such as `cd … && cmake …`
    // it belongs to the last command.
    r.output = fltest::run_capture({"sh", "-c", line + " 2>&1"}, timeout, {}, &r.status);
    return r;
}

// Runs the build tree's install script for `prefix` (staged under `destdir`
// if not empty) and writes that install's manifest to `work`/install_manifest.txt.
// (The script also writes one into the build tree, which `make install` does
// not use: it installs from a tree of its own.)
Result install(const fs::path& work, const std::string& prefix, const std::string& destdir = "") {
    // The wrapper is needed because the manifest list exists only as a variable inside the script
    // run. It includes the install script, turns CMake's semicolon list into one path per line,
    // and writes that next to itself.
    const std::string wrapper = (work / "install.cmake").string();
    fltest::write_file(wrapper, "include(\"" FERNLARK_BUILD_DIR "/cmake_install.cmake\")\n"
                                "string(REPLACE \";\" \"\\n\" files \"${CMAKE_INSTALL_MANIFEST_FILES}\")\n"
                                "file(WRITE \"" + (work / "install_manifest.txt").string() + "\" \"${files}\")\n");
    // CMake reads DESTDIR from the environment and puts it in front of the prefix, so "/usr" with
    // ".../root" ends up in ".../root/usr". An empty value installs straight into the prefix. The
    // `-D` has to come before `-P` for the script to see it.
    return shell("cd " + quoted(work.string()) + " && DESTDIR=" + quoted(destdir) + " cmake -DCMAKE_INSTALL_PREFIX=" +
                 quoted(prefix) + " -P " + quoted(wrapper));
}

// key=value lines of one [group] of a desktop-entry style file.
std::map<std::string, std::string> group(const std::string& text, const std::string& name) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // Every header line decides anew, so keys of a following group are not mixed in. A
            // group that is absent gives an empty map.
            inside = line == "[" + name + "]";
        } else if (inside && line.find('=') != std::string::npos) {
            // Splits at the first '=', so a value may contain more of them. A translated key keeps
            // its suffix, as in "Comment[nl]".
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return keys;
}

// One install into a scratch DESTDIR with prefix /usr, shared by the checks below.
class StagedInstall : public ::testing::Test {
protected:
    // Runs once for the whole suite, because an install is slow and the tests only read it. The
    // directory has to exist before the install is run into it.
    static void SetUpTestSuite() {
        dir_ = new fltest::TempDir();
        result_ = new Result(install(dir_->path(), "/usr", (dir_->path() / "root").string()));
    }
    static void TearDownTestSuite() {
        delete result_;
        delete dir_;
    }
    // A failed install is reported here for each test, with the output of the script. A fatal
    // failure in SetUp also keeps the test body from running on absent files.
    void SetUp() override { ASSERT_EQ(result_->status, 0) << result_->output; }

    // The scratch directory also holds the wrapper script and the manifest, so the installed tree
    // sits one level down, in "root".
    static fs::path usr() { return dir_->path() / "root/usr"; }
    static std::string file(const std::string& relative) { return fltest::read_file((usr() / relative).string()); }

    static fltest::TempDir* dir_;
    static Result* result_;
};
fltest::TempDir* StagedInstall::dir_ = nullptr;
Result* StagedInstall::result_ = nullptr;

TEST_F(StagedInstall, HoldsEveryFileAndNothingElse) {
    // Starts at "root" and not at "root/usr", so that a file written outside the prefix is noticed
    // as well.
    EXPECT_EQ(files_under(dir_->path() / "root"), [] {
        std::set<std::string> staged;
        for (const auto& f : expected_files()) staged.insert("usr/" + f);
        return staged;
    }());
    for (const char* program : {"bin/fernlark", "libexec/fernlark/fernlark-gui"}) {
        // Checks the execute bit for others, since an installed program has to run for users who
        // do not own it.
        EXPECT_TRUE((fs::status(usr() / program).permissions() & fs::perms::others_exec) != fs::perms::none) << program;
    }
}

TEST_F(StagedInstall, DesktopEntryPassesTheValidatorAndMatchesTheWindow) {
    const fs::path entry = usr() / ("share/applications/" + kId + ".desktop");
    const Result check = shell("desktop-file-validate " + quoted(entry.string()));
    EXPECT_EQ(check.status, 0) << check.output;
    // The validator can print warnings and still exit with 0, so silence is checked separately.
    EXPECT_EQ(check.output, "");

    const std::string text = fltest::read_file(entry.string());
    // Not const, because `operator[]` inserts an empty string for an absent key. The comparison
    // then fails with a readable message instead of throwing.
    auto main = group(text, "Desktop Entry");
    EXPECT_EQ(main["Name"], "Fernlark");
    EXPECT_EQ(main["GenericName"], "Focus Timer");
    EXPECT_FALSE(main["Comment"].empty());
    EXPECT_FALSE(main["Comment[nl]"].empty());
    // Catches a Dutch entry that merely repeats the English text.
    EXPECT_NE(main["Comment[nl]"], main["Comment"]);
    // The path the program has after installation, without the staging directory in front of it.
    EXPECT_EQ(main["Exec"], "/usr/bin/fernlark");
    EXPECT_EQ(main["Icon"], kId);
    // Desktops use this value to match an open window to its entry.
    EXPECT_EQ(main["StartupWMClass"], kId);
    // With this set the desktop starts the program over D-Bus, by the name of the entry file, so
    // the service file checked below has to own the same name.
    EXPECT_EQ(main["DBusActivatable"], "true");
    EXPECT_THAT(main["Categories"], HasSubstr("Utility;"));
    EXPECT_THAT(main["Keywords"], HasSubstr("timer;"));
    // Each action listed here needs a group of its own, which is why the two groups are read
    // below.
    EXPECT_EQ(main["Actions"], "start-pause;skip;");
    EXPECT_EQ(group(text, "Desktop Action start-pause")["Exec"], "/usr/bin/fernlark --toggle");
    EXPECT_EQ(group(text, "Desktop Action skip")["Exec"], "/usr/bin/fernlark --skip");
    EXPECT_FALSE(group(text, "Desktop Action skip")["Name[nl]"].empty());
}

TEST_F(StagedInstall, ServiceFileStartsTheInstalledBinary) {
    auto service = group(file("share/dbus-1/services/" + kId + ".service"), "D-BUS Service");
    EXPECT_EQ(service["Name"], kId);
    EXPECT_EQ(service["Exec"], "/usr/bin/fernlark");
}

TEST_F(StagedInstall, MetainfoPassesTheValidator) {
    const fs::path metainfo = usr() / ("share/metainfo/" + kId + ".metainfo.xml");
    // Without network access the result does not depend on whether remote links answer at that
    // moment.
    const Result check = shell("appstreamcli validate --no-net " + quoted(metainfo.string()));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_THAT(check.output, Not(HasSubstr("E:"))) << check.output;
    EXPECT_THAT(check.output, Not(HasSubstr("W:"))) << check.output;

    const std::string text = fltest::read_file(metainfo.string());
    // The plain literals are wrapped in `std::string` because all elements must have one type for
    // the braced list to be deduced.
    for (const std::string& part : {"<id>" + kId + "</id>", std::string("<summary xml:lang=\"nl\">"),
                                   "<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>",
                                   std::string("<binary>fernlark</binary>"), std::string("<release version=\"2.1.0\""),
                                   std::string("<content_rating type=\"oars-1.1\"")}) {
        EXPECT_THAT(text, HasSubstr(part));
    }
}

// The theme holds the same drawing as the program's embedded pixels.
TEST_F(StagedInstall, IconsAreTheProgramsOwnDrawingAtEverySize) {
    for (int size : kThemeSizes) {
        const std::string n = std::to_string(size);
        const std::string path = (usr() / ("share/icons/hicolor/" + n + "x" + n + "/apps/" + kId + ".png")).string();
        int w = 0, h = 0, channels = 0;
        // Asks for four channels whatever the file holds, so the pixels are RGBA like the embedded
        // ones; `channels` only reports what the file had.
        stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(pixels, nullptr) << path;
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
        // The embedded icon may come back in another size than asked. Only an exact match can be
        // compared byte by byte; for the rest two sample points have to do.
        const fernlark::IconImage embedded = fernlark::icon_of_size(size);
        if (embedded.width == size) {
            EXPECT_TRUE(std::equal(embedded.rgba.begin(), embedded.rgba.end(), pixels)) << size;
        } else {
            // Copied into ints so that a failure prints numbers instead of characters. The corner
            // has to be fully opaque and in the first fill colour of the SVG below.
            const std::vector<int> corner(pixels, pixels + 4);
            EXPECT_EQ(corner, (std::vector<int>{0xFF, 0x89, 0x6B, 0xFF})) << size;
            // Row size/4, column size/2, four bytes a pixel. For size 64 that is row 16, column
            // 32: (16 × 64 + 32) × 4 = byte 4224. The widening to size_t comes first, so the whole
            // product is computed in that type.
            const stbi_uc* middle_top = pixels + (static_cast<size_t>(size) / 4 * size + size / 2) * 4;
            EXPECT_EQ(std::vector<int>(middle_top, middle_top + 3), (std::vector<int>{0xE8, 0x22, 0x04})) << size;
        }
        stbi_image_free(pixels);
    }
    const std::string svg = file("share/icons/hicolor/scalable/apps/" + kId + ".svg");
    EXPECT_THAT(svg, HasSubstr("viewBox=\"0 0 64 64\""));
    EXPECT_THAT(svg, HasSubstr("fill=\"#FF896B\""));
    EXPECT_THAT(svg, HasSubstr("fill=\"#E82204\""));
    EXPECT_THAT(svg, HasSubstr("stroke=\"#FFFFFF\""));
}

// PREFIX=$HOME/.local without root (a home with a space in its name), then
// the uninstall script with that install's manifest.
TEST(Install, IntoAHomePrefixAndOutAgain) {
    fltest::TempDir dir;
    const fs::path prefix = dir / "my home/.local";
    // No staging directory this time, so the files land in the prefix itself, and the manifest is
    // written to the temporary directory beside it.
    const Result installed = install(dir.path(), prefix.string());
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_EQ(files_under(prefix), expected_files());
    const fs::path entry = prefix / ("share/applications/" + kId + ".desktop");
    const Result check = shell("desktop-file-validate " + quoted(entry.string()));
    EXPECT_EQ(check.status, 0) << check.output;
    // The space in the path makes the double quotes necessary: without them the desktop would read
    // the Exec line as two words. The option follows outside the quotes.
    const std::string exec = "\"" + (prefix / "bin/fernlark").string() + "\"";
    EXPECT_EQ(group(fltest::read_file(entry.string()), "Desktop Entry")["Exec"], exec);
    EXPECT_EQ(group(fltest::read_file(entry.string()), "Desktop Action skip")["Exec"], exec + " --skip");
    EXPECT_EQ(group(fltest::read_file((prefix / ("share/dbus-1/services/" + kId + ".service")).string()), "D-BUS Service")["Exec"],
              exec);

    const Result removed = shell("cmake -DMANIFEST=" + quoted((dir / "install_manifest.txt").string()) + " -P " +
                                 quoted(std::string(FERNLARK_SOURCE_DIR) + "/cmake/uninstall.cmake"));
    ASSERT_EQ(removed.status, 0) << removed.output;
    EXPECT_EQ(files_under(prefix), std::set<std::string>());
    // The file list cannot see empty directories, so the program's own one is checked by name.
    EXPECT_FALSE(fs::exists(prefix / "share" / kId));

    // Twice is harmless; without a manifest it says why.
    EXPECT_EQ(shell("cmake -DMANIFEST=" + quoted((dir / "install_manifest.txt").string()) + " -P " +
                    quoted(std::string(FERNLARK_SOURCE_DIR) + "/cmake/uninstall.cmake"))
                  .status,
              0);
    // An absent manifest must be an error, unlike files that are already gone, or a mistyped path
    // would look like a finished uninstall.
    const Result none = shell("cmake -DMANIFEST=" + quoted((dir / "missing.txt").string()) + " -P " +
                              quoted(std::string(FERNLARK_SOURCE_DIR) + "/cmake/uninstall.cmake"));
    EXPECT_NE(none.status, 0);
    EXPECT_THAT(none.output, HasSubstr("no install manifest"));
}

// The installed program knows it is installed: its tray names the themed icon,
// with the theme under its own prefix (one the desktop does not search).
TEST(Install, TheInstalledProgramOffersItsThemedIcon) {
    fltest::TempDir dir;
    const fs::path prefix = dir / "opt/fernlark";
    const Result installed = install(dir.path(), prefix.string());
    ASSERT_EQ(installed.status, 0) << installed.output;

    // The order of these locals matters: they are destroyed in reverse, so the program goes before
    // the watcher, the bus and the display it uses.
    fltest::Xvfb xvfb;
    fltest::PrivateBus bus;
    fltest::TestWatcher watcher(bus.address());
    // Both XDG variables point to a directory that is never created, so the theme cannot be found
    // on a search path and the tray item has to name its location itself.
    fltest::Process app({.argv = {(prefix / "bin/fernlark").string()},
                         .env = {{"DISPLAY", xvfb.display()},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                 {"FERNLARK_DATA_DIR", (dir / "data").string()},
                                 {"XDG_DATA_HOME", (dir / "nowhere").string()},
                                 {"XDG_DATA_DIRS", (dir / "nowhere").string()},
                                 {"SDL_AUDIODRIVER", "dummy"}}});
    // Start-up runs in another process, so the test polls until the tray item has registered, for
    // up to 20 s.
    ASSERT_TRUE(fltest::eventually([&] { return watcher.items().size() == 1; }, 20s));
    auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    auto item = sdbus::createProxy(*connection, watcher.items().front(), "/StatusNotifierItem");
    // Each call asks the running program over the bus, so it has to be still alive here; the
    // signal comes last for that reason.
    auto property = [&](const char* name) {
        return item->getProperty(name).onInterface("org.kde.StatusNotifierItem").get<std::string>();
    };
    EXPECT_EQ(property("IconName"), kId);
    EXPECT_EQ(property("IconThemePath"), (prefix / "share/icons").string());
    app.signal(SIGTERM);
    // SIGTERM has to lead to an ordinary exit with status 0, not to death by the signal.
    EXPECT_EQ(app.wait_for(10s), 0);
}

// `make package` in small: CPack's DEB generator on the build tree.
TEST(Package, DebianPackageHoldsTheInstallAndPassesLintian) {
    fltest::TempDir dir;
    // Building the package gets twice the default time limit. The `-B` option sends the output to
    // the temporary directory instead of the build tree.
    const Result packed = shell("cpack -G DEB -B " + quoted(dir.str()) + " --config " +
                                    quoted(std::string(FERNLARK_BUILD_DIR) + "/CPackConfig.cmake"),
                                240s);
    ASSERT_EQ(packed.status, 0) << packed.output;
    // The name contains both version and architecture, so this test expects an amd64 build. A new
    // version has to change here, in the Version check below and in the metainfo check above.
    const std::string deb = (dir / "fernlark_2.1.0_amd64.deb").string();
    ASSERT_TRUE(fs::exists(deb)) << packed.output;

    // Only extracts the files: nothing is installed on the system and no root rights are needed.
    const Result unpacked = shell("dpkg -x " + quoted(deb) + " " + quoted((dir / "root").string()));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    std::set<std::string> expected;
    for (const auto& f : expected_files()) expected.insert("usr/" + f);
    EXPECT_EQ(files_under(dir / "root"), expected);

    // Asked for a single field, dpkg-deb prints just its value and a newline, which explains the
    // "\n" in the exact comparisons.
    auto field = [&](const std::string& name) { return shell("dpkg-deb -f " + quoted(deb) + " " + name).output; };
    EXPECT_EQ(field("Package"), "fernlark\n");
    EXPECT_EQ(field("Version"), "2.1.0\n");
    EXPECT_THAT(field("Maintainer"), HasSubstr("@"));
    const std::string depends = field("Depends");
    // Matches names only, so version constraints in the field may change freely.
    for (const char* package : {"libsdl2-2.0-0", "libsdbus-c++1", "libfontconfig1", "libsdl2-mixer-2.0-0", "fonts-dejavu-core"}) {
        EXPECT_THAT(depends, HasSubstr(package));
    }

    // A display limit of 0 means no limit, so repeated tags are not cut off from the output.
    const Result lint = shell("lintian --tag-display-limit 0 " + quoted(deb), 240s);
    std::istringstream lines(lint.output);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);) {
        // `rfind` with position 0 tests only the start of the line. Lines with other prefixes,
        // such as warnings, do not fail the test but still appear in the output when an error
        // does.
        if (line.rfind("E: ", 0) == 0) errors.push_back(line);
    }
    EXPECT_TRUE(errors.empty()) << lint.output;
}

}  // namespace
