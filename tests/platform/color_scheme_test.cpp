/*
 * Checks how ColorScheme turns the desktop portal's color-scheme setting into dark, not dark or no
 * answer, both at start and while running. The fixture points the session bus address at a private
 * bus, where TestPortal plays the portal: its Read method serves the starting value and change()
 * sends later ones as signals. follow() creates the object under test and counts its wake
 * callbacks. A portal built before follow() tests the first read, and one built after it tests a
 * portal that turns up late.
 */
#include "platform/color_scheme.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

constexpr const char* kSettings = "org.freedesktop.portal.Settings";

// A desktop portal of the test's own that answers the color-scheme setting the
// way the portal on Debian 12 does: the value wrapped in two variants.
class TestPortal {
public:
    explicit TestPortal(std::uint32_t scheme, bool knows_setting = true) : scheme_(scheme), knows_setting_(knows_setting) {
        connection_ = sdbus::createSessionBusConnection();
        object_ = sdbus::createObject(*connection_, "/org/freedesktop/portal/desktop");
        object_->registerMethod("Read").onInterface(kSettings).implementedAs([this](const std::string& name_space, const std::string& key) {
            if (!knows_setting_ || name_space != "org.freedesktop.appearance" || key != "color-scheme") {
                // Thrown inside a method handler, this reaches the caller as a D-Bus error reply.
                throw sdbus::Error("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            }
            return sdbus::Variant(sdbus::Variant(scheme_.load()));
        });
        object_->registerSignal("SettingChanged").onInterface(kSettings).withParameters<std::string, std::string, sdbus::Variant>();
        object_->finishRegistration();
        // The name is claimed only once the object is fully registered, so a client that sees the
        // name appear finds the Read method there.
        connection_->requestName("org.freedesktop.portal.Desktop");
        connection_->enterEventLoopAsync();
    }
    ~TestPortal() {
        // Stops the loop thread first, so that no Read handler can be running while the object it
        // belongs to is destroyed.
        connection_->leaveEventLoop();
        object_.reset();
    }

    // The signal carries the value in one variant.
    void change(const std::string& name_space, const std::string& key, std::uint32_t scheme) {
        // The stored value changes before the signal goes out, so a client that answers the signal
        // with a Read gets the new one. Other keys leave it alone.
        if (key == "color-scheme") scheme_ = scheme;
        object_->emitSignal("SettingChanged").onInterface(kSettings).withArguments(name_space, key, sdbus::Variant(scheme));
    }

private:
    // Written by change() on the test's thread and read by the Read handler on the loop thread.
    std::atomic<std::uint32_t> scheme_;
    bool knows_setting_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
};

class ColorSchemeTest : public ::testing::Test {
protected:
    // The callback holds a pointer to the fixture, so the returned object must not outlive the
    // test.
    std::unique_ptr<ColorScheme> follow() {
        return ColorScheme::create([this] { ++wakes; });
    }

    fltest::PrivateBus bus;
    fltest::ScopedEnv env{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
    std::atomic<int> wakes{0};
};

// A known value other than 1 is a firm "not dark", while an unknown one such as 3 gives no answer
// at all.
TEST(ColorSchemeValue, OnlyPreferDarkIsDark) {
    EXPECT_EQ(dark_from_color_scheme(0), false);
    EXPECT_EQ(dark_from_color_scheme(1), true);
    EXPECT_EQ(dark_from_color_scheme(2), false);
    EXPECT_EQ(dark_from_color_scheme(3), std::nullopt);
}

class ColorSchemeStartTest : public ColorSchemeTest,
                             public ::testing::WithParamInterface<std::pair<std::uint32_t, std::optional<bool>>> {};

TEST_P(ColorSchemeStartTest, ReadsThePortalAtStart) {
    TestPortal portal(GetParam().first);
    // The temporary object is gone at the end of this statement. The first read is not a change,
    // so the count below stays at 0.
    EXPECT_EQ(follow()->system_dark(), GetParam().second);
    EXPECT_EQ(wakes.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Values, ColorSchemeStartTest,
                         ::testing::Values(std::make_pair(0u, std::optional<bool>(false)), std::make_pair(1u, std::optional<bool>(true)),
                                           std::make_pair(2u, std::optional<bool>(false)), std::make_pair(7u, std::optional<bool>())),
                         [](const auto& info) { return "Scheme" + std::to_string(info.param.first); });

TEST_F(ColorSchemeTest, FollowsChangesWhileRunning) {
    TestPortal portal(2);
    auto scheme = follow();
    ASSERT_EQ(scheme->system_dark(), false);
    portal.change("org.freedesktop.appearance", "color-scheme", 1);
    EXPECT_TRUE(fltest::eventually([&] { return scheme->system_dark() == true; }));
    EXPECT_EQ(wakes.load(), 1);

    // Other settings do not count; the same value again wakes nobody.
    portal.change("org.freedesktop.appearance", "accent-color", 2);
    portal.change("org.gnome.desktop.interface", "color-scheme", 2);
    portal.change("org.freedesktop.appearance", "color-scheme", 1);
    portal.change("org.freedesktop.appearance", "color-scheme", 2);
    // Signals from one sender arrive in order, so once this last value shows, the three before it
    // have been dealt with. Had the setting from the other namespace counted, the answer would
    // have flipped to false, true and false again, for four wakes instead of two.
    EXPECT_TRUE(fltest::eventually([&] { return scheme->system_dark() == false; }));
    EXPECT_EQ(wakes.load(), 2);
}

TEST_F(ColorSchemeTest, NoPortalMeansNoAnswerUntilOneAppears) {
    auto scheme = follow();
    EXPECT_EQ(scheme->system_dark(), std::nullopt);
    TestPortal portal(1);
    EXPECT_TRUE(fltest::eventually([&] { return scheme->system_dark() == true; }));
    // Only a lower bound, since the test does not fix how many wakes a portal's arrival may cause.
    EXPECT_GE(wakes.load(), 1);
}

TEST_F(ColorSchemeTest, PortalWithoutTheSettingMeansNoAnswer) {
    TestPortal portal(1, /*knows_setting=*/false);
    EXPECT_EQ(follow()->system_dark(), std::nullopt);
}

TEST(ColorSchemeWithoutBus, NoSessionBusMeansNoAnswer) {
    fltest::TempDir dir;
    // Nothing listens at this path, so connecting fails. create must still return a usable object,
    // one that has no answer.
    fltest::ScopedEnv env{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()};
    auto scheme = ColorScheme::create([] {});
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->system_dark(), std::nullopt);
}

}  // namespace
}  // namespace fernlark
