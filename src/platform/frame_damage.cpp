#include "platform/frame_damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>

namespace fernlark {
namespace {

// Mixes a buffer into the running fingerprint. The standard library's
// string hash reads eight bytes at a time; a frame holds hundreds of
// kilobytes of vertices and this runs every frame, presented or not.
std::uint64_t mix(std::uint64_t h, const void* data, std::size_t size) {
    const std::uint64_t part = std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
    return (h ^ part) * 0x9E3779B97F4A7C15ull + size;
}

std::uint64_t mix_word(std::uint64_t h, std::uint64_t word) {
    h ^= word;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

std::uint64_t finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool near(const PixelRect& a, const PixelRect& b, int gap) {
    return a.x0 < b.x1 + gap && b.x0 < a.x1 + gap && a.y0 < b.y1 + gap && b.y0 < a.y1 + gap;
}

struct Framebuffer {
    int width = 0;
    int height = 0;
};

Framebuffer framebuffer_of(const ImDrawData* data) {
    return {static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x),
            static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y)};
}

// The scissor box the OpenGL 3 renderer sets for a clip rectangle, exactly as
// it computes it (truncations included), in rows from the top.
PixelRect scissor_of(const ImDrawData* data, const ImVec4& clip, int fb_height) {
    const ImVec2 off = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    const ImVec2 min((clip.x - off.x) * scale.x, (clip.y - off.y) * scale.y);
    const ImVec2 max((clip.z - off.x) * scale.x, (clip.w - off.y) * scale.y);
    if (max.x <= min.x || max.y <= min.y) return {};
    const int x = static_cast<int>(min.x);
    const int y = static_cast<int>(static_cast<float>(fb_height) - max.y);
    const int w = static_cast<int>(max.x - min.x);
    const int h = static_cast<int>(max.y - min.y);
    return {x, fb_height - (y + h), x + w, fb_height - y};
}

// A clip rectangle that the renderer turns into exactly the scissor box
// `box`, at any scale: each edge lands a quarter pixel inside the truncation
// that makes it, so a rounding error of the scaling cannot move it.
ImVec4 clip_rect_of(const ImDrawData* data, const PixelRect& box) {
    const ImVec2 off = data->DisplayPos;
    const ImVec2 scale = data->FramebufferScale;
    // x = (int)min.x and width = (int)(max.x - min.x); the row from the
    // bottom = (int)(height - max.y) and rows = (int)(max.y - min.y).
    const float min_x = static_cast<float>(box.x0) + 0.25f;
    const float max_x = static_cast<float>(box.x1) + 0.5f;
    const float max_y = static_cast<float>(box.y1) - 0.25f;
    const float min_y = static_cast<float>(box.y0) - 0.5f;
    return ImVec4(min_x / scale.x + off.x, min_y / scale.y + off.y, max_x / scale.x + off.x, max_y / scale.y + off.y);
}

// The gap under which two changed areas are repainted as one, and the share
// of the window beyond which a whole redraw is as cheap.
constexpr int kJoinGap = 8;
constexpr double kWholeShare = 0.5;
constexpr std::size_t kMostRects = 12;

}  // namespace

std::uint64_t hash_draw_data(const ImDrawData* data) {
    std::uint64_t h = 1469598103934665603ull;
    h = mix(h, &data->DisplaySize, sizeof data->DisplaySize);
    h = mix(h, &data->FramebufferScale, sizeof data->FramebufferScale);
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        h = mix(h, list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        h = mix(h, list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            h = mix(h, &cmd.ClipRect, sizeof cmd.ClipRect);
            h = mix(h, &cmd.TextureId, sizeof cmd.TextureId);
            h = mix(h, &cmd.VtxOffset, sizeof cmd.VtxOffset);
            h = mix(h, &cmd.IdxOffset, sizeof cmd.IdxOffset);
            h = mix(h, &cmd.ElemCount, sizeof cmd.ElemCount);
        }
    }
    return h;
}

std::vector<PixelRect> merge_rects(std::vector<PixelRect> boxes, int gap) {
    std::vector<PixelRect> out;
    bool joined = true;
    while (joined) {
        joined = false;
        out.clear();
        for (const PixelRect& box : boxes) {
            if (box.empty()) continue;
            auto into = std::find_if(out.begin(), out.end(), [&](const PixelRect& o) { return near(o, box, gap); });
            if (into == out.end()) {
                out.push_back(box);
            } else {
                *into = unite(*into, box);
                joined = true;
            }
        }
        boxes.swap(out);
    }
    return boxes;
}

