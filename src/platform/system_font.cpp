/*
 * Resolves fontconfig's "sans-serif" to one font file, and finds other faces for characters which
 * that file lacks. Each query opens a short fontconfig session, and what it returns is copied into
 * plain strings and integers, so results outlive the session. The one-shot search and the caching
 * class share one lookup function. The cache passes it only characters it has not asked about and
 * merges the answers into a growing list. It also keeps the main face's coverage from its first
 * lookup, so later calls can skip covered characters without opening a session.
 */
#include "platform/system_font.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>
#include <filesystem>

namespace fernlark {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig's configuration and caches take a few megabytes that nothing
// needs once the one path is known: let them go again.
struct FontconfigSession {
    // FcFini runs only after a successful FcInit. Declare the session before any pattern or font
    // set, so that it is destroyed after them.
    bool ready = FcInit() != FcFalse;
    ~FontconfigSession() {
        if (ready) FcFini();
    }
};

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

bool usable_format(FcPattern* pattern) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(pattern, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return false;
    const std::string_view kind(reinterpret_cast<const char*>(format));
    return kind == "TrueType" || kind == "CFF";
}

// The string fontconfig hands out belongs to the pattern, so the path is copied. A missing index
// counts as face 0, and the mask turns 0x20001 into face 1, the same form find_system_font gives,
// which lets the two be compared.
std::optional<SystemFont> face_of(FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return SystemFont{reinterpret_cast<const char*>(file), index & 0xFFFF};
}

}  // namespace

namespace {

std::vector<FallbackFace> look_up_fallback_faces(const std::optional<SystemFont>& main,
                                                 const std::vector<char32_t>& characters,
                                                 std::bitset<0x10000>* main_holds) {
    std::vector<FallbackFace> faces;
    if (characters.empty()) return faces;
    const FontconfigSession session;
    if (!session.ready) return faces;
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    if (!pattern) return faces;
    // The configuration's substitutions and then the defaults must be applied before sorting,
    // because fontconfig sorts by the completed pattern.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // One sorted list for all characters: a match per character would take
    // a second for a long history in another script.
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) return faces;

    struct Candidate {
        SystemFont font;
        // Borrowed from a pattern in `sorted`, so it is valid only while that set lives.
        FcCharSet* charset;
    };
    std::vector<Candidate> candidates;
    FcCharSet* main_charset = nullptr;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) continue;
        auto face = face_of(font);
        if (!face) continue;
        // The main face is recognised by path and index and never becomes a candidate. Only its
        // coverage is kept.
        if (main && face->path == main->path && face->index == main->index) {
            main_charset = charset;
            continue;
        }
        if (!usable_format(font)) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(face->path, ec)) continue;
        candidates.push_back(Candidate{std::move(*face), charset});
    }
    if (main_holds) {
        // If the main face is not in the sorted list, the set stays empty and every character is
        // searched among the candidates.
        main_holds->reset();
        if (main_charset) {
            // The counter must be wider than 16 bits, or it would wrap at 0xFFFF and the loop
            // would never end.
            for (char32_t c = 0; c <= 0xFFFF; ++c) {
                if (FcCharSetHasChar(main_charset, c)) main_holds->set(c);
            }
        }
    }
    for (char32_t c : characters) {
        if (main_charset && FcCharSetHasChar(main_charset, c)) continue;
        // Candidates keep fontconfig's preference order, so the first that holds the character
        // takes it. With none, the character is left out.
        for (const Candidate& candidate : candidates) {
            if (!FcCharSetHasChar(candidate.charset, c)) continue;
            auto it = std::find_if(faces.begin(), faces.end(), [&](const FallbackFace& f) {
                return f.font.path == candidate.font.path && f.font.index == candidate.font.index;
            });
            if (it == faces.end()) it = faces.insert(faces.end(), FallbackFace{candidate.font, {}});
            // Characters are visited in input order, so ascending input gives each face an
            // ascending list.
            it->characters.push_back(c);
            break;
        }
    }
    return faces;
}

}  // namespace

std::vector<FallbackFace> find_fallback_faces(const std::optional<SystemFont>& main,
                                              const std::vector<char32_t>& characters) {
    return look_up_fallback_faces(main, characters, nullptr);
}

const std::vector<FallbackFace>& FallbackFaces::faces_for(const std::vector<char32_t>& characters) {
    std::vector<char32_t> fresh;
    for (char32_t c : characters) {
        // The range check must come first, since test() throws for a position outside the bitset.
        // Characters such as U+1F600 are therefore never looked up here.
        if (c > 0xFFFF || asked_->test(c)) continue;
        if (main_holds_ && main_holds_->test(c)) continue;
        fresh.push_back(c);
    }
    if (!fresh.empty()) {
        auto holds = std::make_shared<std::bitset<0x10000>>();
        ++lookups_;
        std::vector<FallbackFace> found = look_up_fallback_faces(main_, fresh, main_ ? holds.get() : nullptr);
        if (main_ && !main_holds_) main_holds_ = std::move(holds);
        // Characters for which no face was found are marked too, so they do not cause another
        // lookup.
        for (char32_t c : fresh) asked_->set(c);
        for (FallbackFace& face : found) {
            auto it = std::find_if(faces_.begin(), faces_.end(), [&](const FallbackFace& f) {
                return f.font.path == face.font.path && f.font.index == face.font.index;
            });
            if (it == faces_.end()) {
                faces_.push_back(std::move(face));
                continue;
            }
            std::vector<char32_t> merged;
            merged.reserve(it->characters.size() + face.characters.size());
            // Both lists must be ascending for the merge. They share no character, as each is
            // looked up once: {0x4E00, 0x4E10} and {0x4E05} give {0x4E00, 0x4E05, 0x4E10}.
            std::merge(it->characters.begin(), it->characters.end(), face.characters.begin(), face.characters.end(),
                       std::back_inserter(merged));
            it->characters = std::move(merged);
        }
    }
    // The list also holds faces found for earlier calls, and a later call may change it through
    // the same reference.
    return faces_;
}

std::optional<SystemFont> find_system_font() {
    const FontconfigSession session;  // outlives the patterns below
    if (!session.ready) return std::nullopt;
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // Variable fonts encode the named instance in the upper 16 bits.
    index &= 0xFFFF;
    FcChar8* format = nullptr;
    if (FcPatternGetString(match.get(), FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return std::nullopt;
    const std::string_view kind(reinterpret_cast<const char*>(format));
    if (kind != "TrueType" && kind != "CFF") return std::nullopt;

    SystemFont font{reinterpret_cast<const char*>(file), index};
    // With an error code, a path that cannot be examined yields false instead of an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(font.path, ec)) return std::nullopt;
    return font;
}

}  // namespace fernlark
