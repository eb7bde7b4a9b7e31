// The engine moving through the cycle against a fake clock: completing
// phases, catching up, pausing, and the chimes the actions ask for.
#include "engine_fixture.hpp"

#include <gmock/gmock.h>

namespace fltest {
namespace {

using namespace fernlark;
using ::testing::ElementsAre;

// Sets the fake clock, calls the engine, then drains the queue to check both the events and the
// state left behind. Moving the clock completes nothing by itself: a phase ends when a later
// advance, catch-up or action finds its end reached. Since taking events empties the queue, many
// tests drain it just before the step under test, so that only that step's events are counted. The
// rules for the following phase and for the chime are plain functions and are also tested without
// an engine.
TEST_F(EngineTest, StartsWithOneClockReadingAndNothingQueued) {
    int readings = 0;
    Engine engine(TimerSettings{}, TimerState{}, [&] {
        ++readings;
        return now;
    });
    // Checked before any other call on the engine, so the single reading is the constructor's.
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(engine.now(), now);
    EXPECT_TRUE(engine.take_events().empty());
    EXPECT_FALSE(engine.undo().has_value());
    EXPECT_FALSE(engine.last_transition().has_value());
    EXPECT_DOUBLE_EQ(engine.remaining_seconds(), 1500.0);
}

TEST_F(EngineTest, CatchUpAfterRestartCompletesEveryPhaseAtItsScheduledEnd) {
    // Focus 1 started at 10:00; the program was closed and opens again at 10:58.
    TimerState state = running_until(at(10, 25));
    state.intention = "Write report";
    now = at(10, 58);
    Engine engine = make(auto_starts(true, true), state);
    // Three ends are due by 10:58: focus 1 at 10:25, break 1 at 10:30 and focus 2 at 10:55. Each
    // phase starts at the end of the one before it, not at the current time.
    engine.advance(/*background=*/true);
    const auto events = engine.take_events();

    // Three phases end but only the two focus phases leave a record, stamped with the scheduled
    // end and not with 10:58.
    EXPECT_THAT(records(events), ElementsAre(SessionRecord{at(10, 25), 1500, "Write report"},
                                             SessionRecord{at(10, 55), 1500, "Write report"}));
    const auto ends = phase_ends(events);
    ASSERT_EQ(ends.size(), 3u);
    for (const auto& f : ends) {
        EXPECT_TRUE(f.background);
        EXPECT_TRUE(f.auto_started);
        EXPECT_FALSE(f.skipped);
        EXPECT_EQ(phase_end_chime(f, /*sound_enabled=*/true), std::nullopt);
    }
    EXPECT_FALSE(ends[0].finished_was_break);
    EXPECT_TRUE(ends[1].finished_was_break);
    EXPECT_FALSE(ends[2].finished_was_break);
    // One advance queues a single StateChanged after all its phase ends, however many phases it
    // completes.
    EXPECT_EQ(state_changes(events), 1u);
    EXPECT_TRUE(std::holds_alternative<StateChanged>(events.back()));

    // Break 2 runs on to 11:00 on the timetable set at 10:00.
    EXPECT_EQ(engine.state().phase, Phase::Break);
    EXPECT_EQ(engine.state().cycle_index, 2u);
    EXPECT_EQ(end_of(engine.state()), at(11, 0));
    EXPECT_DOUBLE_EQ(engine.remaining_seconds(), 120.0);
}

TEST_F(EngineTest, AnAdvanceBeforeTheEndChangesNothing) {
    Engine engine = make({}, running_until(at(10, 25)));
    now = at(10, 24, 59, 999);
    engine.advance(false);
    EXPECT_TRUE(engine.take_events().empty());
    now = at(10, 25);  // the end itself counts as reached
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).size(), 1u);
}

