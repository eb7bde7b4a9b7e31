#include "platform/frame_damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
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
    // Bounds are worked out in framebuffer pixels for a renderer that draws
    // logical pixels one to one; anything else is redrawn whole.
    if (data->FramebufferScale.x != 1.0f || data->FramebufferScale.y != 1.0f) return false;
    if (data->DisplayPos.x != std::floor(data->DisplayPos.x) || data->DisplayPos.y != std::floor(data->DisplayPos.y)) return false;
    const Framebuffer fb = framebuffer_of(data);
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
                const PixelRect bound{static_cast<int>(std::floor(std::max(x0 - off.x, -1e6f))) - 1,
                                      static_cast<int>(std::floor(std::max(y0 - off.y, -1e6f))) - 1,
                                      static_cast<int>(std::ceil(std::min(x1 - off.x, 1e6f))) + 1,
                                      static_cast<int>(std::ceil(std::min(y1 - off.y, 1e6f))) + 1};
                const PixelRect box = intersect(bound, scissor);
                if (box.empty()) continue;  // clipped away: draws nothing
                boxes[at / 3] = box;
                next_.push_back({finish(h), box});
            }
        }
    }
    std::sort(next_.begin(), next_.end(), [](const Triangle& a, const Triangle& b) { return a.key < b.key; });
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

    // Triangles in one frame and not the other, as multisets by key.
    std::vector<PixelRect> changed;
    std::size_t a = 0, b = 0;
    while (a < last_.size() || b < next_.size()) {
        if (b == next_.size() || (a < last_.size() && last_[a].key < next_[b].key)) {
            changed.push_back(last_[a++].box);
        } else if (a == last_.size() || next_[b].key < last_[a].key) {
            changed.push_back(next_[b++].box);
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

RestrictedDraw::RestrictedDraw(ImDrawData* data, const std::vector<PixelRect>& rects, const FrameDamage& damage)
    : data_(data) {
    const int fb_height = framebuffer_of(data).height;
    const ImVec2 off = data->DisplayPos;
    const auto& boxes = damage.triangle_boxes();
    cmds_.resize(static_cast<std::size_t>(data->CmdListsCount));
    idx_.resize(static_cast<std::size_t>(data->CmdListsCount));
    for (int l = 0; l < data->CmdListsCount; ++l) {
        ImDrawList* list = data->CmdLists[l];
        ImVector<ImDrawCmd>& cmds = cmds_[static_cast<std::size_t>(l)];
        ImVector<ImDrawIdx>& idx = idx_[static_cast<std::size_t>(l)];
        const std::vector<PixelRect>& list_boxes = boxes[static_cast<std::size_t>(l)];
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
                // A clip rectangle the renderer turns into exactly this box.
                part.ClipRect = ImVec4(static_cast<float>(clip.x0) + off.x, static_cast<float>(clip.y0) + off.y,
                                       static_cast<float>(clip.x1) + off.x, static_cast<float>(clip.y1) + off.y);
                part.IdxOffset = first;
                part.ElemCount = static_cast<unsigned>(idx.Size) - first;
                cmds.push_back(part);
            }
        }
        list->CmdBuffer.swap(cmds);
        list->IdxBuffer.swap(idx);
    }
}

RestrictedDraw::~RestrictedDraw() {
    for (int l = 0; l < data_->CmdListsCount; ++l) {
        data_->CmdLists[l]->CmdBuffer.swap(cmds_[static_cast<std::size_t>(l)]);
        data_->CmdLists[l]->IdxBuffer.swap(idx_[static_cast<std::size_t>(l)]);
    }
}

}  // namespace fernlark
