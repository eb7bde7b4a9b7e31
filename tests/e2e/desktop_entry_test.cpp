// The window as a dock sees it: its class is the one the desktop entry names,
// so the running window is grouped under the entry's icon.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/desktop.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;

namespace {

std::string startup_wm_class() {
    const std::string entry = read_file(std::string(FERNLARK_SOURCE_DIR) + "/data/org.fernlark.Fernlark.desktop.in");
    std::smatch m;
    if (!std::regex_search(entry, m, std::regex("\nStartupWMClass=([^\n]*)\n"))) return "";
    return m[1];
}

TEST(DesktopEntry, WindowClassIsTheEntrysStartupWMClassAndTheTitleStays) {
    const std::string wm_class = startup_wm_class();
    ASSERT_EQ(wm_class, "org.fernlark.Fernlark");
    Desktop desktop;
    TempDir data;
    Fernlark app(desktop, data.str());
    const std::string id = app.wait_for_window();
    ASSERT_FALSE(id.empty()) << app.stderr_text();
    // res_name and res_class both.
    EXPECT_EQ(desktop.tool({"xprop", "-id", id, "WM_CLASS"}),
              "WM_CLASS(STRING) = \"" + wm_class + "\", \"" + wm_class + "\"\n");
    EXPECT_EQ(desktop.window_name(id), "Fernlark");
    app.process().signal(SIGTERM);
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(10)), 0);
}

}  // namespace