TEST_F(EngineTest, PhaseEndsCarryTheFlagsAndTheirChime) {
    struct Case {
        const char* what;
        Phase phase;
        std::uint32_t cycle_index;
        bool auto_start;
        TransitionFlags flags;
        std::optional<ChimeKind> chime;
    };
    // The cycle's own chime belongs to the end of focus 4, where the long break begins; the end of
    // the long break has the same chime as a short one.
    const Case cases[] = {
        {"focus 1 to a short break", Phase::Focus, 1, false, {false, true, false, false, false, false}, ChimeKind::FocusDone},
        {"focus 4 to the long break", Phase::Focus, 4, true, {false, true, false, true, false, true}, ChimeKind::CycleDone},
        {"short break to focus 3", Phase::Break, 2, false, {true, false, false, false, false, false}, ChimeKind::BreakDone},
        {"long break to focus 1", Phase::Break, 4, true, {true, false, false, true, false, false}, ChimeKind::BreakDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case moved the clock to 10:01. It has to go back so that the engine is made
        // before the stored end is reached.
        now = at(10);
        Engine engine = make(auto_starts(c.auto_start, c.auto_start), running_until(at(10, 1), c.phase, c.cycle_index));
        now = at(10, 1);
        engine.advance(false);
        const auto ends = phase_ends(engine.take_events());
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], c.flags);
        EXPECT_EQ(engine.last_transition(), c.flags);
        EXPECT_EQ(phase_end_chime(ends[0], true), c.chime);
        EXPECT_EQ(phase_end_chime(ends[0], false), std::nullopt);
    }
}

// Either flag alone silences the chime even with sound enabled; the flags are reset in between so
// that the second check does not lean on the first.
TEST(PhaseEndChime, BackgroundOrSkippedIsSilent) {
    TransitionFlags flags;
    flags.background = true;
    EXPECT_EQ(phase_end_chime(flags, true), std::nullopt);
    flags = {};
    flags.skipped = true;
    EXPECT_EQ(phase_end_chime(flags, true), std::nullopt);
}

