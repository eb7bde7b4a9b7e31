// When frames are due: the pure schedule, then the application object driven
// with a simulated clock the way the window's loop drives it, counting the
// frames that would be presented.
#include <gmock/gmock.h>

#include <cmath>

#include "app/app_fixture.hpp"
#include "app/frame_schedule.hpp"
#include "platform/frame_damage.hpp"
#include "text/format.hpp"

using namespace fernlark;
using namespace std::chrono;
using fltest::AppFixture;

namespace {

const Instant kEnd = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 10h + 25min};

std::uint64_t shown_seconds(Instant end, Instant now) { return ceil_seconds(remaining_seconds(end, now)); }

TEST(FrameSchedule, StepBoundaryIsTheFirstInstantTheCountdownShowsOneLess) {
    for (double left : {1499.2, 1499.0, 0.4, 59.999, 1.0}) {
        const Instant now = kEnd - milliseconds(static_cast<std::int64_t>(std::llround(left * 1000)));
        const Instant at = next_step_boundary(kEnd, now, 1.0);
        ASSERT_GT(at, now) << left;
        EXPECT_EQ(shown_seconds(kEnd, at), shown_seconds(kEnd, now) - 1) << left;
        EXPECT_EQ(shown_seconds(kEnd, at - nanoseconds(1)), shown_seconds(kEnd, now)) << left << ": not late";
    }
    // Whole minutes: 24 min 0.2 s left shows 25 min until 24 min are left.
    const Instant now = kEnd - 24min - 200ms;
    EXPECT_EQ(next_step_boundary(kEnd, now, 60.0), kEnd - 24min - 1ms + 1ns);
}

TEST(FrameSchedule, WhatIsDueWithTheClockAlone) {
    TimerSettings settings;
    TimerState running;
    running.status = Running{kEnd};
    const Instant now = kEnd - 1000s - 300ms;
    const Instant midnight = Instant{sys_days{2026y / December / 17d}.time_since_epoch()};

    // Minutes and seconds: the next displayed second, 0.3 s away.
    EXPECT_EQ(next_timed_change({now, running, settings, std::nullopt, false, 140.0f, midnight}),
              kEnd - 1000s - 1ms + 1ns);

    // Whole minutes: the arc's end moves a pixel every 1500 / (2π 140) s;
    // without a dial (another page) only the minute counts.
    settings.show_seconds = false;
    const auto with_dial = next_timed_change({now, running, settings, std::nullopt, false, 140.0f, midnight});
    ASSERT_TRUE(with_dial);
    EXPECT_LE(*with_dial - now, milliseconds(1800));
    EXPECT_EQ(next_timed_change({now, running, settings, std::nullopt, false, 0.0f, midnight}), kEnd - 960s - 1ms + 1ns);

    // Idle: only local midnight, or a deadline before it.
    TimerState idle;
    EXPECT_EQ(next_timed_change({now, idle, settings, std::nullopt, false, 140.0f, midnight}), midnight);
    EXPECT_EQ(next_timed_change({now, idle, settings, std::nullopt, false, 140.0f, std::nullopt}), std::nullopt);
    EXPECT_EQ(next_timed_change({now, idle, settings, now + 8s, false, 140.0f, midnight}), now + 8s);

    // The offer of extra focus ends when 60 s of the break have run; with a
    // time scale the break's length need not be whole seconds, so that end
    // falls between two displayed seconds.
    settings.show_seconds = true;
    settings.seconds_per_minute = 60.1;  // a 5-minute break of 300.5 s
    TimerState rest;
    rest.phase = Phase::Break;
    rest.status = Running{now + 300500ms};
    EXPECT_EQ(next_timed_change({now + 59900ms, rest, settings, std::nullopt, true, 0.0f, midnight}), now + 60s);
    EXPECT_EQ(next_timed_change({now + 59900ms, rest, settings, std::nullopt, false, 0.0f, midnight}),
              now + 60500ms - 1ms + 1ns);
}

TEST(FrameSchedule, NextLocalMidnight) {
    {
    fltest::ScopedEnv tz("TZ", "Europe/Amsterdam");
    tzset();
    // 16 Dec 2026 22:30 UTC is 23:30 in Amsterdam: midnight is 23:00 UTC.
    const Instant now = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 22h + 30min};
    EXPECT_EQ(next_local_midnight(now), Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 23h});
    // The night the clocks go back (25 October 2026) is an hour longer.
    const Instant october = Instant{sys_days{2026y / October / 24d}.time_since_epoch() + 23h};  // 01:00 CEST on the 25th
    EXPECT_EQ(next_local_midnight(october), Instant{sys_days{2026y / October / 25d}.time_since_epoch() + 23h});
    }
    tzset();
}

