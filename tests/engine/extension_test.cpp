// The offer of extra focus at the start of a break, and what a granted
// extension adds to the last session.
#include "engine_fixture.hpp"

#include <gmock/gmock.h>

#include <cctype>
#include <ostream>
#include <string>

namespace fltest {
namespace {

using namespace fernlark;

// Moves the fixture's `now`, lets the engine catch up with `advance` or `apply`, and reads back
// the offer, the state and the queued events. The order matters: `now` has to be set before the
// call that should see it, and `take_events` empties the queue, so a test drains it before the
// step it wants to judge. The table covers when the offer stands; the single tests after it cover
// a pause, repeated extensions, scaled minutes, a late request and a skipped extension.
enum class EndedBy { Clock, Skip };

struct OfferCase {
    const char* what;
    std::uint32_t cycle_index;
    bool auto_start_break;
    EndedBy ended_by;
    std::chrono::milliseconds after_end;
    bool on_offer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OfferCase. Failures then show the row's description instead of the raw bytes of the struct.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.what; }

class ExtensionOfferTest : public EngineTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ExtensionOfferTest, HoldsOnlyAfterAFocusEndedByItsClock) {
    const OfferCase& c = GetParam();
    Engine engine = make(auto_starts(c.auto_start_break, false), running_until(at(10, 25), Phase::Focus, c.cycle_index));
    // `after_end` counts from here: the planned end at 10:25, or 10:10 where the row skips the
    // focus early.
    Instant ended = at(10, 25);
    if (c.ended_by == EndedBy::Skip) {
        ended = now = at(10, 10);
        engine.apply(Skip{});
    }
    now = ended + c.after_end;
    // One call has to catch up with everything since the start. In the 300'000 ms row `now` is
    // 10:30, so it passes both the end of the focus and the end of the five-minute break.
    engine.advance(false);
    EXPECT_EQ(engine.extension_on_offer(), c.on_offer);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ExtensionOfferTest,
    ::testing::Values(
        // A break that starts by itself: the first 60 real seconds only.
        OfferCase{"running break at its start", 2, true, EndedBy::Clock, 0ms, true},
        OfferCase{"running break after 59.999 s", 2, true, EndedBy::Clock, 59'999ms, true},
        OfferCase{"running break after 60 s", 2, true, EndedBy::Clock, 60'000ms, false},
        OfferCase{"the break is over", 2, true, EndedBy::Clock, 300'000ms, false},
        // A break that waits for the user: as long as it stays idle.
        OfferCase{"idle break at once", 2, false, EndedBy::Clock, 0ms, true},
        OfferCase{"idle break an hour later", 2, false, EndedBy::Clock, 3'600'000ms, true},
        // A skipped focus earns nothing.
        OfferCase{"after a skip, idle break", 2, false, EndedBy::Skip, 0ms, false},
        OfferCase{"after a skip, running break", 2, true, EndedBy::Skip, 1'000ms, false},
        // The long break after focus 4 offers it too.
        OfferCase{"long break at its start", 4, true, EndedBy::Clock, 30'000ms, true},
        OfferCase{"long break after 60 s", 4, true, EndedBy::Clock, 60'000ms, false},
        OfferCase{"idle long break", 4, false, EndedBy::Clock, 600'000ms, true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must be
        // unique within the suite. "running break after 59.999 s" becomes
        // "running_break_after_59_999_s", so two rows may not differ in punctuation alone.
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast is needed because `isalnum` is undefined for a negative `char`.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(EngineTest, APausedBreakHidesTheOfferUntilResumed) {
    Engine engine = make(auto_starts(true, false), running_until(at(10, 25)));
    now = at(10, 25, 10);
    engine.advance(false);
    ASSERT_TRUE(engine.extension_on_offer());
    // Pauses the break after 10 of its 60 offer seconds.
    engine.apply(Toggle{});
    EXPECT_FALSE(engine.extension_on_offer());
    // A refused Extend returns the same chime as a granted one, so the phase check below is what
    // shows the refusal.
    EXPECT_EQ(engine.apply(Extend{}), ChimeKind::Start);
    EXPECT_EQ(engine.state().phase, Phase::Break);
    now = at(10, 40);  // a long pause does not use up the window: the break has run 10 s
    engine.apply(Toggle{});
    EXPECT_TRUE(engine.extension_on_offer());
}

TEST_F(EngineTest, TwoExtensionsInARowAdd600SecondsToTheLastSession) {
    TimerState state = running_until(at(10, 25), Phase::Focus, 3);
    state.intention = "Thesis";
    Engine engine = make({}, state);
    now = at(10, 25);
    engine.advance(false);
    // Takes the record of the focus itself out of the queue, so that the loop sees only what the
    // extensions produce.
    EXPECT_EQ(records(engine.take_events()).size(), 1u);

    std::uint32_t added = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Round one extends from 10:25:30 to 10:30:30, round two from 10:31:00 to 10:36:00. The
        // second offer shows that an extension which runs out earns a new one.
        now += 30s;
        ASSERT_TRUE(engine.extension_on_offer());
        EXPECT_EQ(engine.apply(Extend{}), ChimeKind::Start);
        EXPECT_EQ(state_changes(engine.take_events()), 1u);
        EXPECT_EQ(engine.state().phase, Phase::Focus);
        EXPECT_TRUE(engine.state().is_extension);
        EXPECT_EQ(engine.state().cycle_index, 3u);
        EXPECT_EQ(engine.state().intention, "Thesis");
        // Granting an extension clears the last transition; a refused one leaves it in place, as
        // the test of the late request checks.
        EXPECT_FALSE(engine.last_transition().has_value());
        EXPECT_FALSE(engine.extension_on_offer());
        EXPECT_EQ(end_of(engine.state()), now + 300s);
        EXPECT_DOUBLE_EQ(engine.remaining_seconds(), 300.0);

        now += 300s;
        engine.advance(false);
        const auto events = engine.take_events();
        // An extension never becomes a session of its own. Its length travels in
        // ExtendLastSession, 300 s each round, which gives the 600 checked at the end.
        EXPECT_TRUE(records(events).empty());
        const auto extended = events_of<ExtendLastSession>(events);
        ASSERT_EQ(extended.size(), 1u);
        added += extended[0].seconds;
        const auto ends = phase_ends(events);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FALSE(ends[0].finished_was_break);
        EXPECT_EQ(phase_end_chime(ends[0], true), ChimeKind::FocusDone);
        EXPECT_EQ(engine.state().phase, Phase::Break);
        EXPECT_FALSE(engine.state().is_extension);
    }
    EXPECT_EQ(added, 600u);
}

TEST_F(EngineTest, AnExtensionLastsFiveScaledMinutes) {
    TimerSettings settings;
    settings.seconds_per_minute = 0.1;  // 5 minutes = 0.5 s, rounded away from zero to 1
    TimerState state = running_until(at(10, 0, 2, 500));
    Engine engine = make(settings, state);
    now = at(10, 0, 3);
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).at(0).duration_seconds, 3u);  // 25 × 0.1 = 2.5 → 3
    engine.apply(Extend{});
    // The end is the moment of the request plus an unrounded 0.5 s. Only the seconds reported
    // below are rounded to a whole number.
    EXPECT_EQ(end_of(engine.state()), at(10, 0, 3, 500));
    now = at(10, 0, 4);
    engine.advance(false);
    EXPECT_EQ(events_of<ExtendLastSession>(engine.take_events()).at(0).seconds, 1u);
}

TEST_F(EngineTest, AnExtensionAskedForTooLateChangesNothing) {
    Engine engine = make(auto_starts(true, false), running_until(at(10, 25)));
    // The break began at 10:25:00, so this is 61 s into it, just past the window.
    now = at(10, 26, 1);
    engine.advance(false);
    engine.take_events();
    const TimerState before = engine.state();
    EXPECT_EQ(engine.apply(Extend{}), ChimeKind::Start);
    EXPECT_EQ(engine.state(), before);
    EXPECT_TRUE(engine.take_events().empty());
    EXPECT_TRUE(engine.last_transition().has_value());
}

TEST_F(EngineTest, SkippingAnExtensionRecordsNothingAndEndsTheOffer) {
    Engine engine = make({}, running_until(at(10, 25)));
    now = at(10, 25);
    engine.advance(false);
    engine.apply(Extend{});
    // Drops the record of the finished focus and the events of the extension's start, which would
    // otherwise make the checks after the skip fail.
    engine.take_events();
    now = at(10, 27);
    engine.apply(Skip{});
    const auto events = engine.take_events();
    EXPECT_TRUE(events_of<ExtendLastSession>(events).empty());
    EXPECT_TRUE(records(events).empty());
    EXPECT_EQ(engine.state().phase, Phase::Break);
    EXPECT_FALSE(engine.extension_on_offer());
}

}  // namespace
}  // namespace fltest