TEST(NextState, FollowsTheCycleAndStartsFromTheBase) {
    TimerSettings settings;
    settings.focus_minutes = 30;
    settings.break_minutes = 7;
    settings.long_break_minutes = 20;
    // At two seconds a minute the lengths are 60 s for a focus, 14 s for a short break and 40 s
    // for the long one, so the seconds in the table tell the three apart.
    settings.seconds_per_minute = 2.0;
    const Instant base = at(9);
    struct Case {
        Phase phase;
        std::uint32_t cycle_index;
        bool is_extension;
        Phase next_phase;
        std::uint32_t next_index;
        int next_seconds;  // length when started automatically
    };
    // A break moves the index on and a focus keeps it. Index 4 after a break wraps to 1, while a
    // far larger value is held at 4. Focus 7 keeps its 7 and gets the short break.
    const Case cases[] = {
        {Phase::Break, 1, false, Phase::Focus, 2, 60},
        {Phase::Break, 3, false, Phase::Focus, 4, 60},
        {Phase::Break, 4, false, Phase::Focus, 1, 60},
        {Phase::Break, 0, false, Phase::Focus, 1, 60},           // out of range, brought back
        {Phase::Break, 4294967295u, false, Phase::Focus, 4, 60},  // no overflow in the +1
        {Phase::Focus, 1, false, Phase::Break, 1, 14},
        {Phase::Focus, 3, true, Phase::Break, 3, 14},
        {Phase::Focus, 4, false, Phase::Break, 4, 40},
        {Phase::Focus, 7, false, Phase::Break, 7, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cycle_index " << c.cycle_index);
        TimerState s;
        s.phase = c.phase;
        s.cycle_index = c.cycle_index;
        s.is_extension = c.is_extension;
        // This length belongs to the phase that is ending. If it were carried over, a focus
        // started automatically would last 100 s instead of 60.
        s.focus_minutes = 50;
        s.intention = "keep me";
        s.status = Paused{12.0};

        settings.auto_start_break = settings.auto_start_focus = false;
        TimerState idle = next_state(s, base, settings);
        EXPECT_EQ(idle.phase, c.next_phase);
        EXPECT_EQ(idle.cycle_index, c.next_index);
        EXPECT_TRUE(is_idle(idle));
        EXPECT_FALSE(idle.is_extension);
        EXPECT_EQ(idle.focus_minutes, std::nullopt);
        EXPECT_EQ(idle.intention, "keep me");

        settings.auto_start_break = settings.auto_start_focus = true;
        TimerState started = next_state(s, base, settings);
        // The end is counted from the base passed in, with no clock involved, which is what lets a
        // catch-up chain phases at their scheduled times.
        EXPECT_EQ(end_of(started), base + std::chrono::seconds(c.next_seconds));
    }
}

TEST(NextState, EachAutoStartGovernsItsOwnPhase) {
    TimerState focus;
    TimerState brk;
    brk.phase = Phase::Break;
    TimerSettings settings;
    settings.auto_start_break = true;
    // The flag that counts is that of the phase about to begin: after a focus the break's flag
    // decides, after a break the focus flag.
    EXPECT_TRUE(is_running(next_state(focus, at(9), settings)));
    EXPECT_TRUE(is_idle(next_state(brk, at(9), settings)));
    settings.auto_start_break = false;
    settings.auto_start_focus = true;
    EXPECT_TRUE(is_idle(next_state(focus, at(9), settings)));
    EXPECT_TRUE(is_running(next_state(brk, at(9), settings)));
}

TEST_F(EngineTest, PauseKeepsWholeMillisecondsAndResumeRunsFromNow) {
    Engine engine = make();
    engine.apply(Toggle{});
    const Instant end = end_of(engine.state());
    EXPECT_EQ(end, at(10, 25));

    now = end - (754s + 567'800us);  // 12 min 34.5678 s left
    EXPECT_EQ(engine.apply(Toggle{}), ChimeKind::Pause);
    // The remaining 0.8 ms is cut off, not rounded, which would have given 754.568.
    EXPECT_EQ(paused_seconds(engine.state()), 754.567);
    EXPECT_EQ(engine.remaining_seconds(), 754.567);

    // The odd millisecond shows that the new end is counted from the moment of resuming; the hours
    // spent paused do not shorten the phase.
    now = at(13, 0, 0, 1);
    EXPECT_EQ(engine.apply(Toggle{}), ChimeKind::Start);
    EXPECT_EQ(end_of(engine.state()), now + 754'567ms);
    EXPECT_EQ(engine.remaining_seconds(), 754.567);
}

TEST_F(EngineTest, PausedPhaseStillRecordsItsFullPlannedLength) {
    Engine engine = make();
    engine.apply(Toggle{});
    now = at(10, 5);
    engine.apply(Toggle{});
    now = at(10, 15);  // ten minutes paused
    engine.apply(Toggle{});
    // Five minutes had run, so 20 were left, and resuming at 10:15 ends the phase at 10:35.
    EXPECT_EQ(end_of(engine.state()), at(10, 35));
    now = at(10, 35);
    engine.advance(false);
    // The phase spans 35 minutes of clock time, yet the record holds the planned 25 minutes, 1500
    // s, without the pause.
    EXPECT_THAT(records(engine.take_events()), ElementsAre(SessionRecord{at(10, 35), 1500, std::nullopt}));
}

TEST_F(EngineTest, FocusLengthChangedMidPhaseKeepsTheEndButRecordsTheNewLength) {
    Engine engine = make();
    engine.apply(Toggle{});
    now = at(10, 10);
    TimerSettings longer = engine.settings();
    longer.focus_minutes = 50;
    engine.replace_settings(longer);
    EXPECT_EQ(end_of(engine.state()), at(10, 25));
    now = at(10, 25);
    engine.advance(false);
    // Only 25 minutes passed, but the recorded length is worked out at completion from the
    // settings then in force: 50 minutes, 3000 s.
    EXPECT_THAT(records(engine.take_events()), ElementsAre(SessionRecord{at(10, 25), 3000, std::nullopt}));
}

TEST_F(EngineTest, StoredFocusMinutesLastUntilTheNextPhase) {
    TimerState state;
    state.focus_minutes = 50;
    Engine engine = make({}, state);
    engine.apply(Toggle{});
    // The length stored in the state wins over the 25 minutes of the default settings.
    EXPECT_EQ(end_of(engine.state()), at(10, 50));
    now = at(10, 20);
    // Both toggles happen at the same instant, so the end stays at 10:50.
    engine.apply(Toggle{});  // pause and resume keep it
    engine.apply(Toggle{});
    EXPECT_EQ(engine.state().focus_minutes, 50u);
    now = at(10, 50);
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).at(0).duration_seconds, 3000u);
    // Cleared on completion, so later focus phases take their length from the settings again.
    EXPECT_EQ(engine.state().focus_minutes, std::nullopt);
}

TEST_F(EngineTest, ScaleOfOneMakesAMinuteASecondButNotTheUndoWindow) {
    TimerSettings settings;
    settings.seconds_per_minute = 1.0;
    Engine engine = make(settings);
    engine.apply(Toggle{});
    EXPECT_EQ(end_of(engine.state()), at(10, 0, 25));
    now = at(10, 0, 25);
    engine.advance(false);
    EXPECT_THAT(records(engine.take_events()), ElementsAre(SessionRecord{at(10, 0, 25), 25, std::nullopt}));

    engine.apply(Toggle{});  // the 5-second break runs
    engine.apply(Skip{});
    // The skip happens at 10:00:25 and can be undone for 8 real seconds. Scaled like the phases,
    // the window would be over in a fraction of a second.
    EXPECT_EQ(engine.undo()->deadline, at(10, 0, 33));
    now = at(10, 0, 32, 999);
    engine.advance(false);
    EXPECT_TRUE(engine.can_undo());
}

TEST_F(EngineTest, AClockJumpOf300DaysCatchesUpAt256PhasesPerAdvance) {
    Engine engine = make(auto_starts(true, true), running_until(at(10, 25)));
    now = at(10) + std::chrono::days(300);
    // A cycle of 25+5+25+5+25+5+25+15 = 130 minutes; 300 days hold 3323 whole
    // cycles with 10 minutes to spare, less than the next focus phase.
    constexpr std::size_t kPhases = 3323 * 8;

    std::size_t total = 0;
    std::size_t sessions = 0;
    // The epoch lies before every record here, so the strict comparison also holds for the first
    // one; after that it rules out duplicates and steps backwards.
    Instant last_record{};
    int calls = 0;
    for (;;) {
        engine.advance(true);
        ++calls;
        const auto events = engine.take_events();
        const std::size_t done = phase_ends(events).size();
        for (const auto& r : records(events)) {
            EXPECT_GT(r.completed_at, last_record);
            last_record = r.completed_at;
            ++sessions;
        }
        if (done == 0) {
            // An advance that completes nothing must not queue a StateChanged either.
            EXPECT_TRUE(events.empty());
            break;
        }
        EXPECT_TRUE(std::holds_alternative<StateChanged>(events.back()));
        EXPECT_EQ(state_changes(events), 1u);
        total += done;
        // Every batch but the last has to be full: an advance may stop early only when no phase is
        // left to complete.
        if (total < kPhases) {
            ASSERT_EQ(done, 256u) << "advance " << calls;
        }
    }
    EXPECT_EQ(total, kPhases);
    EXPECT_EQ(calls, 105);  // 103 full advances, one with the remaining 216, one with nothing
    EXPECT_EQ(sessions, 3323u * 4);
    EXPECT_EQ(last_record, at(10) + std::chrono::minutes(3323 * 130 - 15));  // focus 4 of the last cycle
    EXPECT_EQ(engine.state().phase, Phase::Focus);
    EXPECT_EQ(engine.state().cycle_index, 1u);
    // The last whole cycle ended 3323 * 130 minutes after 10:00, and the focus opened there runs
    // for 25 more.
    EXPECT_EQ(end_of(engine.state()), at(10) + std::chrono::minutes(3323 * 130 + 25));
}

TEST_F(EngineTest, ToggleOnAPhaseAlreadyOverCompletesItFirst) {
    // With auto-start the break that followed is what gets paused.
    {
        Engine engine = make(auto_starts(true, false), running_until(at(10, 25)));
        now = at(10, 26);
        EXPECT_EQ(engine.apply(Toggle{}), ChimeKind::Pause);
        const auto events = engine.take_events();
        EXPECT_EQ(records(events).size(), 1u);
        EXPECT_FALSE(phase_ends(events).at(0).background);
        EXPECT_EQ(engine.state().phase, Phase::Break);
        // The break began at 10:25, the scheduled end of the focus, so one of its five minutes is
        // gone at 10:26.
        EXPECT_EQ(paused_seconds(engine.state()), 240.0);
    }
    // Without it the next phase stands idle after the advance, and a toggle
    // on an idle phase starts it.
    {
        Engine engine = make(auto_starts(false, false), running_until(at(10, 25)));
        now = at(10, 26);
        EXPECT_EQ(engine.apply(Toggle{}), ChimeKind::Pause);
        EXPECT_EQ(records(engine.take_events()).size(), 1u);
        EXPECT_EQ(engine.state().phase, Phase::Break);
        // A break started by hand runs from the toggle at 10:26, not from the end of the focus at
        // 10:25.
        EXPECT_EQ(end_of(engine.state()), at(10, 31));
    }
}

TEST_F(EngineTest, ActionsAskForTheirChimes) {
    struct Case {
        const char* what;
        TimerAction action;
        Status status;
        std::optional<ChimeKind> chime;
        std::size_t state_changes;
    };
    // The chime answers the request and not its effect: undo and extend return one even when there
    // is nothing to act on, but then no StateChanged is queued. The running cases end at 10:20,
    // ahead of the clock, so no phase completes first.
    const Case cases[] = {
        {"start", Toggle{}, Idle{}, ChimeKind::Start, 1},
        {"pause", Toggle{}, Running{at(10, 20)}, ChimeKind::Pause, 1},
        {"resume", Toggle{}, Paused{60.0}, ChimeKind::Start, 1},
        {"skip", Skip{}, Running{at(10, 20)}, ChimeKind::Control, 1},
        {"reset", Reset{}, Paused{60.0}, ChimeKind::Control, 1},
        {"undo with nothing to undo", Undo{}, Idle{}, ChimeKind::Control, 0},
        {"extend with no offer", Extend{}, Idle{}, ChimeKind::Start, 0},
        {"intention", SetIntention{"Read"}, Idle{}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerState state;
        state.status = c.status;
        state.cycle_index = 2;
        Engine engine = make({}, state);
        EXPECT_EQ(engine.apply(c.action), c.chime);
        EXPECT_EQ(state_changes(engine.take_events()), c.state_changes);
    }
}

TEST_F(EngineTest, SettingTheIntentionTrimsAndLimitsIt) {
    // 80 characters in 120 bytes. The limit of 60 counts characters: the expected text has 80
    // bytes, whereas a cut at 60 bytes would keep only ten of the accented letters.
    const std::string eighty_chars = std::string(40, 'a') + [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "\u00e9";  // two bytes each
        return s;
    }();
    const std::string first_sixty = std::string(40, 'a') + [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\u00e9";
        return s;
    }();
    struct Case {
        std::string text;
        std::optional<std::string> stored;
    };
    // Text that is empty after trimming is stored as no intention at all, not as an empty string.
    const Case cases[] = {
        {"  Write report \n", "Write report"},
        {"\u00a0\u2003Plan\u3000\u2029", "Plan"},  // Unicode White_Space beyond ASCII
        {"inner  spaces stay", "inner  spaces stay"},
        {eighty_chars, first_sixty},
        {" \t\r\n ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TimerState state;
        // Starting from another value makes each case a real change, clearing included, so each
        // must queue exactly one StateChanged.
        state.intention = "old";
        Engine engine = make({}, state);
        EXPECT_EQ(engine.apply(SetIntention{c.text}), std::nullopt);
        EXPECT_EQ(engine.state().intention, c.stored);
        EXPECT_EQ(state_changes(engine.take_events()), 1u);
    }
}

TEST_F(EngineTest, AnUnchangedIntentionQueuesNothing) {
    Engine engine = make();
    // Blank text trims to nothing, which is what a new engine already holds.
    engine.apply(SetIntention{"   "});
    EXPECT_TRUE(engine.take_events().empty());
    engine.apply(SetIntention{"Read"});
    engine.take_events();
    // The comparison is made after trimming, so the extra spaces do not count as a change.
    engine.apply(SetIntention{" Read "});
    EXPECT_TRUE(engine.take_events().empty());
    EXPECT_EQ(engine.state().intention, "Read");
}

TEST_F(EngineTest, TheIntentionReachesTheRecordWhenTheFocusCompletes) {
    Engine engine = make();
    engine.apply(SetIntention{"Draft"});
    engine.apply(Toggle{});
    now = at(10, 20);
    // The record takes the intention held when the focus completes, not the one it was started
    // with.
    engine.apply(SetIntention{"Final"});
    now = at(10, 25);
    engine.advance(false);
    EXPECT_EQ(records(engine.take_events()).at(0).intention, "Final");
    EXPECT_EQ(engine.state().intention, "Final");  // it stays for the next session
}

TEST_F(EngineTest, ReplacingSettingsQueuesOnlyARealChange) {
    Engine engine = make();
    engine.replace_settings(engine.settings());
    EXPECT_TRUE(engine.take_events().empty());

    // Every field counts, the never-stored time scale included.
    TimerSettings changed = engine.settings();
    changed.seconds_per_minute = 30.0;
    // The altered copy is carried from step to step, so each replacement differs from the current
    // settings in one field only.
    engine.replace_settings(changed);
    EXPECT_EQ(state_changes(engine.take_events()), 1u);
    changed.user_name = "Ada";
    engine.replace_settings(changed);
    EXPECT_EQ(state_changes(engine.take_events()), 1u);
    changed.language = Language::Dutch;
    engine.replace_settings(changed);
    EXPECT_EQ(state_changes(engine.take_events()), 1u);
    EXPECT_EQ(engine.settings(), changed);
}

TEST_F(EngineTest, ReplacingSettingsShortensOnlyAPausedPhaseThatNoLongerFits) {
    struct Case {
        std::uint32_t focus_minutes;
        double remaining;
    };
    // With 1200 s left, a new length of 10 minutes cuts the rest to 600 s. At 30 minutes it still
    // fits, and at 20 it fits exactly; a longer setting does not add time.
    for (const Case c : {Case{10, 600.0}, Case{30, 1200.0}, Case{20, 1200.0}}) {
        SCOPED_TRACE(c.focus_minutes);
        now = at(10);
        Engine engine = make();
        engine.apply(Toggle{});
        now = at(10, 5);  // 20 minutes left
        engine.apply(Toggle{});
        TimerSettings changed = engine.settings();
        changed.focus_minutes = c.focus_minutes;
        // Drops the events of the two toggles, so the count below covers the replacement alone.
        engine.take_events();
        engine.replace_settings(changed);
        EXPECT_EQ(paused_seconds(engine.state()), c.remaining);
        // Changed settings and a shortened pause together still make one StateChanged.
        EXPECT_EQ(state_changes(engine.take_events()), 1u);
    }
}

TEST_F(EngineTest, ReplacingSettingsKeepsARunningEnd) {
    Engine engine = make();
    engine.apply(Toggle{});
    TimerSettings changed = engine.settings();
    changed.focus_minutes = 5;
    engine.replace_settings(changed);
    // With the new length the phase would have ended at 10:05; a running phase keeps the end it
    // was started with.
    EXPECT_EQ(end_of(engine.state()), at(10, 25));
}

TEST_F(EngineTest, ActionsAdvanceInTheForeground) {
    Engine engine = make({}, running_until(at(10, 25)));
    now = at(10, 25, 30);
    // Even an action unrelated to the timer first completes the phase that is over. That end is 30
    // s old, recent enough to be announced.
    engine.apply(SetIntention{"x"});
    const auto ends = phase_ends(engine.take_events());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].background);
    EXPECT_EQ(phase_end_chime(ends[0], true), ChimeKind::FocusDone);
    EXPECT_EQ(engine.now(), at(10, 25, 30));
}

// Of the phase ends one catch-up completes, only the latest can be announced,
// and only while it lies at most a minute in the past; the others are
// completed in background mode. This holds for one advance, for a catch-up
// spread over several advances by their limit, and for an action.
TEST_F(EngineTest, ACatchUpAnnouncesAtMostItsLatestPhaseEndAndOnlyWithinAMinute) {
    struct Case {
        const char* what;
        std::chrono::nanoseconds since_latest_end;  // how long before now the latest phase ended
        bool announced;
    };
    // The longest gap, 4 minutes, is shorter than the 5-minute break that follows, so the focus
    // end remains the latest one in every case.
    const Case cases[] = {
        {"just ended", 0ns, true},
        {"30 s ago", 30s, true},
        {"exactly a minute ago", 60s, true},
        {"a minute and a millisecond ago", 60001ms, false},
        {"4 minutes ago", 4min, false},
    };
    // From 10:00 with both auto-starts on, the cycle takes 130 minutes; the
    // focus phase that opens cycle 1000 ends 999 cycles and 25 minutes later.
    const Instant latest_end = at(10) + 999 * 130min + 25min;
    for (const Case& c : cases) {
        for (const char* how : {"advances", "catch_up", "apply"}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << how);
            now = at(10);
            Engine engine = make(auto_starts(true, true), running_until(at(10, 25)));
            now = latest_end + c.since_latest_end;
            std::vector<EngineEvent> events;
            // Gathers the events of several calls in order, since the stepwise variant drains the
            // queue after each advance.
            const auto take = [&] {
                for (auto& e : engine.take_events()) events.push_back(std::move(e));
            };
            if (how == std::string("advances")) {
                while (engine.advance(false) > 0) take();
            } else if (how == std::string("catch_up")) {
                engine.catch_up(false);
            } else {
                engine.apply(SetIntention{"x"});
            }
            take();
            const auto ends = phase_ends(events);
            // Eight ends for each of the 999 whole cycles, plus the focus that opens the next one.
            ASSERT_EQ(ends.size(), 999u * 8 + 1);
            // The last end is left out because it alone may be announced. ASSERT stops at the
            // first wrong one instead of reporting thousands.
            for (std::size_t i = 0; i + 1 < ends.size(); ++i) ASSERT_TRUE(ends[i].background) << "phase end " << i;
            EXPECT_EQ(!ends.back().background, c.announced);
            EXPECT_EQ(engine.last_transition()->background, !c.announced);
            EXPECT_EQ(records(events).back().completed_at, latest_end);
            // The break that follows starts at the scheduled end, so the delay before the call
            // does not push it back.
            EXPECT_EQ(end_of(engine.state()), latest_end + 5min);
        }
    }
}

