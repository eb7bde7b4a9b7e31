#include "platform/system_font.hpp"

#include <fontconfig/fontconfig.h>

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
    bool ready = FcInit() != FcFalse;
    ~FontconfigSession() {
        if (ready) FcFini();
    }
};

}  // namespace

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
    std::error_code ec;
    if (!std::filesystem::is_regular_file(font.path, ec)) return std::nullopt;
    return font;
}

}  // namespace fernlark
