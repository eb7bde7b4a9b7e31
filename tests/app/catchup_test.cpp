// The catch-up of phases that ended while the program was closed or the
// computer slept, through the application object with real files: it never
// bursts into chimes, every due session is stored, and an action meets the
// phase that runs now.
#include <gmock/gmock.h>

#include "app/app_fixture.hpp"
#include "store/formats.hpp"

using namespace fernlark;
using namespace std::chrono;
using fltest::AppFixture;
using ::testing::HasSubstr;

namespace {

constexpr const char* kBothAutoStarts = R"({"auto_start_break": true, "auto_start_focus": true})";
// A cycle of 25 + 5 + 25 + 5 + 25 + 5 + 25 + 15 minutes.
constexpr minutes kCycle{130};

class CatchUp : public AppFixture {
protected:
    // Focus 1 started at 10:00 with both auto-starts on.
    void start_running() {
        put("settings.json", kBothAutoStarts);
        start();
        app->carry_out(Toggle{});
        frame();
        take_chimes();
        take_notes();
    }

    std::vector<Schedule> schedules() {
        std::vector<Schedule> out;
        for (auto& m : take_notes()) {
            if (auto* s = std::get_if<Schedule>(&m)) out.push_back(std::move(*s));
        }
        return out;
    }

    TimerState stored_timer() const {
        auto parsed = parse_timer(file("timer.json"));
        EXPECT_TRUE(parsed) << parsed.error();
        return parsed ? parsed.value() : TimerState{};
    }
};

// 300 days hold 3323 whole cycles and 10 minutes: focus 1 of the next cycle
// runs. A click in the first frame after the computer wakes pauses that
// phase, and all 13 292 sessions are stored first, each at its end.
TEST_F(CatchUp, AClickAfterA300DaySuspendPausesTheCurrentPhaseAfterStoringEverySession) {
    start_running();
    const Instant started = now;
    now += days(300);
    app->carry_out(Toggle{});

    ASSERT_EQ(app->sessions().size(), 3323u * 4);
    EXPECT_EQ(app->sessions().front().completed_at, started + 25min);
    EXPECT_EQ(app->sessions().back().completed_at, started + 3323 * kCycle - 15min);
    const auto stored = parse_sessions(file("sessions.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 3323u * 4);

    const TimerState timer = stored_timer();
    EXPECT_EQ(timer.phase, Phase::Focus);
    EXPECT_EQ(timer.cycle_index, 1u);
    EXPECT_EQ(timer.status, Status{Paused{15 * 60.0}});
    // One chime, the click's own; nothing for thousands of phase ends.
    EXPECT_EQ(take_chimes(), std::vector<ChimeKind>{ChimeKind::Pause});
    const auto sent = schedules();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().notices.empty());  // paused: nothing to announce
}

// The same wake-up with no click: the first frame completes everything that is
// over. The latest phase end is announced only when it lies at most a minute
// in the past, and every schedule sent holds only ends still to come.
TEST_F(CatchUp, AFrameAfterASuspendCompletesEverythingAndChimesAtMostForTheLatestEnd) {
    const struct {
        const char* what;
        nanoseconds after_latest_end;
        std::vector<ChimeKind> chimes;
    } cases[] = {
        {"ten minutes after", 10min, {}},
        {"half a minute after", 30s, {ChimeKind::BreakDone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fltest::TempDir fresh;
        dir.swap(fresh);
        now = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 10h};
        start_running();
        const Instant latest_end = now + 3323 * kCycle;  // the long break of the last whole cycle
        now = latest_end + c.after_latest_end;
        frame();
        EXPECT_EQ(app->sessions().size(), 3323u * 4);
        EXPECT_EQ(take_chimes(), c.chimes);
        EXPECT_EQ(app->engine().state().phase, Phase::Focus);
        EXPECT_EQ(std::get<Running>(app->engine().state().status).end, latest_end + 25min);
        for (const Schedule& s : schedules()) {
            for (const ScheduledNotice& n : s.notices) EXPECT_GT(n.due, now);
        }
        frame();
        EXPECT_TRUE(take_chimes().empty());
        dir.swap(fresh);
    }
}

// A program started 300 days after its timer began stores every session before
// the first frame, without a chime, and its first schedule looks ahead only.
TEST_F(CatchUp, StartingAfter300DaysStoresEverySessionBeforeTheFirstFrameInSilence) {
    put("settings.json", kBothAutoStarts);
    put("timer.json", R"({"phase": "focus", "cycle_index": 1, "status": {"kind": "running", "end": ")" +
                          format_instant(now + 25min) + R"("}})");
    now += days(300);
    start();
    EXPECT_EQ(app->sessions().size(), 3323u * 4);
    EXPECT_EQ(stored_timer().status, app->engine().state().status);
    const auto sent = schedules();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_FALSE(sent[0].notices.empty());
    EXPECT_EQ(sent[0].notices.front().due, now + 15min);
    frame();
    frame();
    EXPECT_TRUE(take_chimes().empty());
    EXPECT_EQ(window.title, "Focus Time \u00B7 15:00 \u2013 Fernlark");
}

// Stored values no phase can have: an end ten days ahead (a clock set back, an
// edited file) and a remaining time of 1e400, also inside an unknown key.
TEST_F(CatchUp, StoredTimesBeyondTheLongestPhaseStartTheCurrentPhaseOver) {
    const struct {
        std::string timer;
        const char* title;
    } cases[] = {
        {R"({"status": {"kind": "running", "end": ")" + format_instant(now + days(10)) + R"("}})",
         "Focus Time \u00B7 25:00 \u2013 Fernlark"},
        {R"({"phase": "break", "status": {"kind": "paused", "remaining_seconds": 1e400}, "note": -1e400})",
         "Break Time \u00B7 5:00 (Paused) \u2013 Fernlark"},
        {R"({"status": {"kind": "paused", "remaining_seconds": )" + std::string(400, '7') + "}}",
         "Focus Time \u00B7 25:00 (Paused) \u2013 Fernlark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        fltest::TempDir fresh;
        dir.swap(fresh);
        put("timer.json", c.timer);
        start();
        frame();
        EXPECT_EQ(window.title, c.title);
        dir.swap(fresh);
    }
    // The running end brought back is stored at once.
    put("timer.json", cases[0].timer);
    start();
    EXPECT_EQ(stored_timer().status, Status{Running{now + 25min}});
}

}  // namespace
