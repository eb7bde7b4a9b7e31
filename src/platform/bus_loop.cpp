/*
 * Keeps a session-bus connection served across bus restarts. start() connects and attaches on the
 * caller's thread, then run() cycles on its own thread: serve until the loop ends, detach, drop
 * the connection, report, wait, reconnect. The mutex covers the stop flag and the connection
 * pointer, and is never held while a hook or the event loop runs.
 */
#include "platform/bus_loop.hpp"

#include <pthread.h>

#include <exception>
#include <system_error>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

namespace fernlark {

namespace {

// The hooks belong to the owner; whatever they throw stays on this side.
void call_quietly(const std::function<void()>& hook) {
    if (!hook) return;
    try {
        hook();
    } catch (...) {
    }
}

}  // namespace

BusLoop::BusLoop(Hooks hooks, std::function<void(const std::string&)> report, std::chrono::milliseconds retry)
    : hooks_(std::move(hooks)), report_(std::move(report)), retry_(retry) {}

std::unique_ptr<BusLoop> BusLoop::start(const std::string& name, Hooks hooks, std::function<void(const std::string&)> report,
                                        std::chrono::milliseconds retry) {
    std::unique_ptr<BusLoop> loop(new BusLoop(std::move(hooks), std::move(report), retry));
    try {
        loop->connection_ = sdbus::createSessionBusConnection();
        loop->hooks_.attach(*loop->connection_);
    } catch (...) {
        // Without a connection attach never ran, so there is nothing to detach. Resetting the
        // pointer afterwards keeps the destructor from detaching a second time.
        if (loop->connection_) call_quietly(loop->hooks_.detach);
        loop->connection_.reset();
        return nullptr;
    }
    try {
        BusLoop* raw = loop.get();
        // The raw pointer stays valid because the destructor joins this thread before the members
        // go.
        loop->thread_ = std::thread([raw, name] {
            // Linux takes at most 15 characters plus the terminator and rejects a longer name
            // outright.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            raw->run();
        });
    } catch (const std::system_error&) {
        call_quietly(loop->hooks_.detach);
        loop->connection_.reset();
        return nullptr;
    }
    return loop;
}

BusLoop::~BusLoop() {
    {
        // Flag and leave request share one lock, so run() cannot move the connection away between
        // them.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Ends a running loop; a loop about to start ends at once.
        if (connection_) connection_->leaveEventLoop();
    }
    wake_.notify_all();
    // Joining first means detach cannot overlap with hooks or handlers on the bus thread.
    if (thread_.joinable()) thread_.join();
    if (connection_) {
        call_quietly(hooks_.detach);
        connection_.reset();
    }
}

void BusLoop::run() {
    // Nothing may leave this thread: an exception here would end the program.
    try {
        while (true) {
            sdbus::IConnection* connection;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Copied out because holding the lock through the event loop would block the
                // destructor forever. The pointer stays good: while this thread runs, only it
                // replaces the connection.
                connection = connection_.get();
            }
            if (connection) {
                std::string why = "the event loop ended";
                try {
                    connection->enterEventLoop();
                } catch (const sdbus::Error& e) {
                    why = e.getMessage().empty() ? e.getName() : e.getName() + ": " + e.getMessage();
                } catch (const std::exception& e) {
                    why = e.what();
                } catch (...) {
                }
                std::unique_ptr<sdbus::IConnection> gone;
                {
                    std::lock_guard lock(mutex_);
                    if (stopping_) return;  // we were asked to leave
                    // Taken out under the lock, so the destructor no longer sees it, but kept
                    // alive until detach has dropped the objects built on it.
                    gone = std::move(connection_);
                }
                // The loop ended by itself: the bus went away.
                call_quietly(hooks_.detach);
                gone.reset();
                if (report_) {
                    try {
                        report_("Fernlark: the session bus went away (" + why +
                                "); no tray icon, desktop colour scheme or notifications until it returns");
                    } catch (...) {
                    }
                }
                call_quietly(hooks_.lost);
            }
            // A failed reconnect leaves the connection null, so the next round comes straight here
            // and waits again.
            if (!wait_before_retry()) return;
            reconnect();
        }
    } catch (...) {
    }
}

bool BusLoop::wait_before_retry() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and a stop set before the wait began.
    wake_.wait_for(lock, retry_, [this] { return stopping_; });
    return !stopping_;
}

void BusLoop::reconnect() {
    std::unique_ptr<sdbus::IConnection> fresh;
    try {
        fresh = sdbus::createSessionBusConnection();
        // Runs unlocked, so a slow attach does not keep the destructor from setting the stop flag.
        hooks_.attach(*fresh);
    } catch (...) {
        if (fresh) call_quietly(hooks_.detach);
        return;
    }
    std::lock_guard lock(mutex_);
    // Stopping meanwhile: the destructor detaches and drops it.
    connection_ = std::move(fresh);
}

}  // namespace fernlark
