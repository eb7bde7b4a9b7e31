// Skip and reset, and taking either back within the undo window.
#include "engine_fixture.hpp"

#include <gmock/gmock.h>

namespace fltest {
namespace {

using namespace fernlark;

// Takes a phase away with Skip or Reset and checks what the undo record holds, how long it counts
// and what Undo brings back. Each action saves the whole earlier state with a deadline eight
// seconds ahead; `undo()` shows the record itself, while `can_undo()` also asks whether its time
// is still open. Undo uses the record up whether or not it restores anything. Tests set `now`
// first and drain the events before the step they judge, since the queue keeps what earlier calls
// put there.
TEST_F(EngineTest, SkipRecordsNothingAndMovesToTheBreakOfItsCycleIndex) {
    struct Case {
        std::uint32_t cycle_index;
        bool auto_start_break;
        bool long_break;
    };
    for (const Case c : {Case{1, false, false}, Case{3, false, false}, Case{4, false, true}, Case{2, true, false},
                         Case{4, true, true}}) {
        SCOPED_TRACE(testing::Message() << "cycle_index " << c.cycle_index << " auto " << c.auto_start_break);
        // The previous row left `now` at 10:10, so each row has to start from 10:00 again.
        now = at(10);
        TimerState state = running_until(at(10, 25), Phase::Focus, c.cycle_index);
        // A length chosen for this focus only. The skip has to drop it from the new state, yet
        // keep it in the saved one, which is compared as a whole below.
        state.focus_minutes = 40;
        Engine engine = make(auto_starts(c.auto_start_break, false), state);
        now = at(10, 10);
        EXPECT_EQ(engine.apply(Skip{}), ChimeKind::Control);
        const auto events = engine.take_events();

        EXPECT_TRUE(records(events).empty());
        const auto ends = phase_ends(events);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0].skipped);
        EXPECT_EQ(ends[0].next_is_long_break, c.long_break);
        // The skip has already returned the Control chime, so its phase end must not ask for a
        // second sound.
        EXPECT_EQ(phase_end_chime(ends[0], true), std::nullopt);
        EXPECT_TRUE(std::holds_alternative<StateChanged>(events.back()));

        EXPECT_EQ(engine.state().phase, Phase::Break);
        // The break keeps the index of the focus before it, and that index picks its length: 4
        // gives the long break of 15 minutes, 1 to 3 the short one of 5.
        EXPECT_EQ(engine.state().cycle_index, c.cycle_index);
        EXPECT_EQ(engine.state().focus_minutes, std::nullopt);
        if (c.auto_start_break) {
            // The break follows from the moment of the skip.
            EXPECT_EQ(end_of(engine.state()), at(10, 10) + std::chrono::minutes(c.long_break ? 15 : 5));
        } else {
            EXPECT_TRUE(is_idle(engine.state()));
        }
        ASSERT_TRUE(engine.undo().has_value());
        EXPECT_EQ(engine.undo()->kind, UndoKind::Skip);
        EXPECT_EQ(engine.undo()->saved_state, state);
        EXPECT_EQ(engine.undo()->deadline, at(10, 10, 8));
    }
}

