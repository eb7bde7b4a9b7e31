// The window's keyboard shortcuts go through the same actions as the mouse.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

using namespace fernlark;
using namespace std::chrono_literals;

namespace fltest {
namespace {

// Events for a single frame. Several shortcuts in the list arrive together, which the quit test
// relies on.
WindowEvents pressed(std::initializer_list<Shortcut> shortcuts) {
    WindowEvents events;
    events.input = true;
    events.shortcuts = shortcuts;
    return events;
}

TEST_F(AppFixture, SpaceStartsAndPausesLikeThePrimaryButton) {
    start();
    frame();
    frame(pressed({Shortcut::StartPause}));
    EXPECT_TRUE(is_running(app->engine().state()));
    EXPECT_NE(file("timer.json").find("running"), std::string::npos);
    frame(pressed({Shortcut::StartPause}));
    EXPECT_TRUE(is_paused(app->engine().state()));
}

TEST_F(AppFixture, ControlDigitsOpenTheThreeTabs) {
    start();
    frame();
    // Each tab differs from the one before it, so from the second step on a shortcut that did
    // nothing would fail the check.
    const std::pair<Shortcut, Tab> cases[] = {
        {Shortcut::ShowSettings, Tab::Settings}, {Shortcut::ShowStatistics, Tab::Statistics}, {Shortcut::ShowTimer, Tab::Timer}};
    for (const auto& [shortcut, tab] : cases) {
        frame(pressed({shortcut}));
        EXPECT_EQ(app->current_tab(), tab);
    }
}

TEST_F(AppFixture, ControlZUndoesOnlyWhileTheUndoNoticeShows) {
    start();
    frame();
    frame(pressed({Shortcut::Undo}));  // nothing to undo
    EXPECT_EQ(app->engine().state(), TimerState{});

    app->carry_out(Skip{});
    ASSERT_EQ(app->engine().state().phase, Phase::Break);
    // The clock has not moved since the skip, so its undo notice still stands.
    frame(pressed({Shortcut::Undo}));
    EXPECT_EQ(app->engine().state().phase, Phase::Focus);

    app->carry_out(Skip{});
    // The notice ends by the fixture's clock, not by a count of frames: 9 s is past its 8 s
    // deadline, so this second skip stays in force.
    now += 9s;  // the notice is gone
    frame(pressed({Shortcut::Undo}));
    EXPECT_EQ(app->engine().state().phase, Phase::Break);
}

TEST_F(AppFixture, ControlQQuitsAndTheTimerIsWritten) {
    start();
    frame();
    // Start and quit share one frame: the quit must not swallow the start, and the file read after
    // on_exit must show the timer running.
    frame(pressed({Shortcut::StartPause, Shortcut::Quit}));
    EXPECT_TRUE(app->wants_exit());
    app->on_exit();
    EXPECT_NE(file("timer.json").find("running"), std::string::npos);
}

}  // namespace
}  // namespace fltest
