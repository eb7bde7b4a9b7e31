#pragma once
// The desktop's light or dark preference, read from the desktop portal's
// "color-scheme" setting and followed while the program runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace fernlark {

// The portal's color-scheme value as a dark flag: 1 (prefer dark) is dark,
// 0 (no preference, the usual light default) and 2 (prefer light) are light;
// anything else is no answer.
std::optional<bool> dark_from_color_scheme(std::uint32_t value);

class ColorScheme {
public:
    // Never fails and never waits long: without a session bus or a running
    // portal there is simply no answer. `wake` is called from the D-Bus thread
    // ("fernlark-theme") whenever the answer changes later; it must be safe
    // from any thread. A session bus that goes away keeps the last answer;
    // the portal is asked again once the bus is back.
    static std::unique_ptr<ColorScheme> create(std::function<void()> wake);
    ~ColorScheme();
    ColorScheme(const ColorScheme&) = delete;
    ColorScheme& operator=(const ColorScheme&) = delete;

    // From any thread: true for dark, false for light, nullopt when the
    // desktop did not say (the program then keeps its fallback theme).
    std::optional<bool> system_dark() const;

    struct Impl;

private:
    explicit ColorScheme(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace fernlark