// Each row: how long after the skip the undo comes, and whether it restores.
TEST_F(EngineTest, UndoRestoresTheSkippedPhaseOnlyStrictlyBeforeTheDeadline) {
    struct Case {
        std::chrono::nanoseconds after;
        bool restores;
    };
    // The second row is one nanosecond short of the eight seconds and the third exactly on them,
    // which pins the deadline itself as already too late.
    for (const Case c : {Case{0ns, true}, Case{7'999'999'999ns, true}, Case{8s, false}, Case{1h, false}}) {
        SCOPED_TRACE(c.after.count());
        now = at(10);
        TimerState state = running_until(at(10, 25));
        state.intention = "Essay";
        Engine engine = make({}, state);
        now = at(10, 10);
        engine.apply(Skip{});
        // Changes the state after the skip, to show that an undo puts back the whole saved state:
        // "Essay" returns and "Other" is lost. After the deadline "Other" stays.
        engine.apply(SetIntention{"Other"});
        engine.take_events();

        now = at(10, 10) + c.after;
        engine.advance(false);
        EXPECT_EQ(engine.can_undo(), c.restores);
        EXPECT_EQ(engine.apply(Undo{}), ChimeKind::Control);  // the chime sounds either way
        // The record is gone even where it came too late to restore anything.
        EXPECT_FALSE(engine.undo().has_value());
        const auto events = engine.take_events();
        if (c.restores) {
            EXPECT_EQ(engine.state(), state);  // running again with its old end and intention
            EXPECT_EQ(state_changes(events), 1u);
        } else {
            EXPECT_EQ(engine.state().phase, Phase::Break);
            EXPECT_EQ(engine.state().intention, "Other");
            EXPECT_TRUE(events.empty());
        }
        EXPECT_EQ(engine.apply(Undo{}), ChimeKind::Control);  // consumed: a second undo does nothing
        EXPECT_TRUE(engine.take_events().empty());
    }
}

TEST_F(EngineTest, ARestoredPhaseThatEndedMeanwhileIsCompletedAtOnce) {
    Engine engine = make({}, running_until(at(10, 25)));
    // Skipped two seconds before the end and undone five seconds later, inside the window, but
    // three seconds after the restored focus should have ended at 10:25:00.
    now = at(10, 24, 58);
    engine.apply(Skip{});
    engine.take_events();
    now = at(10, 25, 3);
    engine.apply(Undo{});
    const auto events = engine.take_events();
    // No `advance` is called: Undo itself completes the overdue phase. The record carries the
    // planned end and the full 25 minutes, 1500 s, not the moment of the undo.
    EXPECT_THAT(records(events), testing::ElementsAre(SessionRecord{at(10, 25), 1500, std::nullopt}));
    EXPECT_EQ(engine.state().phase, Phase::Break);
    // At least one, because the restore and the completion may each announce a change.
    EXPECT_GE(state_changes(events), 1u);
}

TEST_F(EngineTest, ResetGoesToTheFirstFocusAndCanBeUndone) {
    TimerState state = running_until(at(10, 15), Phase::Break, 3);
    state.intention = "Chapter 2";
    state.focus_minutes = 45;
    Engine engine = make({}, state);
    EXPECT_EQ(engine.apply(Reset{}), ChimeKind::Control);
    EXPECT_EQ(state_changes(engine.take_events()), 1u);

    // A default TimerState is the idle first focus. The intention is the one thing a reset carries
    // over; the cycle index and the focus minutes go back to their defaults.
    TimerState expected;
    expected.intention = "Chapter 2";
    EXPECT_EQ(engine.state(), expected);
    ASSERT_TRUE(engine.undo().has_value());
    EXPECT_EQ(engine.undo()->kind, UndoKind::Reset);
    EXPECT_TRUE(engine.can_undo());

    now = at(10, 0, 5);
    engine.apply(Undo{});
    EXPECT_EQ(engine.state(), state);
}

TEST_F(EngineTest, ResetWhereItAlreadyStandsClearsFocusMinutesAndLeavesNothingToUndo) {
    TimerState state;
    state.focus_minutes = 50;
    state.intention = "Read";
    Engine engine = make({}, state);
    EXPECT_EQ(engine.apply(Reset{}), ChimeKind::Control);
    // The reset still counts as a change, because it clears the focus minutes, but it leaves no
    // undo record.
    EXPECT_EQ(state_changes(engine.take_events()), 1u);
    TimerState expected = state;
    expected.focus_minutes = std::nullopt;
    EXPECT_EQ(engine.state(), expected);
    EXPECT_FALSE(engine.undo().has_value());
}

TEST_F(EngineTest, ResetAtTheStartOfACycleRemovesThePendingUndo) {
    Engine engine = make({}, running_until(at(10, 25)));
    engine.apply(Skip{});
    // Replaces the record of the skip, since only one is kept at a time.
    engine.apply(Reset{});  // from the break: undoable
    ASSERT_TRUE(engine.undo().has_value());
    ASSERT_EQ(engine.undo()->kind, UndoKind::Reset);
    engine.take_events();

    // Two seconds is well inside the window, so the missing record below comes from the second
    // reset and not from the deadline.
    now = at(10, 0, 2);
    EXPECT_EQ(engine.apply(Reset{}), ChimeKind::Control);
    EXPECT_EQ(state_changes(engine.take_events()), 1u);
    EXPECT_FALSE(engine.undo().has_value());
    EXPECT_FALSE(engine.can_undo());
    engine.apply(Undo{});
    EXPECT_EQ(engine.state(), TimerState{});
    EXPECT_TRUE(engine.take_events().empty());
}

TEST_F(EngineTest, AnExtensionIsNotTheStartOfACycle) {
    TimerState state = running_until(at(10, 5));
    // The flag alone sets this state apart from an ordinary focus with the default index, and the
    // undo has to bring it back too.
    state.is_extension = true;
    Engine engine = make({}, state);
    engine.apply(Reset{});
    ASSERT_TRUE(engine.undo().has_value());
    engine.apply(Undo{});
    EXPECT_EQ(engine.state(), state);
}

TEST_F(EngineTest, AnExpiredRecordStaysUntilReplacedOrConsumed) {
    Engine engine = make({}, running_until(at(10, 25)));
    engine.apply(Skip{});
    // Far past the deadline of eight seconds after the skip. Time alone closes the window but does
    // not remove the record.
    now = at(11);
    engine.advance(false);
    EXPECT_TRUE(engine.undo().has_value());
    EXPECT_FALSE(engine.can_undo());
    engine.apply(Skip{});  // a new skip replaces it with a fresh window
    EXPECT_TRUE(engine.can_undo());
    EXPECT_EQ(engine.undo()->deadline, at(11, 0, 8));
}

}  // namespace
}  // namespace fltest