bool FrameDamage::scan(const ImDrawData* data) {
    next_.clear();
    next_lists_.clear();
    boxes_.resize(static_cast<std::size_t>(std::max(data->CmdListsCount, 0)));
    // Bounds are worked out in framebuffer pixels, where the renderer puts a
    // vertex at (position − display position) × scale. A framebuffer whose
    // size the renderer gets a pixel short (it truncates) would shift its
    // clipping by a row: that, and anything odd, is redrawn whole.
    const ImVec2 scale = data->FramebufferScale;
    if (!(scale.x > 0.0f) || !(scale.y > 0.0f) || !std::isfinite(scale.x) || !std::isfinite(scale.y)) return false;
    if (data->DisplayPos.x != std::floor(data->DisplayPos.x) || data->DisplayPos.y != std::floor(data->DisplayPos.y)) return false;
    const Framebuffer fb = framebuffer_of(data);
    if (fb.width != std::lround(data->DisplaySize.x * scale.x) || fb.height != std::lround(data->DisplaySize.y * scale.y)) {
        return false;
    }
    const PixelRect screen{0, 0, fb.width, fb.height};
    const ImVec2 off = data->DisplayPos;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        next_lists_.emplace_back(list->_OwnerName ? list->_OwnerName : "");
        std::vector<PixelRect>& boxes = boxes_[static_cast<std::size_t>(l)];
        boxes.assign(static_cast<std::size_t>(list->IdxBuffer.Size / 3), PixelRect{});
        const ImDrawVert* verts = list->VtxBuffer.Data;
        const ImDrawIdx* idx = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr) return false;  // draws what it likes
            const PixelRect scissor = intersect(scissor_of(data, cmd.ClipRect, fb.height), screen);
            if (scissor.empty()) continue;
            std::uint64_t base = mix_word(0x2545F4914F6CDD1Dull, reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            base = mix_word(base, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(scissor.x0)) << 32) |
                                      static_cast<std::uint32_t>(scissor.y0));
            base = mix_word(base, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(scissor.x1)) << 32) |
                                      static_cast<std::uint32_t>(scissor.y1));
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const unsigned at = cmd.IdxOffset + i;
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                std::uint64_t h = base;
                for (unsigned k = 0; k < 3; ++k) {
                    const ImDrawVert& v = verts[cmd.VtxOffset + idx[at + k]];
                    std::uint64_t words[3];
                    static_assert(sizeof(ImDrawVert) <= sizeof words);
                    words[2] = 0;
                    std::memcpy(words, &v, sizeof v);
                    h = mix_word(mix_word(mix_word(h, words[0]), words[1]), words[2]);
                    x0 = std::min(x0, v.pos.x);
                    y0 = std::min(y0, v.pos.y);
                    x1 = std::max(x1, v.pos.x);
                    y1 = std::max(y1, v.pos.y);
                }
                // Every pixel whose centre the triangle covers, and one more
                // on each side for the rasteriser's own rounding.
                const PixelRect bound{static_cast<int>(std::floor(std::max((x0 - off.x) * scale.x, -1e6f))) - 1,
                                      static_cast<int>(std::floor(std::max((y0 - off.y) * scale.y, -1e6f))) - 1,
                                      static_cast<int>(std::ceil(std::min((x1 - off.x) * scale.x, 1e6f))) + 1,
                                      static_cast<int>(std::ceil(std::min((y1 - off.y) * scale.y, 1e6f))) + 1};
                const PixelRect box = intersect(bound, scissor);
                if (box.empty()) continue;  // clipped away: draws nothing
                boxes[at / 3] = box;
                next_.push_back({finish(h), box});
            }
        }
    }
    return true;
}

