// The alert workers measured in-process:
//  - how late a desktop notification arrives after its due instant: the
//    notifier worker against a private session bus with python-dbusmock's
//    notification daemon. Each iteration schedules one background phase end
//    50 ms ahead and waits for it; the iteration time is the lateness of the
//    Notify call's reply (the daemon has the notification). Counters give the
//    median and the worst of the run, for the wake-up (the call begins) and
//    the reply;
//  - the CPU the two workers use while nothing happens, after a chime has
//    played, with the audio output released as usual or kept open (how the
//    player used to work), under SDL's dummy driver and its disk driver (which
//    paces itself like a real device);
//  - what a chime costs when the output has to be opened again first.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "notifier/notifier.hpp"
#include "platform/desktop_notifications.hpp"
#include "sound/chime_player.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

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

// CPU time of the whole process (every thread), in seconds.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const char* audio_driver(std::int64_t arg) { return arg == 0 ? "dummy" : "disk"; }

// Both workers idle with a phase running: the notifier sleeps until a phase
// end 25 minutes away, the chime player has played one blip. Arguments: the
// audio driver (0 dummy, 1 disk) and whether the output is kept open.
void BM_AlertWorkersIdleCpu(benchmark::State& state) {
    constexpr auto kIdle = 10s;
    const bool kept_open = state.range(1) != 0;
    fltest::TempDir dir;
    fltest::ScopedEnv driver("SDL_AUDIODRIVER", audio_driver(state.range(0)));
    fltest::ScopedEnv file("SDL_DISKAUDIOFILE", (dir / "out.raw").string());

    auto [chimes, chimes_rx] = fernlark::make_channel<fernlark::ChimeKind>();
    auto [messages, messages_rx] = fernlark::make_channel<fernlark::NotifierMessage>();
    const std::chrono::milliseconds release = kept_open ? std::chrono::hours(24) : fernlark::kChimeReleaseDelay;
    std::thread chime_worker([rx = std::move(chimes_rx), release]() mutable { fernlark::run_chime_player(std::move(rx), release); });
    std::thread notifier_worker([rx = std::move(messages_rx), chimes = chimes]() mutable {
        fernlark::run_notifier(std::move(rx), std::move(chimes), nullptr);
    });
    messages.send(fernlark::Foreground{false});
    messages.send(fernlark::Schedule{
        {{"Focus Time Complete!", "Time to take a break", fernlark::system_now() + 25min, fernlark::ChimeKind::FocusDone}}});
    chimes.send(fernlark::ChimeKind::Control);
    // The blip rings out and the output is let go (unless it is kept).
    std::this_thread::sleep_for(fernlark::kChimeReleaseDelay + 1s);

    for (auto _ : state) {
        const double cpu_before = process_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kIdle);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["idle_cpu_percent"] = 100.0 * (process_cpu_seconds() - cpu_before) / wall;
    }

    messages = fernlark::Sender<fernlark::NotifierMessage>();
    notifier_worker.join();
    chimes = fernlark::Sender<fernlark::ChimeKind>();
    chime_worker.join();
}
BENCHMARK(BM_AlertWorkersIdleCpu)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"disk", "kept_open"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// A request after the output was released: the audio subsystem and the
// output are opened again and the sound decoded before it starts.
void BM_ChimeFromReleasedOutput(benchmark::State& state) {
    fltest::TempDir dir;
    fltest::ScopedEnv driver("SDL_AUDIODRIVER", audio_driver(state.range(0)));
    fltest::ScopedEnv file("SDL_DISKAUDIOFILE", (dir / "out.raw").string());
    fernlark::ChimePlayer player(std::chrono::milliseconds(0));
    for (auto _ : state) {
        player.play(fernlark::ChimeKind::Control);
        state.PauseTiming();
        if (!player.has_output()) {
            state.SkipWithError("no audio output");
            break;
        }
        while (player.has_output()) {
            std::this_thread::sleep_for(5ms);
            player.release_if_quiet();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChimeFromReleasedOutput)->ArgName("disk")->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
