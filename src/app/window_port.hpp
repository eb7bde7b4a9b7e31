#pragma once
// The window requests the frame update makes, behind an interface so the
// application object can be driven without a real window in tests.
#include <optional>
#include <string>
#include <utility>

#include "platform/sdl_window.hpp"

namespace fernlark {

class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual void show() = 0;  // visible, restored and focused
    virtual void hide() = 0;
    virtual bool has_focus() const = 0;
    // The window's top left corner on the screen (for screen readers).
    virtual std::pair<int, int> position() const { return {0, 0}; }
    // Window pixels per layout unit.
    virtual float scale() const { return 1.0f; }
    virtual void request_capture() = 0;
    virtual std::optional<Capture> take_capture() = 0;
};

class SdlWindowPort final : public WindowPort {
public:
    explicit SdlWindowPort(SdlWindow& window) : window_(window) {}
    void set_title(const std::string& title) override { window_.set_title(title); }
    void show() override { window_.show(); }
    void hide() override { window_.hide(); }
    bool has_focus() const override { return window_.has_focus(); }
    std::pair<int, int> position() const override { return window_.position(); }
    float scale() const override { return window_.scale(); }
    void request_capture() override { window_.request_capture(); }
    std::optional<Capture> take_capture() override { return window_.take_capture(); }

private:
    SdlWindow& window_;
};

}  // namespace fernlark
