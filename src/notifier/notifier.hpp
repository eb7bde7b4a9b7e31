#pragma once
// The desktop notifier: a worker thread, "fernlark-notifier", that sleeps
// until the next scheduled phase end and then, while the window is in the
// background, asks for the chime and shows a desktop notification. It learns
// everything it needs from NotifierMessages; it never reads the engine.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/channel.hpp"
#include "common/instant.hpp"
#include "model/chime.hpp"
#include "notifier/schedule.hpp"

namespace fernlark {

// The main window has the keyboard focus and is not hidden to the tray.
struct Foreground {
    bool value = true;
};
// The user's sound setting.
struct SoundEnabled {
    bool value = true;
};
// Replaces the whole previous schedule.
struct Schedule {
    std::vector<ScheduledNotice> notices;
};
using NotifierMessage = std::variant<Foreground, SoundEnabled, Schedule>;

// Shows one desktop notification; returns the error's description when it
// could not be shown.
using NotificationSink =
    std::function<std::optional<std::string>(const std::string& app_name, const std::string& title, const std::string& body)>;

// Receives each failure report as one line, without the line break.
using LineSink = std::function<void(const std::string& line)>;

// Writes the line and a line break to the standard error stream.
void write_line_to_stderr(const std::string& line);

// The worker's state and rules, apart from its thread: the schedule (sorted
// by due instant), the foreground flag and the sound flag, both initially true.
class Notifier {
public:
    // `chimes` is the chime player's channel, `clock` the wall clock (UTC),
    // `report` takes the failure lines.
    Notifier(Sender<ChimeKind> chimes, NotificationSink show, Clock clock = system_now, LineSink report = write_line_to_stderr);

    void handle(NotifierMessage message);

    // How long to wait for the next message before announcing: until the
    // first notice is due (zero once it is), an hour with nothing scheduled.
    // A far-off due instant is waited for in steps of at most kMaxPendingWait
    // so a wall clock that jumps (suspend, a clock change) is noticed soon.
    Nanoseconds wait_time() const;

    // Takes every notice that is due from the front of the schedule. Only the
    // latest of them is announced, and only when it is at most a minute old:
    // in the background it sends the chime (when sound is on) and shows the
    // notification; in the foreground it is dropped like the others.
    void deliver_due();

    const std::vector<ScheduledNotice>& schedule() const { return schedule_; }

    static constexpr std::chrono::seconds kIdleWait{3600};
    static constexpr std::chrono::seconds kMaxPendingWait{10};

private:
    Sender<ChimeKind> chimes_;
    NotificationSink show_;
    Clock clock_;
    LineSink report_;
    std::vector<ScheduledNotice> schedule_;
    bool foreground_ = true;
    bool sound_ = true;
};

// The worker's body, on the calling thread; returns once every sender of
// `messages` is gone. The arguments are those of Notifier.
void run_notifier(Receiver<NotifierMessage> messages, Sender<ChimeKind> chimes, NotificationSink show,
                  Clock clock = system_now, LineSink report = write_line_to_stderr);

// Starts the worker "fernlark-notifier" on the receiving end of the message
// channel; the thread is never joined and ends once every sender is gone.
// Returns the system's error text when the thread cannot be created
// (start-up cannot go on then).
std::optional<std::string> start_notifier(Receiver<NotifierMessage> messages, Sender<ChimeKind> chimes,
                                          NotificationSink show, Clock clock = system_now,
                                          LineSink report = write_line_to_stderr);

}  // namespace fernlark
