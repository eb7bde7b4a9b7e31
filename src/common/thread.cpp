#include "common/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace fernlark {

std::optional<std::string> start_named_thread(const std::string& name, std::function<void()> body) {
    try {
        std::thread worker([name, body = std::move(body)] {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            body();
        });
        worker.detach();
        return std::nullopt;
    } catch (const std::system_error& e) {
        return std::string(e.code().message());
    }
}

}  // namespace fernlark
