// GCC 12 warns, wrongly, that the vector inside a moved NotifierMessage may be
// uninitialised when the channel hands one over (a known false positive of
// -Wmaybe-uninitialized with std::variant).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "notifier/notifier.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "common/thread.hpp"
#include "engine/engine.hpp"
#include "text/texts.hpp"

namespace fernlark {

void write_line_to_stderr(const std::string& line) {
    // One write per line, so lines from different threads do not interleave.
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

Notifier::Notifier(Sender<ChimeKind> chimes, NotificationSink show, Clock clock, LineSink report)
    : chimes_(std::move(chimes)), show_(std::move(show)), clock_(std::move(clock)), report_(std::move(report)) {}

void Notifier::handle(NotifierMessage message) {
    if (auto* fg = std::get_if<Foreground>(&message)) {
        foreground_ = fg->value;
    } else if (auto* sound = std::get_if<SoundEnabled>(&message)) {
        sound_ = sound->value;
    } else if (auto* schedule = std::get_if<Schedule>(&message)) {
        schedule_ = std::move(schedule->notices);
        std::stable_sort(schedule_.begin(), schedule_.end(),
                         [](const ScheduledNotice& a, const ScheduledNotice& b) { return a.due < b.due; });
    }
}

Nanoseconds Notifier::wait_time() const {
    if (schedule_.empty()) return kIdleWait;
    const Instant now = clock_();
    const Instant due = schedule_.front().due;
    if (due <= now) return Nanoseconds::zero();
    if (due - kMaxPendingWait > now) return kMaxPendingWait;
    return due - now;
}

void Notifier::deliver_due() {
    const Instant now = clock_();
    // Several notices fall due at once after a suspend, or when the schedule
    // was built from a timer still catching up: only the latest of them is
    // news, and only while it is at most a minute old. The rest leave quietly.
    std::optional<ScheduledNotice> latest;
    while (!schedule_.empty() && schedule_.front().due <= now) {
        latest = std::move(schedule_.front());
        schedule_.erase(schedule_.begin());
    }
    if (!latest || foreground_ || latest->due < add_seconds(now, -kAnnounceWindowSeconds)) return;
    if (sound_) chimes_.send(latest->chime);
    const std::optional<std::string> error =
        show_ ? show_(texts::kAppName, latest->title, latest->body) : std::optional<std::string>("no notification service");
    if (error && report_) report_("Fernlark: notification failed: " + *error);
}

void run_notifier(Receiver<NotifierMessage> messages, Sender<ChimeKind> chimes, NotificationSink show, Clock clock,
                  LineSink report) {
    Notifier notifier(std::move(chimes), std::move(show), std::move(clock), std::move(report));
    while (true) {
        NotifierMessage message;
        switch (messages.recv_for(notifier.wait_time(), message)) {
            case RecvStatus::Value: notifier.handle(std::move(message)); break;
            case RecvStatus::Timeout: notifier.deliver_due(); break;
            case RecvStatus::Closed: return;
        }
    }
}

std::optional<std::string> start_notifier(Receiver<NotifierMessage> messages, Sender<ChimeKind> chimes,
                                          NotificationSink show, Clock clock, LineSink report) {
    // std::function wants a copyable callable: share what the worker takes.
    struct Parts {
        Receiver<NotifierMessage> messages;
        Sender<ChimeKind> chimes;
        NotificationSink show;
        Clock clock;
        LineSink report;
    };
    auto parts = std::make_shared<Parts>(
        Parts{std::move(messages), std::move(chimes), std::move(show), std::move(clock), std::move(report)});
    return start_named_thread("fernlark-notifier", [parts] {
        run_notifier(std::move(parts->messages), std::move(parts->chimes), std::move(parts->show),
                     std::move(parts->clock), std::move(parts->report));
    });
}

}  // namespace fernlark
