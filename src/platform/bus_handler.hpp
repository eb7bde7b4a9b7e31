#pragma once
// Every D-Bus handler runs its body through guarded(): a handler may let
// nothing but sdbus::Error escape, anything else would end the process on the
// bus thread.
#include <exception>

#include <sdbus-c++/Error.h>

namespace fernlark {

template <typename F>
auto guarded(F&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const sdbus::Error&) {
        throw;
    } catch (const std::exception& e) {
        throw sdbus::Error("org.freedesktop.DBus.Error.Failed", e.what());
    } catch (...) {
        throw sdbus::Error("org.freedesktop.DBus.Error.Failed", "unexpected failure");
    }
}

}  // namespace fernlark
