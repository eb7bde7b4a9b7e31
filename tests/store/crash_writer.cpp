// Helper for the crash test: loads the history, says "ready" on descriptor 3,
// then appends one sample session and saves the whole history, again and
// again, until it is killed.
#include <unistd.h>

#include <iostream>

#include "sample_history.hpp"
#include "store/file_store.hpp"

int main(int argc, char** argv) {
    using namespace fernlark;
    if (argc != 2) {
        std::cerr << "usage: store_crash_writer DIRECTORY\n";
        return 2;
    }
    FileStore store(argv[1], std::cerr);
    SessionHistory history = store.load_sessions();
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i] != testing_samples::sample_session(i)) {
            std::cerr << "store_crash_writer: record " << i << " is not the sample\n";
            return 3;
        }
    }
    if (::write(3, "r", 1) != 1) return 4;
    for (;;) {
        history.push_back(testing_samples::sample_session(history.size()));
        if (!store.save_sessions(history)) return 5;
    }
}
