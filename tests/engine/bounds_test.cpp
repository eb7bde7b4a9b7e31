// Values from the environment or a stored file that no real use produces:
// the engine must keep every end instant representable and in order, and
// never report a remaining time that is negative or not a number.
#include "engine_fixture.hpp"

#include <cmath>
#include <limits>

namespace fltest {
namespace {

using namespace fernlark;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_sane_remaining(const Engine& engine) {
    const double r = engine.remaining_seconds();
    EXPECT_FALSE(std::isnan(r));
    EXPECT_GE(r, 0.0);
    EXPECT_TRUE(std::isfinite(r));
}

TEST_F(EngineTest, AnyTimeScaleIsBroughtIntoBounds) {
    struct Case {
        double given;
        double used;
    };
    const Case cases[] = {
        {1e-300, kMinSecondsPerMinute}, {1e300, kMaxSecondsPerMinute},   {kInf, kMaxSecondsPerMinute},
        {kNaN, 60.0},                   {0.0, 60.0},                     {-1.0, 60.0},
        {-kInf, 60.0},                  {parse_time_scale("1e-300"), kMinSecondsPerMinute},
        {parse_time_scale("1e300"), kMaxSecondsPerMinute},               {0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TimerSettings settings;
        settings.seconds_per_minute = c.given;
        Engine engine = make(settings);
        EXPECT_EQ(engine.settings().seconds_per_minute, c.used);
        engine.apply(Toggle{});
        EXPECT_GT(end_of(engine.state()), now);
        expect_sane_remaining(engine);

        // The same through replace_settings, which must not see a change
        // where the bounded values agree.
        Engine other = make();
        other.replace_settings(settings);
        EXPECT_EQ(other.settings().seconds_per_minute, c.used);
        other.take_events();
        other.replace_settings(settings);
        EXPECT_TRUE(other.take_events().empty());
    }
}

TEST_F(EngineTest, AtTheSmallestScaleAChainOfPhasesStillMovesForward) {
    TimerSettings settings = auto_starts(true, true);
    settings.seconds_per_minute = 1e-300;
    settings.focus_minutes = settings.break_minutes = settings.long_break_minutes = 1;
    Engine engine = make(settings);
    engine.apply(Toggle{});
    engine.take_events();
    now += 100ms;  // 100 phases of one millisecond each
    engine.advance(true);
    const auto events = engine.take_events();
    EXPECT_EQ(phase_ends(events).size(), 100u);
    Instant previous{};
    for (const auto& r : records(events)) {
        EXPECT_GT(r.completed_at, previous);
        previous = r.completed_at;
        EXPECT_EQ(r.duration_seconds, 0u);
    }
    EXPECT_GT(end_of(engine.state()), now);
}

TEST_F(EngineTest, AtTheLargestScaleTheLongestPhaseEndsInsideTheInstantRange) {
    TimerSettings settings;
    settings.seconds_per_minute = 1e300;
    settings.focus_minutes = kMaxFocusMinutes;
    Engine engine = make(settings);
    engine.apply(Toggle{});
    const Instant end = end_of(engine.state());
    EXPECT_EQ(end, now + std::chrono::seconds(240'000'000));
    EXPECT_LT(end, Instant::max());
    now = end;
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).at(0).duration_seconds, 240'000'000u);
}

TEST_F(EngineTest, AStoredFocusLengthBeyondAnyLimitSaturates) {
    TimerState state;
    state.focus_minutes = std::numeric_limits<std::uint32_t>::max();
    TimerSettings settings;
    settings.seconds_per_minute = kMaxSecondsPerMinute;
    Engine engine = make(settings, state);
    engine.apply(Toggle{});
    const Instant end = end_of(engine.state());
    EXPECT_GT(end, now);
    expect_sane_remaining(engine);

    // Completing it records the longest duration the record can hold.
    now = end;
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).at(0).duration_seconds, std::numeric_limits<std::uint32_t>::max());
}

// More than the longest phase (240 scaled minutes) is the whole phase again;
// nothing, a negative time or not a number is nothing left.
TEST_F(EngineTest, AStoredPausedTimeIsBoundedWhenTheEngineIsMade) {
    struct Case {
        double stored;
        double kept;
    };
    const Case cases[] = {
        {1e308, 1500.0}, {kInf, 1500.0}, {std::numeric_limits<double>::max(), 1500.0},
        {14400.0, 14400.0}, {14400.001, 1500.0}, {kNaN, 0.0}, {-5.0, 0.0},
        {-kInf, 0.0},    {-0.0, 0.0},    {754.567, 754.567},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        now = at(10);
        TimerState state;
        state.status = Paused{c.stored};
        Engine engine = make({}, state);
        EXPECT_EQ(paused_seconds(engine.state()), c.kept);
        expect_sane_remaining(engine);

        now = at(11);
        engine.apply(Toggle{});
        const Instant end = end_of(engine.state());
        EXPECT_GE(end, now);
        EXPECT_EQ(end, now + std::chrono::milliseconds(std::llround(c.kept * 1000)));
        expect_sane_remaining(engine);
        EXPECT_EQ(engine.remaining_seconds(), c.kept);
    }
}

