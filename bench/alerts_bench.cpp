// How late a desktop notification arrives after its due instant: the notifier
// worker against a private session bus with python-dbusmock's notification
// daemon. Each iteration schedules one background phase end 50 ms ahead and
// waits for it; the iteration time is the lateness of the Notify call's
// reply (the daemon has the notification). Counters give the median and the
// worst of the run, for the wake-up (the call begins) and the reply.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "notifier/notifier.hpp"
#include "platform/desktop_notifications.hpp"

// The test helpers that start the private bus and the mock daemon, compiled
// into this program (benchmark programs do not link the test support library).
#include "support/private_bus.cpp"
#include "support/process.cpp"
#include "support/temp_dir.cpp"

namespace {

using namespace std::chrono_literals;
using fernlark::Instant;

struct Arrival {
    Instant called;
    Instant answered;
};

double millis(std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0);
}

void BM_NotificationLateness(benchmark::State& state) {
    fltest::PrivateBus bus;
    fltest::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    fltest::MockNotificationServer server(bus.address());

    auto [messages, messages_rx] = fernlark::make_channel<fernlark::NotifierMessage>();
    auto [chimes, chimes_rx] = fernlark::make_channel<fernlark::ChimeKind>();
    auto [arrivals, arrivals_rx] = fernlark::make_channel<Arrival>();
    auto show = fernlark::make_desktop_notifications();
    std::thread worker([rx = std::move(messages_rx), chimes = chimes, arrivals = arrivals, show]() mutable {
        fernlark::run_notifier(std::move(rx), std::move(chimes),
                               [&](const std::string& app, const std::string& title, const std::string& body) {
                                   const Instant called = fernlark::system_now();
                                   auto error = show(app, title, body);
                                   arrivals.send({called, fernlark::system_now()});
                                   return error;
                               });
    });
    messages.send(fernlark::Foreground{false});
    // The first notification connects to the bus; keep that out of the figures.
    messages.send(fernlark::Schedule{{{"Warm-up", "", fernlark::system_now(), fernlark::ChimeKind::FocusDone}}});
    Arrival arrival;
    if (arrivals_rx.recv_for(10s, arrival) != fernlark::RecvStatus::Value) state.SkipWithError("no warm-up notification");

    std::vector<double> woke, answered;
    for (auto _ : state) {
        const Instant due = fernlark::system_now() + 50ms;
        messages.send(fernlark::Schedule{{{"Focus Time Complete!", "Time to take a break", due, fernlark::ChimeKind::FocusDone}}});
        if (arrivals_rx.recv_for(10s, arrival) != fernlark::RecvStatus::Value) {
            state.SkipWithError("notification did not arrive");
            break;
        }
        woke.push_back(millis(arrival.called - due));
        answered.push_back(millis(arrival.answered - due));
        state.SetIterationTime(std::chrono::duration<double>(arrival.answered - due).count());
    }
    state.counters["wake_median_ms"] = median(woke);
    state.counters["wake_worst_ms"] = woke.empty() ? 0.0 : *std::max_element(woke.begin(), woke.end());
    state.counters["reply_median_ms"] = median(answered);
    state.counters["reply_worst_ms"] = answered.empty() ? 0.0 : *std::max_element(answered.begin(), answered.end());

    messages = fernlark::Sender<fernlark::NotifierMessage>();
    worker.join();
}
BENCHMARK(BM_NotificationLateness)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
