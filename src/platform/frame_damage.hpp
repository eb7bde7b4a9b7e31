#pragma once
// What a frame changes on screen. Dear ImGui draws every frame anew, so the
// draw lists of two frames are compared triangle by triangle (each with its
// vertices, clip rectangle and texture): the rectangles covering the
// triangles that appeared or went away are all that must be repainted. The
// rest of the window keeps the pixels of the last presented frame, which a
// full redraw would paint the same.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fernlark {

// Framebuffer pixels, rows top to bottom, [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

// The plan for presenting one frame.
struct DamagePlan {
    bool present = false;  // the frame differs from the one on screen
    bool full = false;     // repaint everything
    std::vector<PixelRect> rects;  // otherwise: repaint these (disjoint)
    long pixels = 0;       // pixels to rasterise
};

class FrameDamage {
public:
    // Compares `data` with the frame last presented. `full` asks for a whole
    // redraw (a resize, an expose, a frame nothing is known about).
    DamagePlan compare(const ImDrawData* data, bool full);
    // The frame compared last is now on screen.
    void presented();
    // The screen no longer holds the last presented frame.
    void invalidate() { have_last_ = false; }

    // The bounds of each triangle of the frame compared last, per draw list
    // in index order; empty boxes for triangles clipped away. Valid only
    // after a compare that found a partial plan.
    const std::vector<std::vector<PixelRect>>& triangle_boxes() const { return boxes_; }

private:
    struct Triangle {
        std::uint64_t key;
        PixelRect box;
    };
    bool scan(const ImDrawData* data);  // fills next_ and boxes_; false when it cannot be bounded

    bool have_last_ = false;
    std::uint64_t last_hash_ = 0;
    std::uint64_t next_hash_ = 0;
    std::vector<Triangle> last_, next_;   // in drawing order
    std::vector<std::string> last_lists_, next_lists_;  // draw list owners in drawing order
    bool next_scanned_ = false;
    std::vector<std::vector<PixelRect>> boxes_;
};

// A fingerprint of everything a frame would draw.
std::uint64_t hash_draw_data(const ImDrawData* data);

// Disjoint rectangles that cover `boxes`, boxes close to each other joined.
std::vector<PixelRect> merge_rects(std::vector<PixelRect> boxes, int gap);

// While it lives, `data` draws only inside `rects` (disjoint), which it
// fills with the background first: each draw command keeps the triangles that touch a rectangle, clipped to it, so the
// renderer rasterises nothing else, and each list keeps only the vertices
// those use. The draw lists are restored after.
class RestrictedDraw {
public:
    // What a clear of the rectangles paints, drawn as a quad of the atlas's
    // white pixel.
    struct Backdrop {
        ImU32 colour;  // opaque
        ImTextureID texture;
        ImVec2 white_uv;
    };
    RestrictedDraw(ImDrawData* data, const std::vector<PixelRect>& rects, const FrameDamage& damage,
                   const Backdrop& backdrop);
    ~RestrictedDraw();
    RestrictedDraw(const RestrictedDraw&) = delete;
    RestrictedDraw& operator=(const RestrictedDraw&) = delete;

private:
    ImDrawData* data_;
    ImDrawList** lists_;
    int list_count_;
    ImDrawList backdrop_;
    std::vector<ImDrawList*> drawn_;  // the lists with something to draw
    std::vector<ImVector<ImDrawCmd>> cmds_;
    std::vector<ImVector<ImDrawIdx>> idx_;
    std::vector<ImVector<ImDrawVert>> vtx_;
    std::vector<bool> compacted_;  // vtx_ holds the list's own vertices
};

}  // namespace fernlark
