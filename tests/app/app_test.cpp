// The frame update and start-up of the application object, with real files.
#include <gmock/gmock.h>

#include "app/app_fixture.hpp"
#include "store/formats.hpp"

using namespace fernlark;
using namespace std::chrono;
using fltest::AppFixture;
using ::testing::HasSubstr;

namespace {

template <class T>
int count_of(const std::vector<NotifierMessage>& messages) {
    int n = 0;
    for (const auto& m : messages) n += std::holds_alternative<T>(m) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(AppFixture, FirstStartInAnEmptyDirectoryWritesNothingUntilSomethingChanges) {
    start();
    frame();
    frame();
    EXPECT_FALSE(exists("settings.json"));
    EXPECT_FALSE(exists("timer.json"));
    EXPECT_FALSE(exists("sessions.json"));
    EXPECT_EQ(window.title, "Fernlark");
}

TEST_F(AppFixture, CatchUpAtStartStoresSessionsBeforeTheFirstFrameWithoutAChime) {
    put("settings.json", R"({"auto_start_break": true, "auto_start_focus": true})");
    // The stored end lies 37 minutes before the clock set below, so four phase ends are already
    // due when start() loads this. Only the two focus ends become sessions; the breaks leave no
    // entry.
    put("timer.json", R"({"phase": "focus", "cycle_index": 1, "status": {"kind": "running", "end": "2026-12-16T09:25:00Z"}})");
    now = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 10h + 2min};  // 10:02
    start();
    // Focus 1 ended 09:25, break to 09:30, focus 2 ended 09:55, break 2 runs to 10:00,
    // focus 3 runs to 10:25.
    ASSERT_EQ(app->sessions().size(), 2u);
    EXPECT_THAT(file("sessions.json"), HasSubstr("2026-12-16T09:25:00Z"));
    EXPECT_THAT(file("sessions.json"), HasSubstr("2026-12-16T09:55:00Z"));
    EXPECT_THAT(file("timer.json"), HasSubstr("2026-12-16T10:25:00Z"));
    EXPECT_TRUE(take_chimes().empty());
    // One schedule covers the whole catch-up, not one for each phase passed through.
    EXPECT_EQ(count_of<Schedule>(take_notes()), 1);
}

TEST_F(AppFixture, PhaseEndChimesInTheForegroundOnly) {
    for (bool focused : {true, false}) {
        fltest::TempDir fresh;
        // Each round gets an empty directory, or the second would load the timer and session that
        // the first stored. The swap at the end of the round puts the fixture's own directory back
        // before fresh goes out of scope.
        dir.swap(fresh);
        start();
        window.focus = focused;
        app->carry_out(Toggle{});
        // The start chime answers the click itself and is expected with either focus value; only
        // the chime at the phase end depends on focus.
        EXPECT_EQ(take_chimes(), std::vector<ChimeKind>{ChimeKind::Start});
        // Exactly the default focus length: a phase counts as over once the clock reaches its end,
        // not just after it.
        now += 25min;
        frame();
        const std::vector<ChimeKind> expected = focused ? std::vector<ChimeKind>{ChimeKind::FocusDone} : std::vector<ChimeKind>{};
        EXPECT_EQ(take_chimes(), expected) << (focused ? "foreground" : "background");
        EXPECT_EQ(app->sessions().size(), 1u);
        dir.swap(fresh);
    }
}

TEST_F(AppFixture, SoundOffSendsNoChimeAtAll) {
    put("settings.json", R"({"sound_enabled": false})");
    start();
    app->carry_out(Toggle{});
    now += 25min;
    frame();
    EXPECT_TRUE(take_chimes().empty());
}

TEST_F(AppFixture, SettingsCommitWritesLimitsAndReplacesTheEngineCopy) {
    start();
    // Drops the messages sent by start(), so the counts below cover the commit alone.
    take_notes();
    TimerSettings s = app->settings_being_edited();
    s.user_name = "Ada";
    s.weekly_goal = 0;
    app->commit_settings(s);
    EXPECT_THAT(file("settings.json"), HasSubstr("\"user_name\": \"Ada\""));
    // The limit raises 0 to 1 before the value is written. The comma in the pattern keeps a value
    // such as 10 from matching.
    EXPECT_THAT(file("settings.json"), HasSubstr("\"weekly_goal\": 1,"));
    EXPECT_EQ(app->engine().settings().weekly_goal, 1u);
    // A name change alone still rewrites timer.json and sends the schedule.
    EXPECT_TRUE(exists("timer.json"));
    const auto notes = take_notes();
    EXPECT_EQ(count_of<SoundEnabled>(notes), 1);
    EXPECT_GE(count_of<Schedule>(notes), 1);

    // Unchanged values: settings.json and the messages still go out.
    std::filesystem::remove(dir / "settings.json");
    app->commit_settings(app->settings_being_edited());
    EXPECT_TRUE(exists("settings.json"));
    const auto again = take_notes();
    EXPECT_EQ(count_of<SoundEnabled>(again), 1);
    EXPECT_EQ(count_of<Schedule>(again), 1);
}

TEST_F(AppFixture, PausedPhaseIsShortenedToANewShorterLength) {
    struct Case {
        std::uint32_t focus_minutes;
        double remaining;
    };
    // Pausing 5 minutes into a 25-minute focus leaves 1200 s. A new length of 10 minutes is 600 s,
    // below that, so the rest is cut to 600. A length of 30 minutes is 1800 s, so the 1200 s stay:
    // a longer setting adds nothing to a paused phase.
    for (const Case& c : {Case{10, 600.0}, Case{30, 1200.0}}) {
        fltest::TempDir fresh;
        dir.swap(fresh);
        start();
        app->carry_out(Toggle{});
        now += 5min;
        app->carry_out(Toggle{});  // paused with 20 minutes left
        TimerSettings s = app->settings_being_edited();
        s.focus_minutes = c.focus_minutes;
        app->commit_settings(s);
        EXPECT_EQ(app->engine().state().status, Status{Paused{c.remaining}}) << c.focus_minutes;
        EXPECT_THAT(file("timer.json"), HasSubstr(c.remaining == 600.0 ? "600.0" : "1200.0"));
        dir.swap(fresh);
    }
}

TEST_F(AppFixture, LanguageIsResolvedAnewOnCommit) {
    // The saved settings name no language, so the preferred one from the start-up configuration
    // decides until the commit below sets one explicitly.
    start({.preferred_language = "nl_NL.UTF-8"});
    EXPECT_EQ(app->language(), Language::Dutch);
    TimerSettings s = app->settings_being_edited();
    s.language = Language::English;
    app->commit_settings(s);
    EXPECT_EQ(app->language(), Language::English);
}

TEST_F(AppFixture, StatisticsRebuildOnHistoryChangesAndAtMidnightOnly) {
    // One second before midnight in UTC, the zone the fixture sets. The 200 ms step stays on the
    // 16th at 23:59:59.2, and the next 1 s step lands at 00:00:00.2 on the 17th.
    now = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 23h + 59min + 59s};
    start();
    frame();
    EXPECT_EQ(app->snapshot_date(), year_month_day{2026y / December / 16d});
    const LocalDateTime built = app->snapshot().built_at;
    now += 200ms;
    frame();
    EXPECT_EQ(app->snapshot().built_at, built) << "no rebuild without a reason";
    now += 1s;  // past midnight
    frame();
    EXPECT_EQ(app->snapshot_date(), year_month_day{2026y / December / 17d});

