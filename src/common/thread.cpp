/*
 * Runs a function on a detached thread and keeps its exceptions from ending the process. Failure
 * to create the thread goes back to the caller as text, while a later failure inside the body can
 * only be written to stderr.
 */
#include "common/thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace fernlark {

namespace {

void report_stop(const std::string& name, const std::string& why) {
    // Built whole and written with one call, so lines from several threads do not mix.
    const std::string line = "Fernlark: " + name + " stopped: " + why + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::optional<std::string> start_named_thread(const std::string& name, std::function<void()> body) {
    try {
        // The thread may outlive the caller, so it holds its own name and body.
        std::thread worker([name, body = std::move(body)] {
            // Linux rejects names over 15 bytes instead of shortening them; failure reports still
            // use the full name.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            // An exception leaving a thread ends the whole program: the
            // worker stops instead, and says so once.
            try {
                body();
            } catch (const std::exception& e) {
                report_stop(name, e.what());
            } catch (...) {
                report_stop(name, "unknown failure");
            }
        });
        worker.detach();
        return std::nullopt;
    } catch (const std::system_error& e) {
        return std::string(e.code().message());
    }
}

}  // namespace fernlark
