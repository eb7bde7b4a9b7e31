// Loading and saving a history of 100 000 sessions, as files on the disk and
// as the pure text conversions alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "store/file_store.hpp"
#include "store/formats.hpp"
#include "store/sample_history.hpp"

namespace {

using namespace fernlark;
namespace fs = std::filesystem;

// Measures a large session history going to and from its stored form, once through FileStore in a
// scratch directory and once as text conversion in memory. All four benchmarks work from the same
// generated history, which is kept for the life of the process.
constexpr std::size_t kSessions = 100'000;

const SessionHistory& history() {
    static const SessionHistory h = testing_samples::sample_history(kSessions);
    return h;
}

// A fresh directory beside the other temporary files, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and path_ is
        // taken from it only afterwards.
        std::string templ = (fs::temp_directory_path() / "fernlark-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~ScratchDir() {
        // The error_code overload reports failure without a filesystem exception, which must not
        // leave a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_SaveSessions(benchmark::State& state) {
    ScratchDir dir;
    std::ostringstream errors;
    // Declared after dir and errors, the store is destroyed before the stream it was given and
    // before the directory is removed.
    FileStore store(dir.path(), errors);
    for (auto _ : state) {
        if (!store.save_sessions(history())) state.SkipWithError(errors.str().c_str());
    }
    // The size is read while dir still exists; each iteration writes the history once, so the
    // total is iterations times file size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(dir.path() / "sessions.json")));
}
BENCHMARK(BM_SaveSessions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSessions(benchmark::State& state) {
    ScratchDir dir;
    std::ostringstream errors;
    FileStore store(dir.path(), errors);
    // Written once outside the timed loop; the size check below also catches a save that failed
    // here.
    store.save_sessions(history());
    for (auto _ : state) {
        const SessionHistory loaded = store.load_sessions();
        if (loaded.size() != kSessions) state.SkipWithError("history not read back");
        benchmark::DoNotOptimize(loaded.data());
    }
}
BENCHMARK(BM_LoadSessions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionsToJson(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sessions_to_json(history()));
}
BENCHMARK(BM_SessionsToJson)->Unit(benchmark::kMillisecond);

void BM_ParseSessions(benchmark::State& state) {
    const std::string text = sessions_to_json(history());
    state.SetBytesProcessed(0);
    for (auto _ : state) {
        // parsed is destroyed at the end of each pass, so freeing the result is timed too.
        auto parsed = parse_sessions(text);
        if (!parsed) state.SkipWithError(parsed.error().c_str());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSessions)->Unit(benchmark::kMillisecond);

}  // namespace
