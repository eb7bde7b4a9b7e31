#pragma once
// A Dear ImGui context without a window: frames are built and rendered to
// draw lists only. Input is fed through the 1.86 io fields, wrapped here so
// tests do not depend on them.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "ui/fonts.hpp"
#include "ui/theme.hpp"

namespace fltest {

class Headless {
public:
    explicit Headless(ImVec2 display = ImVec2(460.0f, 760.0f)) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        fonts = fernlark::build_fonts(*io.Fonts, std::nullopt);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        fernlark::apply_theme(true);
    }
    ~Headless() { ImGui::DestroyContext(context_); }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    template <class Body>
    void frame(Body&& body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    void mouse_at(ImVec2 pos) { ImGui::GetIO().MousePos = pos; }
    void mouse_down(bool down) { ImGui::GetIO().MouseDown[0] = down; }
    void key_down(ImGuiKey key, bool down) { ImGui::GetIO().KeysDown[key] = down; }
    void type(std::string_view utf8) { ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str()); }

    // The item hovered at the end of the last frame (0: none).
    static ImGuiID hovered() { return ImGui::GetCurrentContext()->HoveredId; }

    fernlark::Fonts fonts;

private:
    ImGuiContext* context_ = nullptr;
};

// Identity of a widget: the hash chain that PushID and the widget's own
// label make below `seed` (a window's identity).
inline ImGuiID id_path(ImGuiID seed, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) seed = ImHashStr(part.data(), part.size(), seed);
    return seed;
}

// Bounds of the places where each item was hovered during a scan.
struct ItemBounds {
    ImVec2 min{1e9f, 1e9f};
    ImVec2 max{-1e9f, -1e9f};
    ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

// Where each interactive item in `area` can be hovered: the pointer moves
// over it in a grid of `step` and `frame` runs at every point. The pointer
// is left outside the window (no frame is run for that).
template <class Frame>
std::map<ImGuiID, ItemBounds> scan_hover(Headless& ui, ImRect area, float step, Frame&& frame) {
    std::map<ImGuiID, ItemBounds> found;
    for (float y = area.Min.y + step / 2; y < area.Max.y; y += step) {
        for (float x = area.Min.x + step / 2; x < area.Max.x; x += step) {
            ui.mouse_at(ImVec2(x, y));
            frame();
            if (const ImGuiID id = Headless::hovered()) {
                ItemBounds& b = found[id];
                b.min = ImVec2(std::min(b.min.x, x), std::min(b.min.y, y));
                b.max = ImVec2(std::max(b.max.x, x), std::max(b.max.y, y));
            }
        }
    }
    ui.mouse_at(ImVec2(-100.0f, -100.0f));
    return found;
}

}  // namespace fltest
