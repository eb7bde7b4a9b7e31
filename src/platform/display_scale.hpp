#pragma once
// The one scale factor of the window, chosen once at start-up: every size
// the pages use is multiplied by it on the way to the screen, and the fonts
// are baked at the scaled sizes so text stays sharp.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fernlark {

// What the desktop says, each source optional.
struct ScaleSources {
    std::optional<std::string> fernlark_scale;    // FERNLARK_SCALE
    std::optional<std::string> x_resources;       // the X resource manager string (Xft.dpi)
    std::optional<std::string> gdk_scale;         // GDK_SCALE
    std::optional<double> display_dpi;            // the display's pixel density, where known
    // The X connection the resources were read from. Keep it until the window
    // is open: closing it just before SDL opens its own connection made that
    // open fail now and then ("x11 not available").
    std::shared_ptr<void> x_connection;
};

// FERNLARK_SCALE when it is a number from 0.5 to 4; else Xft.dpi / 96; else
// GDK_SCALE; else the display's density / 96; rounded to quarters and kept
// within 0.5..4. 1 when nothing is known.
double choose_scale(const ScaleSources& sources);
// The same without the display's density: nullopt when the desktop says nothing.
std::optional<double> desktop_scale(const ScaleSources& sources);

// The value of `Xft.dpi` in an X resource manager string, if any.
std::optional<double> xft_dpi(std::string_view resources);

// The sources as this desktop has them (the X resources of $DISPLAY).
ScaleSources read_scale_sources(std::optional<double> display_dpi);

}  // namespace fernlark
