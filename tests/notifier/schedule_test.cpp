/*
 * Checks how a running timer is turned into the list of notices to come. The first notice is due
 * when the running phase ends; from there the list follows the phases that would start by
 * themselves and stops at the first that would not. With both auto-starts on it holds eight ends.
 * The helpers build states that end at one fixed instant and shorten notices to a due minute and a
 * chime, so that the expected lists stay readable.
 */
#include "notifier/schedule.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace fernlark {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The end of the running phase in these tests. The later due times are expressed as offsets from
// it.
const Instant kEnd = sys_days{2024y / March / 4} + 10h;

TimerState running(Phase phase, std::uint32_t cycle_index, bool is_extension = false) {
    TimerState s;
    s.phase = phase;
    s.cycle_index = cycle_index;
    s.status = Running{kEnd};
    s.is_extension = is_extension;
    return s;
}

TimerSettings auto_start(bool auto_break, bool auto_focus) {
    TimerSettings settings;
    settings.auto_start_break = auto_break;
    settings.auto_start_focus = auto_focus;
    return settings;
}

// A notice in short form: its due instant in minutes after kEnd and its chime.
struct Short {
    minutes due;
    ChimeKind chime;
    bool operator==(const Short&) const = default;
};
// Lets the test library print readable values when two lists differ. It stands in the namespace of
// Short so that it is found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Short& s) {
    return os << "{+" << s.due.count() << " min, chime " << static_cast<int>(s.chime) << "}";
}
std::vector<Short> shorten(const std::vector<ScheduledNotice>& notices) {
    std::vector<Short> out;
    // The cast drops fractions of a minute, which loses nothing at the default scale, where phases
    // last whole minutes.
    for (const auto& n : notices) out.push_back({duration_cast<minutes>(n.due - kEnd), n.chime});
    return out;
}

TEST(NotifierBuildSchedule, FollowsTheChainOfPhasesThatStartByThemselves) {
    constexpr auto F = ChimeKind::FocusDone;
    constexpr auto B = ChimeKind::BreakDone;
    constexpr auto C = ChimeKind::CycleDone;
    struct Case {
        const char* name;
        TimerSettings settings;
        TimerState state;
        std::vector<Short> expected;
    };
    // The last row adds up as 5 for the break and 25 for the focus, over and over: 0, 5, 30, 35,
    // 60, 65, 90. The fourth focus ends at 90 with the cycle chime, and the long break of 15 makes
    // 105. The chime belongs to the phase that ends, so a long break has the same one as a short
    // break.
    const std::vector<Case> cases = {
        {"both auto-starts off: the running phase only", auto_start(false, false), running(Phase::Focus, 1), {{0min, F}}},
        {"auto-start break only: focus end and break end", auto_start(true, false), running(Phase::Focus, 2),
         {{0min, F}, {5min, B}}},
        {"auto-start focus only, from a break", auto_start(false, true), running(Phase::Break, 1), {{0min, B}, {25min, F}}},
        {"the fourth focus leads to the long break", auto_start(true, false), running(Phase::Focus, 4),
         {{0min, C}, {15min, B}}},
        {"an extension ends like a focus phase", auto_start(false, false), running(Phase::Focus, 4, true), {{0min, C}}},
        {"a running long break", auto_start(false, false), running(Phase::Break, 4), {{0min, B}}},
        {"both on: eight ends through the whole cycle", auto_start(true, true), running(Phase::Focus, 1),
         {{0min, F}, {5min, B}, {30min, F}, {35min, B}, {60min, F}, {65min, B}, {90min, C}, {105min, B}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shorten(build_schedule(c.settings, c.state, Language::English)), c.expected) << c.name;
    }
}

TEST(NotifierBuildSchedule, EmptyWhenNotificationsAreOffOrTheTimerDoesNotRun) {
    // Both auto-starts are on and the timer runs, so the notification switch alone accounts for
    // the empty list.
    TimerSettings off = auto_start(true, true);
    off.notifications_enabled = false;
    EXPECT_TRUE(build_schedule(off, running(Phase::Focus, 1), Language::English).empty());

    TimerState paused = running(Phase::Focus, 1);
    paused.status = Paused{600.0};
    EXPECT_TRUE(build_schedule(auto_start(true, true), paused, Language::English).empty());

    TimerState idle = running(Phase::Break, 2);
    idle.status = Idle{};
    EXPECT_TRUE(build_schedule(auto_start(true, true), idle, Language::English).empty());
}

TEST(NotifierBuildSchedule, TextsFollowThePhaseThatEndsAndTheLanguage) {
    const TimerSettings settings = auto_start(true, true);
    // Starts at the third focus to reach the end of the cycle early: break end at 5, fourth focus
    // at 5 + 25 = 30, long break at 30 + 15 = 45. There are still eight notices, so the list runs
    // on into the next cycle.
    const auto en = build_schedule(settings, running(Phase::Focus, 3), Language::English);
    ASSERT_EQ(en.size(), 8u);
    EXPECT_EQ(en[0], (ScheduledNotice{"Focus Time Complete!", "Time to take a break", kEnd, ChimeKind::FocusDone}));
    EXPECT_EQ(en[1], (ScheduledNotice{"Break Complete!", "Ready to focus again?", kEnd + 5min, ChimeKind::BreakDone}));
    EXPECT_EQ(en[2], (ScheduledNotice{"Focus Time Complete!", "Cycle complete, time for a long break", kEnd + 30min,
                                      ChimeKind::CycleDone}));
    EXPECT_EQ(en[3], (ScheduledNotice{"Break Complete!", "Ready to focus again?", kEnd + 45min, ChimeKind::BreakDone}));

    const auto nl = build_schedule(settings, running(Phase::Focus, 3), Language::Dutch);
    ASSERT_EQ(nl.size(), 8u);
    EXPECT_EQ(nl[0].title, "Focustijd voltooid!");
    EXPECT_EQ(nl[0].body, "Tijd voor een pauze");
    EXPECT_EQ(nl[1].title, "Pauze voltooid!");
    EXPECT_EQ(nl[1].body, "Klaar om weer te focussen?");
    EXPECT_EQ(nl[2].body, "Cyclus voltooid, tijd voor een lange pauze");
    // The language may change the texts only; due times and chimes must match the English list one
    // by one.
    for (std::size_t i = 0; i < nl.size(); ++i) {
        EXPECT_EQ(nl[i].due, en[i].due);
        EXPECT_EQ(nl[i].chime, en[i].chime);
    }
}

TEST(NotifierBuildSchedule, LengthsFollowTheSettingsAndTheTimeScale) {
    TimerSettings settings = auto_start(true, true);
    settings.focus_minutes = 50;
    settings.break_minutes = 10;
    // One second to the minute turns the lengths into seconds: the break ends at 10, the next
    // focus at 10 + 50 = 60.
    settings.seconds_per_minute = 1.0;
    const auto notices = build_schedule(settings, running(Phase::Focus, 1), Language::English);
    ASSERT_EQ(notices.size(), 8u);
    EXPECT_EQ(notices[0].due, kEnd);
    EXPECT_EQ(notices[1].due, kEnd + 10s);
    EXPECT_EQ(notices[2].due, kEnd + 60s);
    // Three rounds of break and focus take 3 * 60 = 180 s, and the long break adds its default 15,
    // so the eighth notice is due at 195 s.
    EXPECT_EQ(notices[7].due, kEnd + 3 * 60s + 15s);  // the long break after focus 4
}

}  // namespace
}  // namespace fernlark