    // A one-minute focus lets a session complete at about 00:01 on the new day, so it must show up
    // both in the history and in today's count.
    app->commit_settings([&] {
        TimerSettings s = app->settings_being_edited();
        s.focus_minutes = 1;
        return s;
    }());
    app->carry_out(Toggle{});
    now += 1min;
    frame();
    EXPECT_EQ(app->snapshot().sessions.size(), 1u);
    EXPECT_EQ(today_sessions(app->snapshot()), 1u);
}

TEST_F(AppFixture, TitleFollowsTheStatusLineAndIsSetOnlyWhenItChanges) {
    start();
    frame();
    EXPECT_EQ(window.title, "Fernlark");
    // Taken after the first frame, so the initial title does not count as a change.
    const int changes = window.title_changes;
    frame();
    EXPECT_EQ(window.title_changes, changes);
    app->carry_out(Toggle{});
    frame();
    EXPECT_EQ(window.title, "Focus Time \u00B7 25:00 \u2013 Fernlark");
    now += 1min + 100ms;  // 23:59.9 left reads 24:00: seconds round up
    frame();
    EXPECT_EQ(window.title, "Focus Time \u00B7 24:00 \u2013 Fernlark");
    // 23:58.9 are left now, which rounds up to 23:59.
    now += 1s;
    frame();
    EXPECT_EQ(window.title, "Focus Time \u00B7 23:59 \u2013 Fernlark");
}

TEST_F(AppFixture, CloseRequestQuitsWithoutATrayEvenWithCloseToTrayOn) {
    put("settings.json", R"({"close_to_tray": true})");
    start();
    // The saved close_to_tray alone does not keep the program running: the close request still
    // ends in wants_exit().
    frame({.close_requested = true});
    EXPECT_TRUE(app->wants_exit());
}

TEST_F(AppFixture, ForegroundChangesAreSentOnce) {
    start();
    take_notes();
    // Two frames pass without focus but only one message may arrive, since it reports the change
    // and not the state. Regaining focus is a change again and sends one more.
    window.focus = false;
    frame();
    frame();
    auto notes = take_notes();
    ASSERT_EQ(count_of<Foreground>(notes), 1);
    window.focus = true;
    frame();
    EXPECT_EQ(count_of<Foreground>(take_notes()), 1);
}

TEST_F(AppFixture, SampleModeNeverWritesIntoTheDataDirectory) {
    put("sessions.json", "[\n  {\n    \"completed_at\": \"2026-01-01T09:00:00Z\",\n    \"duration_seconds\": 1500\n  }\n]");
    put("timer.json", "{}");
    const std::string sessions_before = file("sessions.json");
    start({.demo = true});
    // The file in the directory holds a single session, so more than 50 can only come from the
    // sample data.
    EXPECT_GT(app->sessions().size(), 50u);
    EXPECT_EQ(app->engine().state().intention, "Thesis chapter 2");
    now += 872s;  // the sample session completes
    frame();
    // Completing a session, clicking and exiting are all exercised here, as each could otherwise
    // trigger a save.
    app->carry_out(Toggle{});
    app->on_exit();
    EXPECT_EQ(file("sessions.json"), sessions_before);
    EXPECT_EQ(file("timer.json"), "{}");
    EXPECT_FALSE(exists("settings.json"));
    // Looks at every entry, not just the known names, so a file left under any other name fails
    // the test too.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "sessions.json" || name == "timer.json") << name;
    }
}
