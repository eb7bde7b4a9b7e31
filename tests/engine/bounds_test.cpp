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

TEST_F(EngineTest, AStoredPausedTimeIsBoundedWhenTheEngineIsMade) {
    struct Case {
        double stored;
        double kept;
    };
    const Case cases[] = {
        {1e308, kMaxPausedSeconds}, {kInf, kMaxPausedSeconds}, {kNaN, 0.0}, {-5.0, 0.0},
        {-kInf, 0.0},               {-0.0, 0.0},               {754.567, 754.567},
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
        Engine engine = make(auto_starts(true, true), running_until(Instant::max()));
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

}  // namespace
}  // namespace fltest