TEST_F(EngineTest, AResumedPhaseWithNothingLeftEndsAtTheNextAdvance) {
    TimerState state;
    state.status = Paused{kNaN};
    Engine engine = make({}, state);
    engine.apply(Toggle{});
    EXPECT_EQ(end_of(engine.state()), now);
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).size(), 1u);
}

TEST_F(EngineTest, StoredEndsAtTheEdgesOfTheInstantRange) {
    {
        // An end beyond the longest phase starts the phase over from now.
        Engine engine = make(auto_starts(true, true), running_until(Instant::max()));
        EXPECT_EQ(end_of(engine.state()), now + 25min);
        EXPECT_EQ(state_changes(engine.take_events()), 1u);
        engine.advance(false);
        EXPECT_TRUE(engine.take_events().empty());
        expect_sane_remaining(engine);
        engine.apply(Toggle{});
        EXPECT_GE(paused_seconds(engine.state()), 0.0);
        engine.apply(Toggle{});
        EXPECT_GT(end_of(engine.state()), now);
        EXPECT_LE(end_of(engine.state()), now + std::chrono::seconds(static_cast<long>(kMaxPausedSeconds)));
    }
    {
        Engine engine = make({}, running_until(Instant::min()));
        engine.advance(false);
        const auto recs = records(engine.take_events());
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].completed_at, Instant::min());
        EXPECT_TRUE(is_idle(engine.state()));
    }
}

TEST_F(EngineTest, AClockAtTheEndOfTimeStillCompletesAtMost256Phases) {
    Engine engine = make(auto_starts(true, true), running_until(at(10, 25)));
    now = Instant::max();
    engine.advance(true);
    const auto events = engine.take_events();
    EXPECT_EQ(phase_ends(events).size(), 256u);
    Instant previous{};
    for (const auto& r : records(events)) {
        EXPECT_GT(r.completed_at, previous);
        previous = r.completed_at;
    }
    EXPECT_GT(end_of(engine.state()), previous);
}

// A running end later than now plus the longest phase the settings allow
// (240 scaled minutes) comes from a clock set back or an edited file: the
// phase starts over from now, when the engine is made and whenever an advance
// finds it.
TEST_F(EngineTest, ARunningEndBeyondTheLongestPhaseStartsTheCurrentPhaseOverFromNow) {
    struct Case {
        const char* what;
        TimerState state;
        double seconds_per_minute;
        Instant end;       // as stored
        Instant kept_end;  // after the engine is made at 10:00
        std::chrono::milliseconds length;  // of the current phase
    };
    TimerState long_focus = running_until({});
    long_focus.focus_minutes = 300;  // a stored length beyond the settings' limit
    TimerState extension = running_until({});
    extension.is_extension = true;
    const Case cases[] = {
        {"ten days ahead", running_until({}), 60.0, at(10) + std::chrono::days(10), at(10, 25), 25min},
        {"just past 240 minutes", running_until({}), 60.0, at(14, 0, 0, 1), at(10, 25), 25min},
        {"exactly 240 minutes", running_until({}), 60.0, at(14), at(14), 25min},
        {"a long break", running_until({}, Phase::Break, 4), 60.0, at(15), at(10, 15), 15min},
        {"an extension", extension, 60.0, at(15), at(10, 5), 5min},
        {"a stored focus of 300 minutes", long_focus, 60.0, at(15), at(15), 300min},
        {"a stored focus of 300 minutes, further", long_focus, 60.0, at(15, 0, 0, 1), at(15), 300min},
        {"at a scale of 1", running_until({}), 1.0, at(10, 4, 1), at(10, 0, 25), 25s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerSettings settings;
        settings.seconds_per_minute = c.seconds_per_minute;
        TimerState state = c.state;
        state.status = Running{c.end};
        now = at(10);
        Engine engine = make(settings, state);
        EXPECT_EQ(end_of(engine.state()), c.kept_end);
        EXPECT_EQ(state_changes(engine.take_events()), c.kept_end == c.end ? 0u : 1u);
        EXPECT_LE(engine.remaining_seconds(), 300 * 60.0);

        // The clock set back by a day while the phase runs.
        now = at(10) - std::chrono::days(1);
        engine.advance(false);
        EXPECT_EQ(end_of(engine.state()), now + c.length);
        const auto events = engine.take_events();
        EXPECT_EQ(state_changes(events), 1u);
        EXPECT_TRUE(phase_ends(events).empty());
        engine.advance(false);
        EXPECT_TRUE(engine.take_events().empty());
    }
}

}  // namespace
}  // namespace fltest
