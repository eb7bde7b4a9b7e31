/*
 * Drives the notifier step by step without a thread or a bus. A test feeds it messages through
 * handle, moves the clock by changing now, and calls deliver_due to let it act. What it would
 * show, the failure lines and the chimes end up in members of the fixture, where the test compares
 * them. Nothing is delivered by time alone, so a test must call deliver_due after each change of
 * the clock that should have an effect.
 */
#include "notifier/notifier.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace fernlark {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The worker's rules on the calling thread, with a clock the test moves and a
// sink that records what would have been shown.
class NotifierRules : public testing::Test {
protected:
    Instant now = sys_days{2024y / March / 4} + 10h;
    std::vector<std::string> shown;
    std::vector<std::string> failures;
    std::optional<std::string> fail_with;
    Receiver<ChimeKind> chimes;
    // Must stay the last member. Its initialiser calls make, which stores the receiver in chimes;
    // if chimes were declared later, its own initialisation would come afterwards and throw that
    // receiver away.
    Notifier notifier = make();

    Notifier make() {
        auto [tx, rx] = make_channel<ChimeKind>();
        chimes = std::move(rx);
        return Notifier(
            std::move(tx),
            [this](const std::string& app, const std::string& title, const std::string& body) {
                shown.push_back(app + "|" + title + "|" + body);
                // No value means the notification succeeded; a text is the reason why it failed.
                // The attempt is recorded in both cases.
                return fail_with;
            },
            [this] { return now; }, [this](const std::string& line) { failures.push_back(line); });
    }
    std::vector<ChimeKind> chimes_sent() {
        std::vector<ChimeKind> out;
        while (auto c = chimes.try_recv()) out.push_back(*c);
        return out;
    }
    // The due instant is counted from the current value of now, so a negative offset makes a
    // notice that is already overdue.
    ScheduledNotice notice(const char* title, nanoseconds after, ChimeKind chime = ChimeKind::FocusDone) {
        return {title, "body", now + after, chime};
    }
};

// The earliest notice decides, whatever its place in the list: 2.5 s and not 9 s. Once it is
// overdue the wait is zero, never negative.
TEST_F(NotifierRules, WaitsForTheEarliestNoticeAndAnHourWithoutOne) {
    EXPECT_EQ(notifier.wait_time(), 3600s);
    notifier.handle(Schedule{{notice("late", 9s), notice("early", 2500ms)}});
    EXPECT_EQ(notifier.wait_time(), 2500ms);
    now += 3s;
    EXPECT_EQ(notifier.wait_time(), 0ns);
    // Far ahead: wake at least every 10 s to look at the wall clock again.
    notifier.handle(Schedule{{notice("tomorrow", 24h)}});
    EXPECT_EQ(notifier.wait_time(), 10s);
    notifier.handle(Schedule{});
    EXPECT_EQ(notifier.wait_time(), 3600s);
}

// The notices are given out of order and must come out by due time. Each second makes one of A, B
// and C due, and the second call to deliver_due at the same instant must find nothing left. D, due
// at 5 s, is still waiting after 3 s.
TEST_F(NotifierRules, InTheBackgroundAnnouncesEachDueNoticeOnceInOrderOfDue) {
    notifier.handle(Foreground{false});
    notifier.handle(Schedule{{notice("C", 3s, ChimeKind::BreakDone), notice("A", 1s), notice("B", 2s, ChimeKind::CycleDone),
                              notice("D", 5s)}});
    for (int i = 0; i < 3; ++i) {
        now += 1s;
        notifier.deliver_due();
        notifier.deliver_due();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Fernlark|A|body", "Fernlark|B|body", "Fernlark|C|body"}));
    EXPECT_EQ(chimes_sent(), (std::vector<ChimeKind>{ChimeKind::FocusDone, ChimeKind::CycleDone, ChimeKind::BreakDone}));
    ASSERT_EQ(notifier.schedule().size(), 1u);
    EXPECT_EQ(notifier.schedule()[0].title, "D");
}

// After a suspend, or with a schedule built while the timer was still
// catching up, several notices are due at once: only the latest is announced,
// and only when it is at most a minute old. All of them leave the schedule.
TEST_F(NotifierRules, OfSeveralDueNoticesOnlyTheLatestRecentOneIsAnnounced) {
    // The age limit includes its end: at 60 s the notice is announced, one millisecond later it is
    // not.
    const struct {
        const char* what;
        nanoseconds latest_age;
        bool shown;
    } cases[] = {
        {"just due", 0s, true},
        {"a minute old", 60s, true},
        {"a minute and a millisecond old", 60001ms, false},
        {"an hour old", 1h, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        const Instant start = now;
        notifier.handle(Foreground{false});
        // A and B are hours old and are dropped in favour of C. The three differ in title or
        // chime, so the test can tell whose were used. The notice due in one second must survive
        // in the schedule.
        notifier.handle(Schedule{{notice("A", -3h), notice("B", -2h, ChimeKind::BreakDone), notice("C", -c.latest_age, ChimeKind::CycleDone),
                                  notice("later", 1s)}});
        notifier.deliver_due();
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{"Fernlark|C|body"} : std::vector<std::string>{});
        EXPECT_EQ(chimes_sent(), c.shown ? std::vector<ChimeKind>{ChimeKind::CycleDone} : std::vector<ChimeKind>{});
        ASSERT_EQ(notifier.schedule().size(), 1u);
        EXPECT_EQ(notifier.schedule()[0].title, "later");
        now = start;
    }
}

// A falls due at 1 s and is dropped at 2 s in the foreground. The switch to the background then
// finds nothing due, and B, due at 3 s, is announced at 4 s.
TEST_F(NotifierRules, InTheForegroundDropsDueNoticesWithoutEffect) {
    notifier.handle(Schedule{{notice("A", 1s), notice("B", 3s)}});
    now += 2s;
    notifier.deliver_due();
    notifier.handle(Foreground{false});
    notifier.deliver_due();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(chimes_sent().empty());
    now += 2s;
    notifier.deliver_due();
    EXPECT_EQ(shown, std::vector<std::string>{"Fernlark|B|body"});
}

TEST_F(NotifierRules, SoundOffShowsTheNotificationWithoutChime) {
    notifier.handle(Foreground{false});
    notifier.handle(SoundEnabled{false});
    notifier.handle(Schedule{{notice("A", 0s)}});
    notifier.deliver_due();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(chimes_sent().empty());
}

TEST_F(NotifierRules, AFailedNotificationIsReportedAndTheNextOneStillTried) {
    notifier.handle(Foreground{false});
    notifier.handle(Schedule{{notice("A", 0s), notice("B", 1s)}});
    fail_with = "org.freedesktop.DBus.Error.ServiceUnknown: nobody there";
    notifier.deliver_due();
    // Makes B due by itself, so there are two separate attempts and two lines.
    now += 1s;
    notifier.deliver_due();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(failures, (std::vector<std::string>(
                            2, "Fernlark: notification failed: org.freedesktop.DBus.Error.ServiceUnknown: nobody there")));
    // The chime does not depend on the notification.
    EXPECT_EQ(chimes_sent().size(), 2u);
}

TEST_F(NotifierRules, AClosedChimeChannelIsNoObstacle) {
    // Drops the receiving end, so the notifier sends its chime to a channel nobody reads. The
    // notification must be shown all the same.
    chimes = Receiver<ChimeKind>();
    notifier.handle(Foreground{false});
    notifier.handle(Schedule{{notice("A", 0s)}});
    notifier.deliver_due();
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace fernlark