DamagePlan FrameDamage::compare(const ImDrawData* data, bool full) {
    DamagePlan plan;
    next_hash_ = hash_draw_data(data);
    if (!full && have_last_ && next_hash_ == last_hash_) return plan;
    plan.present = true;
    const Framebuffer fb = framebuffer_of(data);
    const long whole = static_cast<long>(std::max(fb.width, 0)) * std::max(fb.height, 0);
    plan.full = true;
    plan.pixels = whole;
    next_scanned_ = scan(data);
    if (full || !have_last_ || !next_scanned_) return plan;

    // Draw lists drawn in another order than before cover each other anew.
    std::size_t from = 0;
    for (const std::string& owner : next_lists_) {
        const auto at = std::find(last_lists_.begin(), last_lists_.end(), owner);
        if (at == last_lists_.end()) continue;
        const auto index = static_cast<std::size_t>(at - last_lists_.begin());
        if (index < from) return plan;
        from = index;
    }

    // Triangles in one frame and not the other, as multisets by key. A frame
    // draws mostly what the last one drew, in the same order: only the part
    // between the common start and the common end needs sorting.
    std::size_t head = 0;
    while (head < last_.size() && head < next_.size() && last_[head].key == next_[head].key) ++head;
    std::size_t tail = 0;
    while (tail < last_.size() - head && tail < next_.size() - head &&
           last_[last_.size() - 1 - tail].key == next_[next_.size() - 1 - tail].key) {
        ++tail;
    }
    const auto by_key = [](const Triangle& x, const Triangle& y) { return x.key < y.key; };
    std::vector<Triangle> gone(last_.begin() + static_cast<std::ptrdiff_t>(head),
                               last_.end() - static_cast<std::ptrdiff_t>(tail));
    std::vector<Triangle> came(next_.begin() + static_cast<std::ptrdiff_t>(head),
                               next_.end() - static_cast<std::ptrdiff_t>(tail));
    std::sort(gone.begin(), gone.end(), by_key);
    std::sort(came.begin(), came.end(), by_key);
    std::vector<PixelRect> changed;
    std::size_t a = 0, b = 0;
    while (a < gone.size() || b < came.size()) {
        if (b == came.size() || (a < gone.size() && gone[a].key < came[b].key)) {
            changed.push_back(gone[a++].box);
        } else if (a == gone.size() || came[b].key < gone[a].key) {
            changed.push_back(came[b++].box);
        } else {
            ++a;
            ++b;
        }
        if (changed.size() > 4096) return plan;  // most of the window
    }
    std::vector<PixelRect> rects = merge_rects(std::move(changed), kJoinGap);
    long pixels = 0;
    for (PixelRect& r : rects) {
        r = intersect(r, PixelRect{0, 0, fb.width, fb.height});
        pixels += r.area();
    }
    if (rects.size() > kMostRects || static_cast<double>(pixels) > kWholeShare * static_cast<double>(whole)) return plan;
    plan.full = false;
    plan.pixels = pixels;
    plan.rects = std::move(rects);
    return plan;
}

void FrameDamage::presented() {
    last_hash_ = next_hash_;
    have_last_ = next_scanned_;
    last_.swap(next_);
    last_lists_.swap(next_lists_);
}

namespace {

// Moves the vertices that `cmds` use into `vtx`, in order of first use, and
// indexes them there. False (nothing changed) when they are too many for the
// index type.
bool compact_vertices(const ImVector<ImDrawVert>& source, ImVector<ImDrawCmd>& cmds, ImVector<ImDrawIdx>& idx,
                      ImVector<ImDrawVert>& vtx, std::vector<int>& remap) {
    remap.assign(static_cast<std::size_t>(source.Size), -1);
    vtx.clear();
    std::vector<ImDrawIdx> renumbered(static_cast<std::size_t>(idx.Size));
    for (const ImDrawCmd& cmd : cmds) {
        for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            int& to = remap[cmd.VtxOffset + idx[static_cast<int>(i)]];
            if (to < 0) {
                if (static_cast<std::uint64_t>(vtx.Size) > std::numeric_limits<ImDrawIdx>::max()) return false;
                to = vtx.Size;
                vtx.push_back(source[static_cast<int>(cmd.VtxOffset + idx[static_cast<int>(i)])]);
            }
            renumbered[i] = static_cast<ImDrawIdx>(to);
        }
    }
    std::copy(renumbered.begin(), renumbered.end(), idx.Data);
    for (ImDrawCmd& cmd : cmds) cmd.VtxOffset = 0;
    return true;
}

}  // namespace