// The window's loop with a simulated clock: sleeps as long as the
// application asks (rounded up to whole milliseconds, as the event wait
// does), runs a frame, and presents it when its draw lists differ from the
// frame on screen.
class FramePacing : public AppFixture {
protected:
    struct Presented {
        Instant at;
        std::string title;
        long pixels = 0;
        bool full = false;
    };
    struct Run {
        int frames = 0;
        std::vector<Presented> presents;
    };

    Run run_for(nanoseconds span) {
        Run run;
        const Instant stop = now + span;
        while (true) {
            const std::optional<double> wait = app->seconds_until_next_frame();
            if (!wait) break;
            const Instant next = now + milliseconds(static_cast<std::int64_t>(std::ceil(*wait * 1000.0)) + 1);
            if (next > stop) break;
            now = next;
            frame();
            ++run.frames;
            const DamagePlan plan = damage.compare(ImGui::GetDrawData(), false);
            if (plan.present) {
                damage.presented();
                run.presents.push_back({now, window.title, plan.pixels, plan.full});
            }
        }
        now = stop;
        return run;
    }

    void first_frame() {
        frame();
        damage.compare(ImGui::GetDrawData(), true);
        damage.presented();
    }

    FrameDamage damage;
};

TEST_F(FramePacing, RunningWithSecondsPresentsOncePerDisplayedSecondAtItsBoundary) {
    start();
    app->carry_out(Toggle{});
    const Instant end = std::get<Running>(app->engine().state().status).end;
    first_frame();
    now += 300ms;  // the loop starts mid-second
    const Run run = run_for(20s);
    EXPECT_EQ(run.frames, 20);
    ASSERT_EQ(run.presents.size(), 20u);
    for (const Presented& p : run.presents) {
        // Drawn within a millisecond after the digit changed, never before.
        const nanoseconds into = (end - p.at) % 1s;
        EXPECT_GE(into, 998ms) << "late: " << (1s - into).count() << " ns";
        EXPECT_FALSE(p.full);
        // The digits and the arc's end: a few percent of the 460 × 760 window.
        EXPECT_LT(p.pixels, 460 * 760 / 20);
        EXPECT_EQ(p.title, window_title(status_line(app->engine().state(), app->engine().settings(), p.at, Language::English)));
    }
    EXPECT_NE(run.presents.front().title, run.presents.back().title);
}

TEST_F(FramePacing, IdleSleepsUntilTheNextEvent) {
    start();
    first_frame();
    const Run run = run_for(60s);
    EXPECT_EQ(run.frames, 0);
    // The only instant due is local midnight (the fixture's clock reads 10:00 UTC, TZ=UTC).
    const auto wait = app->seconds_until_next_frame();
    ASSERT_TRUE(wait);
    EXPECT_NEAR(*wait, 13.0 * 3600.0 + 59 * 60, 1.0);
}

TEST_F(FramePacing, WholeMinutesPresentWhenTheMinuteOrTheArcsPixelChanges) {
    put("settings.json", R"({"show_seconds": false})");
    start();
    app->carry_out(Toggle{});
    first_frame();
    const Run run = run_for(121s);
    // A 25-minute phase on a ring of radius 140: 2π·140 / 1500 ≈ 0.59 pixels a second.
    const double per_second = 2.0 * 3.14159265 * 140.0 / 1500.0;
    EXPECT_NEAR(static_cast<double>(run.presents.size()), 121.0 * per_second, 3.0);
    EXPECT_EQ(run.frames, static_cast<int>(run.presents.size()));
    // The title changes once, at the minute: "25 min" then "24 min" then "23 min".
    EXPECT_EQ(window.title, "Focus Time \u00B7 23 min \u2013 Fernlark");
}

TEST_F(FramePacing, PhaseEndAndUndoDeadlineAreMetOnTime) {
    put("settings.json", R"({"focus_minutes": 1})");
    start();
    app->carry_out(Toggle{});
    const Instant end = std::get<Running>(app->engine().state().status).end;
    first_frame();
    take_chimes();
    run_for(end - now + 500ms);
    EXPECT_EQ(app->sessions().size(), 1u);
    ASSERT_EQ(take_chimes(), std::vector<ChimeKind>{ChimeKind::FocusDone});
    // The break waits idle; a skip leaves an undo notice for 8 s.
    app->carry_out(Skip{});
    const Instant skipped = now;
    Run run = run_for(7s);
    EXPECT_EQ(run.frames, 0) << "nothing shown changes while the notice stands";
    run = run_for(2s);
    ASSERT_EQ(run.frames, 1);
    EXPECT_LE(run.presents.at(0).at - (skipped + 8s), 2ms);
    EXPECT_FALSE(app->engine().can_undo());
}

}  // namespace