// An action meets the current phase: however far the clock jumped, every
// phase that is over is completed first (each at its end), so a toggle pauses
// the phase that runs now and every session due is recorded.
TEST_F(EngineTest, AnActionAfterA300DayJumpActsOnTheCurrentPhase) {
    Engine engine = make(auto_starts(true, true), running_until(at(10, 25)));
    // As in the 256-per-advance test: 3323 whole cycles, then 10 minutes into
    // the next focus phase.
    now = at(10) + std::chrono::days(300);
    // Over 26000 phases have to be completed before the toggle acts, far beyond what one advance
    // handles, so an action must not stop at that limit.
    EXPECT_EQ(engine.apply(Toggle{}), ChimeKind::Pause);
    const auto events = engine.take_events();
    EXPECT_EQ(records(events).size(), 3323u * 4);
    EXPECT_EQ(phase_ends(events).size(), 3323u * 8);
    // The latest end lies 10 minutes back, past the one minute allowed, so not even that one is
    // announced.
    for (const auto& f : phase_ends(events)) ASSERT_TRUE(f.background);
    EXPECT_EQ(engine.state().phase, Phase::Focus);
    EXPECT_EQ(engine.state().cycle_index, 1u);
    // Ten of the 25 minutes of the current focus have passed, which leaves 15.
    EXPECT_EQ(paused_seconds(engine.state()), 15 * 60.0);
}

// A clock gone wild does not make one call complete phases without end: a
// catch-up stops after kMaxCatchUpCompletions, and later advances go on.
TEST_F(EngineTest, ACatchUpIsBoundedWhenTheClockRunsWild) {
    Engine engine = make(auto_starts(true, true), running_until(at(10, 25)));
    now = Instant::max() - 1h;
    engine.catch_up(true);
    // Reaching the bound exactly shows that the catch-up stopped at its limit and not for lack of
    // phases.
    EXPECT_EQ(phase_ends(engine.take_events()).size(), static_cast<std::size_t>(kMaxCatchUpCompletions));
    // The next advance again completes a full batch, so the bounded catch-up left the engine in a
    // state from which it can carry on.
    EXPECT_EQ(engine.advance(true), kMaxCompletionsPerAdvance);
}

}  // namespace
}  // namespace fltest
