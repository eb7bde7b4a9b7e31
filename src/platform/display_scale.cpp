/*
 * Works out the window's scale by trying the sources in order of preference, where a missing or
 * unusable value passes the choice on to the next source instead of raising an error.
 * read_scale_sources() gathers the inputs, desktop_scale() judges the settings, and choose_scale()
 * adds the display's density and the final default.
 */
#include "platform/display_scale.hpp"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/environment.hpp"

namespace fernlark {
namespace {

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4.0;

// A whole text that is a plain decimal number.
std::optional<double> number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    // Signs, exponents, "inf" and hexadecimal forms, which strtod would take, are refused here.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Text such as "1.2.3" passes the character test but stops strtod early.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// 110 dpi gives 1.146, times 4 is 4.58, rounded to 5, so 1.25.
double to_quarters(double scale) { return std::clamp(std::round(scale * 4.0) / 4.0, kMinScale, kMaxScale); }

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
    std::optional<double> found;
    while (!resources.empty()) {
        const std::size_t nl = resources.find('\n');
        std::string_view line = resources.substr(0, nl);
        // Step past the line before testing it, or the `continue` below would loop forever.
        resources = nl == std::string_view::npos ? std::string_view() : resources.substr(nl + 1);
        constexpr std::string_view kKey = "Xft.dpi:";
        if (line.substr(0, kKey.size()) != kKey) continue;
        if (auto value = number(line.substr(kKey.size())); value && *value > 0.0) found = value;  // the last one counts
    }
    return found;
}

double choose_scale(const ScaleSources& sources) {
    if (auto scale = desktop_scale(sources)) return *scale;
    if (sources.display_dpi && std::isfinite(*sources.display_dpi) && *sources.display_dpi > 0.0) {
        return to_quarters(*sources.display_dpi / 96.0);
    }
    return 1.0;
}

std::optional<double> desktop_scale(const ScaleSources& sources) {
    if (sources.fernlark_scale) {
        // Out of range means ignored, not clamped: 5 falls through to the next source, while an
        // Xft.dpi of 480 (also 5) becomes 4.
        if (auto value = number(*sources.fernlark_scale); value && *value >= kMinScale && *value <= kMaxScale) {
            return to_quarters(*value);
        }
    }
    if (sources.x_resources) {
        if (auto dpi = xft_dpi(*sources.x_resources)) return to_quarters(*dpi / 96.0);
    }
    if (sources.gdk_scale) {
        if (auto value = number(*sources.gdk_scale); value && *value >= 1.0) return to_quarters(*value);
    }
    return std::nullopt;
}

ScaleSources read_scale_sources(std::optional<double> display_dpi) {
    ScaleSources sources;
    sources.fernlark_scale = env_text("FERNLARK_SCALE");
    sources.gdk_scale = env_text("GDK_SCALE");
    sources.display_dpi = display_dpi;
    if (std::getenv("DISPLAY") != nullptr) {
        if (Display* display = XOpenDisplay(nullptr)) {
            // The string belongs to the display, so it is copied to outlive the connection.
            if (const char* resources = XResourceManagerString(display)) sources.x_resources = std::string(resources);
            // The connection closes when the last copy of these sources is gone.
            sources.x_connection = std::shared_ptr<void>(display, [](void* d) { XCloseDisplay(static_cast<Display*>(d)); });
        }
    }
    return sources;
}

}  // namespace fernlark
