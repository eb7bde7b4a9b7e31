/*
 * Checks the functions behind the timer page that turn plain values into texts and geometry; no
 * frame is drawn and no state is kept between tests. Most tests run a table of inputs against
 * exact results, and the tables are chosen around the edges: rounding, limits, zero and values out
 * of range. The ring tests belong together: the fraction decides how much of the circle is left,
 * the remaining time is first rounded to a step, and the arc is then laid over the vertices of the
 * track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ui/page_frame.hpp"
#include "ui/tab.hpp"
#include "ui/timer_layout.hpp"

namespace fernlark {
namespace {

// The defaults describe an idle phase that is not an extension, so a test names only what differs
// from that.
TimerState state_of(Phase phase, std::uint32_t cycle, Status status = Idle{}, bool extension = false) {
    TimerState s;
    s.phase = phase;
    s.cycle_index = cycle;
    s.status = status;
    s.is_extension = extension;
    return s;
}

// Its time does not show up in any expected text: the functions here are handed the remaining
// seconds or the clock text separately.
const Running kRunning{Instant{} + std::chrono::hours(1)};

TEST(TimerTexts, PrimaryLabelAndTitle) {
    struct Case {
        TimerState state;
        const char* label_en;
        const char* label_nl;
        const char* title_en;
        const char* title_nl;
    };
    // Running or paused decides the label whatever the phase. Only when idle does it depend on the
    // phase, and the bare "Start" is kept for the first focus phase of a cycle when it is not an
    // extension. The break after the fourth session is the long one. The title ignores the status.
    const Case cases[] = {
        {state_of(Phase::Focus, 1), "Start", "Start", "Focus Time", "Focustijd"},
        {state_of(Phase::Focus, 2), "Start Focus", "Start focus", "Focus Time", "Focustijd"},
        {state_of(Phase::Focus, 1, Idle{}, true), "Start Focus", "Start focus", "Extra Focus", "Extra focus"},
        {state_of(Phase::Focus, 3, kRunning), "Pause", "Pauzeer", "Focus Time", "Focustijd"},
        {state_of(Phase::Focus, 3, Paused{600.0}), "Resume", "Hervat", "Focus Time", "Focustijd"},
        {state_of(Phase::Break, 1), "Start Break", "Begin pauze", "Break Time", "Pauzetijd"},
        {state_of(Phase::Break, 4), "Start Long Break", "Begin lange pauze", "Long Break", "Lange pauze"},
        {state_of(Phase::Break, 4, kRunning), "Pause", "Pauzeer", "Long Break", "Lange pauze"},
        {state_of(Phase::Break, 2, Paused{1.0}), "Resume", "Hervat", "Break Time", "Pauzetijd"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(primary_label(c.state, Language::English), c.label_en);
        EXPECT_STREQ(primary_label(c.state, Language::Dutch), c.label_nl);
        EXPECT_STREQ(timer_title(c.state, Language::English), c.title_en);
        EXPECT_STREQ(timer_title(c.state, Language::Dutch), c.title_nl);
    }
}

TEST(TimerTexts, ResetOnlyDisabledAtTheIdleStartOfACycle) {
    // Four things must hold together for Reset to be disabled: focus, first session, idle and no
    // extension. Each line below breaks just one of them.
    EXPECT_FALSE(reset_enabled(state_of(Phase::Focus, 1)));
    EXPECT_TRUE(reset_enabled(state_of(Phase::Focus, 1, kRunning)));
    EXPECT_TRUE(reset_enabled(state_of(Phase::Focus, 1, Paused{3.0})));
    EXPECT_TRUE(reset_enabled(state_of(Phase::Focus, 2)));
    EXPECT_TRUE(reset_enabled(state_of(Phase::Focus, 1, Idle{}, true)));
    EXPECT_TRUE(reset_enabled(state_of(Phase::Break, 1)));
}

TEST(TimerTexts, Subtitle) {
    EXPECT_EQ(timer_subtitle(state_of(Phase::Focus, 1), Language::English, ""), "Session 1 of 4");
    EXPECT_EQ(timer_subtitle(state_of(Phase::Break, 4), Language::Dutch, ""), "Sessie 4 van 4");
    // The finishing time comes in as ready text, so the result does not depend on the clock or
    // time zone of the machine.
    EXPECT_EQ(timer_subtitle(state_of(Phase::Focus, 2, kRunning), Language::English, "14:07"),
              "Session 2 of 4 \u00B7 Ends at 14:07");
    EXPECT_EQ(timer_subtitle(state_of(Phase::Focus, 2, kRunning), Language::Dutch, "00:03"),
              "Sessie 2 van 4 \u00B7 Klaar om 00:03");
}

TEST(DialText, MinutesOnlyWhileAFocusPhaseRunsWithSecondsHidden) {
    TimerSettings hidden;
    hidden.show_seconds = false;
    TimerSettings shown;
    struct Case {
        TimerState state;
        const TimerSettings* settings;
        double remaining;
        const char* text;
        bool tabular;
    };
    // Whole minutes need three things at once: a focus phase, running, and seconds hidden. Both
    // forms round up, so 1440.2 s is 25 min and 1499.2 s is 25:00, and zero appears only when the
    // time is really over. Minutes are not split into hours, as 120:00 shows. A negative time
    // counts as 0. A huge one stops at the largest 64-bit number of seconds, 18446744073709551615,
    // which is 307445734561825860 minutes and 15 seconds.
    const Case cases[] = {
        {state_of(Phase::Focus, 1, kRunning), &hidden, 1440.2, "25 min", false},
        {state_of(Phase::Focus, 1, kRunning), &hidden, 1500.0, "25 min", false},
        {state_of(Phase::Focus, 1, kRunning), &hidden, 1440.0, "24 min", false},
        {state_of(Phase::Focus, 1, kRunning), &hidden, 0.4, "1 min", false},
        {state_of(Phase::Focus, 1, kRunning), &hidden, 0.0, "0 min", false},
        {state_of(Phase::Focus, 1, kRunning, true), &hidden, 299.0, "5 min", false},  // extension too
        {state_of(Phase::Focus, 1, kRunning), &shown, 1499.2, "25:00", true},         // seconds round up
        {state_of(Phase::Focus, 1, kRunning), &shown, 671.0, "11:11", true},
        {state_of(Phase::Break, 1, kRunning), &hidden, 299.5, "5:00", true},  // a break always m:ss
        {state_of(Phase::Focus, 1, Paused{1500.0}), &hidden, 1500.0, "25:00", true},
        {state_of(Phase::Focus, 1), &hidden, 7200.0, "120:00", true},
        {state_of(Phase::Focus, 1), &shown, -3.0, "0:00", true},
        {state_of(Phase::Focus, 1), &shown, 1e30, "307445734561825860:15", true},  // saturates
    };
    for (const Case& c : cases) {
        const DialText t = dial_text(c.state, *c.settings, c.remaining, Language::English);
        EXPECT_EQ(t.text, c.text) << c.remaining;
        EXPECT_EQ(t.tabular, c.tabular) << c.remaining;
    }
}

TEST(Ring, DiameterAndTextSize) {
    // The diameter stays between 220 and 300 however narrow or wide the column is. The digits are
    // a fifth of it, so 300 gives 60 and 260 gives 52.
    EXPECT_EQ(ring_diameter(420.0f), 300.0f);
    EXPECT_EQ(dial_text_px(ring_diameter(420.0f)), 60);
    EXPECT_EQ(ring_diameter(200.0f), 220.0f);
    EXPECT_EQ(dial_text_px(ring_diameter(200.0f)), 44);
    EXPECT_EQ(ring_diameter(300.0f), 260.0f);
    EXPECT_EQ(dial_text_px(ring_diameter(300.0f)), 52);
    EXPECT_EQ(dial_text_px(232.5f), 47);  // round(46.5) goes up
}

// The share of the phase that is left, held between 0 and 1: 2000 of 1500 would be 1.33 and
// becomes 1. A phase of length 0 gives 0, where a plain division would give infinity.
TEST(Ring, Fraction) {
    EXPECT_FLOAT_EQ(ring_fraction(1500.0, 1500.0), 1.0f);
    EXPECT_FLOAT_EQ(ring_fraction(750.0, 1500.0), 0.5f);
    EXPECT_FLOAT_EQ(ring_fraction(2000.0, 1500.0), 1.0f);  // a paused phase longer than its new length
    EXPECT_FLOAT_EQ(ring_fraction(10.0, 0.0), 0.0f);
    EXPECT_FLOAT_EQ(ring_fraction(0.0, 1500.0), 0.0f);
}

TEST(Ring, TrackIsAClosedCircleOf120Segments) {
    RingPoints points;
    const ImVec2 c(100.0f, 200.0f);
    // There are 121 points for 120 segments, because the first is repeated at the end to close the
    // circle. Each segment covers 3 degrees, so point 30 is a quarter turn on.
    ASSERT_EQ(ring_track_points(c, 140.0f, points), 121u);
    EXPECT_NEAR(points[0].x, 100.0f, 1e-3);  // twelve o'clock
    EXPECT_NEAR(points[0].y, 60.0f, 1e-3);
    EXPECT_NEAR(points[30].x, 240.0f, 1e-3);  // clockwise: three o'clock a quarter in
    EXPECT_NEAR(points[30].y, 200.0f, 1e-3);
    // Compared exactly: the last point has to be the first one again, since a sine and cosine of
    // the full turn could differ in the last bits and leave a tiny gap.
    EXPECT_EQ(points[120].x, points[0].x);
    EXPECT_EQ(points[120].y, points[0].y);
}

TEST(Ring, ArcRunsThroughTheTracksVerticesAndItsEndPoint) {
    RingPoints points;
    const ImVec2 c(0.0f, 0.0f);
    struct Case {
        float f;
        std::size_t count;
    };
    // 120 f whole: the vertices up to it; else one more point, the end. An
    // end a sliver (1/64 of a segment) from a vertex ends on the vertex.
    const Case cases[] = {{1.0f, 121}, {0.5f, 61}, {0.001f, 2}, {0.0084f, 2}, {0.0125f, 3},
                          {0.5001f, 61}, {0.505f, 62}, {0.0f, 0}, {-1.0f, 0}};
    for (const Case& k : cases) EXPECT_EQ(ring_arc_points(c, 100.0f, k.f, points), k.count) << k.f;

    // Half an arc ends at six o'clock; it always starts at twelve.
    ASSERT_EQ(ring_arc_points(c, 100.0f, 0.5f, points), 61u);
    EXPECT_NEAR(points[0].x, 0.0f, 1e-3);
    EXPECT_NEAR(points[0].y, -100.0f, 1e-3);
    EXPECT_NEAR(points[60].x, 0.0f, 1e-3);
    EXPECT_NEAR(points[60].y, 100.0f, 1e-3);
    EXPECT_GT(points[30].x, 99.9f);  // through three o'clock: clockwise
}

TEST(Ring, ArcShrinksAtItsEndOnlyAndStaysOnTheOldPolygonToWithinAPixel) {
    const ImVec2 c(200.0f, 300.0f);
    const float r = 140.0f;
    RingPoints before, after, track;
    ring_track_points(c, r, track);
    // One displayed second of a 25-minute phase.
    const float f0 = 1000.0f / 1500.0f, f1 = 999.0f / 1500.0f;
    const std::size_t n0 = ring_arc_points(c, r, f0, before);
    const std::size_t n1 = ring_arc_points(c, r, f1, after);
    ASSERT_EQ(n0, n1);
    // Leaves out the last point, which is the arc's own end and need not be a vertex of the track.
    for (std::size_t k = 0; k + 1 < n1; ++k) {
        EXPECT_EQ(after[k].x, track[k].x) << k;  // the track's own vertices, unmoved
        EXPECT_EQ(after[k].y, track[k].y) << k;
    }
    EXPECT_NE(after[n1 - 1].x, before[n0 - 1].x);  // only the end moved

    // The arc of n = max(2, ceil(120 f)) equal segments that this replaced:
    // both are chords of the same circle no longer than 1/120 of it, and
    // they end at the same point.
    for (float f : {0.004f, 0.3f, 0.6667f, 0.99f}) {
        RingPoints now;
        const std::size_t count = ring_arc_points(c, r, f, now);
        const int n = std::max(2, static_cast<int>(std::ceil(120.0 * f)));
        // Twelve o'clock is −90 degrees. As y grows downwards on the screen, a growing angle runs
        // clockwise.
        const double end = -std::numbers::pi / 2.0 + 2.0 * std::numbers::pi * f;
        // The tolerance covers ends that settle on a vertex: 120 × 0.6667 is 80.004, and 0.004 of
        // a segment of 7.33 px is about 0.03 px.
        EXPECT_NEAR(now[count - 1].x, c.x + r * std::cos(end), 0.1) << f;
        EXPECT_NEAR(now[count - 1].y, c.y + r * std::sin(end), 0.1) << f;
        const double old_sag = r * (1.0 - std::cos(std::numbers::pi * f / n));
        for (std::size_t k = 0; k + 1 < count; ++k) {
            const float dx = now[k + 1].x - now[k].x, dy = now[k + 1].y - now[k].y;
            const double chord = std::sqrt(dx * dx + dy * dy);
            // How far the middle of the chord lies inside the circle. Both outlines stay inside
            // the same circle, so they cannot be further apart than the two depths together. For a
            // chord of 3 degrees at radius 140 that is about 0.05 px each.
            const double sag = r - std::sqrt(r * r - chord * chord / 4.0);
            EXPECT_LT(sag + old_sag, 1.0) << f;
        }
    }
}

TEST(Ring, ArcFollowsTheDisplayedSecondOrAPixelOfTheRing) {
    // Minutes and seconds shown: the arc stands at the second the digits show.
    EXPECT_EQ(stepped_remaining(1499.2, dial_step_seconds(false, 1500.0, 140.0f)), 1500.0);
    EXPECT_EQ(stepped_remaining(1499.0, dial_step_seconds(false, 1500.0, 140.0f)), 1499.0);
    EXPECT_EQ(stepped_remaining(0.0, 1.0), 0.0);
    // Whole minutes: the arc's length is a whole number of pixels.
    const double step = dial_step_seconds(true, 1500.0, 140.0f);
    EXPECT_NEAR(step, 1500.0 / (2.0 * std::numbers::pi * 140.0), 1e-9);
    // 1000.3 s is 586.6 pixels, rounded up to 587, which is about 1000.97 s. The result is never
    // less than the real time and less than one step above it.
    const double shown = stepped_remaining(1000.3, step);
    const double pixels = shown / 1500.0 * 2.0 * std::numbers::pi * 140.0;
    EXPECT_NEAR(pixels, std::round(pixels), 1e-6);
    EXPECT_GE(shown, 1000.3);
    EXPECT_LT(shown - 1000.3, step);
}

TEST(DialText, TabularDigitsKeepTheColonInPlace) {
    // Proportional advances: "1" is narrow, "0" and "8" wide.
    auto advance = [](char c) {
        switch (c) {
            case '1': return 5.0f;
            case ':': return 4.0f;
            default: return 9.0f;
        }
    };
    // Every digit gets a cell of the width passed in, here 9, so the colon starts at 18 in both
    // texts. With their own widths, "11" would end at 10 and "10" at 14, and the colon would jump
    // as the time runs.
    const CellLayout before = tabular_cells("11:11", 9.0f, advance);
    const CellLayout after = tabular_cells("10:08", 9.0f, advance);
    ASSERT_EQ(before.count, 5u);
    EXPECT_EQ(before.left[2], after.left[2]);
    EXPECT_EQ(before.total, after.total);
    EXPECT_EQ(before.total, 4 * 9.0f + 4.0f);
    EXPECT_EQ(before.width[2], 4.0f);  // the colon keeps its own width
}

TEST(PageFrame, ColumnGeometry) {
    struct Case {
        float available, width, indent;
    };
    // The column takes what is available up to 420, and half of the rest goes to its left: (428 −
    // 420) / 2 = 4. In the 420.05 case half of the rest is about 0.025 but the indent is 0.03125,
    // a fraction that a float holds exactly, so it is not simply the half.
    const Case cases[] = {{428.0f, 420.0f, 4.0f}, {348.0f, 348.0f, 0.0f}, {420.0f, 420.0f, 0.0f},
                          {421.0f, 420.0f, 0.5f}, {420.05f, 420.0f, 0.03125f}, {1000.0f, 420.0f, 290.0f}};
    for (const Case& c : cases) {
        const ColumnGeometry g = column_geometry(c.available);
        EXPECT_EQ(g.width, c.width) << c.available;
        EXPECT_EQ(g.indent, c.indent) << c.available;
    }
}

TEST(PageFrame, TabFromEnvironment) {
    // The names must match exactly: no other case, no spaces, and "stats" rather than
    // "statistics". Anything else, an unset variable included, gives no tab instead of a default.
    EXPECT_EQ(tab_from_env("stats"), Tab::Statistics);
    EXPECT_EQ(tab_from_env("settings"), Tab::Settings);
    EXPECT_EQ(tab_from_env("Settings"), std::nullopt);
    EXPECT_EQ(tab_from_env("statistics"), std::nullopt);
    EXPECT_EQ(tab_from_env(" stats"), std::nullopt);
    EXPECT_EQ(tab_from_env(""), std::nullopt);
    EXPECT_EQ(tab_from_env(std::nullopt), std::nullopt);
    // Pins the numbers, so putting the enumerators in another order fails here.
    EXPECT_EQ(static_cast<int>(Tab::Timer), 0);
    EXPECT_EQ(static_cast<int>(Tab::Statistics), 1);
    EXPECT_EQ(static_cast<int>(Tab::Settings), 2);
}

TEST(ControlRow, CentresTheGroupAndShrinksOnlyTheRoomItNeeds) {
    // The gap is half of what the width has beyond 372: 48 / 2 = 24 here and 38.5 / 2 = 19.25 for
    // 410.5. It stops at 0.
    const ControlRow wide = control_row(420.0f, 76.0f, 76.0f, 45.0f);
    EXPECT_EQ(wide.gap, 24.0f);
    EXPECT_EQ(wide.primary_width, 196.0f);
    EXPECT_EQ(control_row(410.5f, 76.0f, 76.0f, 45.0f).gap, 19.25f);
    EXPECT_EQ(control_row(372.0f, 76.0f, 76.0f, 45.0f).gap, 0.0f);
    // At the narrowest window the full row (388 px) would not fit in 348 px:
    // the primary button gives up the difference so Skip stays visible.
    const ControlRow narrow = control_row(348.0f, 76.0f, 76.0f, 140.0f);
    EXPECT_EQ(narrow.gap, 0.0f);
    EXPECT_EQ(narrow.primary_width, 156.0f);
    // Here 88 px are missing, which would leave the button 196 − 88 = 108 wide, less than its
    // label of 140. It stops at 148 instead, and the row is then wider than the room it has.
    EXPECT_EQ(control_row(300.0f, 76.0f, 76.0f, 140.0f).primary_width, 148.0f);  // never below its label
}

TEST(CycleDots, DoneCurrentAndToCome) {
    using enum DotState;
    struct Case {
        std::uint32_t cycle;
        Phase phase;
        DotState dots[4];
    };
    // Dots before the current session are done and those after it are to come. The session's own
    // dot is current during focus and done once its break has begun. A cycle of 7 lies beyond all
    // four dots, so they are all done.
    const Case cases[] = {
        {1, Phase::Focus, {Current, ToCome, ToCome, ToCome}},
        {1, Phase::Break, {Done, ToCome, ToCome, ToCome}},
        {3, Phase::Focus, {Done, Done, Current, ToCome}},
        {4, Phase::Break, {Done, Done, Done, Done}},
        {7, Phase::Focus, {Done, Done, Done, Done}},  // out of range as stored
    };
    for (const Case& c : cases) {
        for (std::uint32_t k = 1; k <= 4; ++k) EXPECT_EQ(cycle_dot(c.cycle, c.phase, k), c.dots[k - 1]) << c.cycle << "/" << k;
    }
}

TEST(DayAndWeek, Texts) {
    // Without any minutes the part about focus is left out. Full hours drop the minutes, so 120 is
    // "2 u" and not "2 u 0 min".
    EXPECT_EQ(day_summary(Language::English, 0, 0), "0 sessions");
    EXPECT_EQ(day_summary(Language::Dutch, 0, 0), "0 sessies");
    EXPECT_EQ(day_summary(Language::English, 1, 25), "1 session \u00B7 25 min focused");
    EXPECT_EQ(day_summary(Language::Dutch, 1, 25), "1 sessie \u00B7 25 min gefocust");
    EXPECT_EQ(day_summary(Language::English, 3, 90), "3 sessions \u00B7 1 h 30 min focused");
    EXPECT_EQ(day_summary(Language::Dutch, 4, 120), "4 sessies \u00B7 2 u gefocust");
    EXPECT_EQ(week_count(Language::English, 18, 16), "18 of 16 sessions");
    EXPECT_EQ(week_count(Language::Dutch, 3, 16), "3 van 16 sessies");
    // The fraction is not cut at 1, so whoever draws it has to handle more than a full week. A
    // goal of 0 divides as if it were 1, so 3 sessions give 3.0 and none give 0.0 instead of an
    // undefined result.
    EXPECT_DOUBLE_EQ(week_fraction(18, 16), 1.125);
    EXPECT_DOUBLE_EQ(week_fraction(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(week_fraction(3, 0), 3.0);
}

}  // namespace
}  // namespace fernlark