RestrictedDraw::RestrictedDraw(ImDrawData* data, const std::vector<PixelRect>& rects, const FrameDamage& damage,
                               const Backdrop& backdrop)
    : data_(data), lists_(data->CmdLists), list_count_(data->CmdListsCount), backdrop_(ImGui::GetDrawListSharedData()) {
    const int fb_height = framebuffer_of(data).height;
    const ImVec2 off = data->DisplayPos;
    // Each rectangle is first filled with the background, as a clear would:
    // an opaque quad of the same colour blends to exactly that colour. (A
    // clipped clear costs a software rasteriser far more than the quad.)
    const ImVec2 scale = data->FramebufferScale;
    for (const PixelRect& rect : rects) {
        // A pixel beyond the rectangle on each side; the clip rectangle cuts it.
        const ImVec2 min(static_cast<float>(rect.x0 - 1) / scale.x + off.x, static_cast<float>(rect.y0 - 1) / scale.y + off.y);
        const ImVec2 max(static_cast<float>(rect.x1 + 1) / scale.x + off.x, static_cast<float>(rect.y1 + 1) / scale.y + off.y);
        ImDrawCmd fill;
        fill.ClipRect = clip_rect_of(data, rect);
        fill.TextureId = backdrop.texture;
        fill.IdxOffset = static_cast<unsigned>(backdrop_.IdxBuffer.Size);
        fill.VtxOffset = 0;
        fill.ElemCount = 6;
        const ImDrawIdx first = static_cast<ImDrawIdx>(backdrop_.VtxBuffer.Size);
        const ImVec2 corners[4] = {min, ImVec2(max.x, min.y), max, ImVec2(min.x, max.y)};
        for (const ImVec2& corner : corners) backdrop_.VtxBuffer.push_back(ImDrawVert{corner, backdrop.white_uv, backdrop.colour});
        for (int k : {0, 1, 2, 0, 2, 3}) backdrop_.IdxBuffer.push_back(static_cast<ImDrawIdx>(first + k));
        backdrop_.CmdBuffer.push_back(fill);
    }
    if (!backdrop_.CmdBuffer.empty()) drawn_.push_back(&backdrop_);
    const auto& boxes = damage.triangle_boxes();
    const std::size_t count = static_cast<std::size_t>(std::max(list_count_, 0));
    cmds_.resize(count);
    idx_.resize(count);
    vtx_.resize(count);
    compacted_.assign(count, false);
    std::vector<int> remap;
    for (std::size_t l = 0; l < count; ++l) {
        ImDrawList* list = lists_[l];
        ImVector<ImDrawCmd>& cmds = cmds_[l];
        ImVector<ImDrawIdx>& idx = idx_[l];
        const std::vector<PixelRect>& list_boxes = boxes[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            const PixelRect scissor = scissor_of(data, cmd.ClipRect, fb_height);
            for (const PixelRect& rect : rects) {
                const PixelRect clip = intersect(scissor, rect);
                if (clip.empty()) continue;
                const unsigned first = static_cast<unsigned>(idx.Size);
                for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                    const unsigned at = cmd.IdxOffset + i;
                    const PixelRect box = list_boxes[at / 3];
                    if (box.empty() || intersect(box, rect).empty()) continue;
                    for (unsigned k = 0; k < 3; ++k) idx.push_back(list->IdxBuffer[static_cast<int>(at + k)]);
                }
                if (static_cast<unsigned>(idx.Size) == first) continue;
                ImDrawCmd part = cmd;
                part.ClipRect = clip_rect_of(data, clip);
                part.IdxOffset = first;
                part.ElemCount = static_cast<unsigned>(idx.Size) - first;
                cmds.push_back(part);
            }
        }
        list->CmdBuffer.swap(cmds);
        list->IdxBuffer.swap(idx);
        // The renderer uploads each list's whole vertex buffer: give it only
        // the vertices drawn, and no list at all that draws nothing.
        if (list->CmdBuffer.empty()) continue;
        if (compact_vertices(list->VtxBuffer, list->CmdBuffer, list->IdxBuffer, vtx_[l], remap)) {
            list->VtxBuffer.swap(vtx_[l]);
            compacted_[l] = true;
        }
        drawn_.push_back(list);
    }
    data->CmdLists = drawn_.data();
    data->CmdListsCount = static_cast<int>(drawn_.size());
}

RestrictedDraw::~RestrictedDraw() {
    data_->CmdLists = lists_;
    data_->CmdListsCount = list_count_;
    for (std::size_t l = 0; l < cmds_.size(); ++l) {
        lists_[l]->CmdBuffer.swap(cmds_[l]);
        lists_[l]->IdxBuffer.swap(idx_[l]);
        if (compacted_[l]) lists_[l]->VtxBuffer.swap(vtx_[l]);
    }
}

}  // namespace fernlark
