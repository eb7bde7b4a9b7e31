/*
 * Wraps libunistring for UTF-8 held in string views. Walking loops use u8_mbtouc, which yields
 * U+FFFD for malformed input and still consumes at least one byte, so they always move on. Where
 * invalid bytes must stay distinguishable, scalar_at uses the strict u8_mbtoucr instead.
 */
#include "common/unicode.hpp"

#include <unicase.h>
#include <unictype.h>
#include <unistr.h>

#include <cstdlib>

namespace fernlark {
namespace {

const uint8_t* bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

}  // namespace

bool is_valid_utf8(std::string_view text) { return u8_check(bytes(text), text.size()) == nullptr; }

std::string trim_white_space(std::string_view text) {
    const uint8_t* s = bytes(text);
    const std::size_t n = text.size();
    std::size_t begin = 0;
    while (begin < n) {
        ucs4_t c;
        const int len = u8_mbtouc(&c, s + begin, n - begin);
        if (!uc_is_property_white_space(c)) break;
        begin += static_cast<std::size_t>(len);
    }
    std::size_t end = n;
    // Works backwards from the end. Continuation bytes have the form 10xxxxxx, so for the
    // ideographic space E3 80 80 the inner loop steps back over both 80 bytes to E3. It never
    // passes begin, so text that is all white space gives an empty result.
    while (end > begin) {
        // Step back to the start of the previous character.
        std::size_t start = end - 1;
        while (start > begin && (s[start] & 0xC0) == 0x80) --start;
        ucs4_t c;
        u8_mbtouc(&c, s + start, end - start);
        if (!uc_is_property_white_space(c)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string truncate_scalars(std::string_view text, std::size_t max_scalars) {
    const uint8_t* s = bytes(text);
    const std::size_t n = text.size();
    std::size_t pos = 0;
    // Advances by whole characters, so the cut cannot split a sequence: with a limit of 1, a
    // leading two-byte character leaves pos at 2.
    for (std::size_t kept = 0; kept < max_scalars && pos < n; ++kept) {
        ucs4_t c;
        pos += static_cast<std::size_t>(u8_mbtouc(&c, s + pos, n - pos));
    }
    return std::string(text.substr(0, pos));
}

std::size_t count_scalars(std::string_view text) {
    const uint8_t* s = bytes(text);
    const std::size_t n = text.size();
    std::size_t pos = 0;
    std::size_t count = 0;
    while (pos < n) {
        ucs4_t c;
        pos += static_cast<std::size_t>(u8_mbtouc(&c, s + pos, n - pos));
        ++count;
    }
    return count;
}

std::string to_lower_full(std::string_view text) {
    if (text.empty()) return {};
    std::size_t out_len = 0;
    // With no result buffer passed in, the library allocates one that must be freed here. The
    // length can change: U+0130 takes two bytes, its lower-case form three.
    uint8_t* out = u8_tolower(bytes(text), text.size(), nullptr, nullptr, nullptr, &out_len);
    // On failure the text comes back unchanged rather than empty.
    if (out == nullptr) return std::string(text);
    std::string result(reinterpret_cast<const char*>(out), out_len);
    std::free(out);
    return result;
}

Scalar scalar_at(std::string_view text, std::size_t pos) {
    ucs4_t c;
    // The caller must keep pos below text.size(). Negative results mean an invalid or incomplete
    // sequence; the default Scalar then has length 1, so a caller can step past the bad byte.
    const int len = u8_mbtoucr(&c, bytes(text) + pos, text.size() - pos);
    if (len <= 0) return Scalar{};
    return Scalar{static_cast<long>(c), static_cast<std::size_t>(len)};
}

std::string utf8_of(char32_t code) {
    uint8_t out[6];
    const int len = u8_uctomb(out, code, sizeof out);
    // Surrogates and values above U+10FFFF have no UTF-8 form and give an empty string.
    if (len <= 0) return {};
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(len));
}

std::string mark_beyond_bmp(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Scalar s = scalar_at(text, pos);
        // An invalid byte has code -1, fails this test and is copied as it stands. A replaced
        // character shrinks from four bytes to three, so the reserved size is enough.
        if (s.code > 0xFFFF) {
            out += utf8_of(kBeyondBmpMark);
        } else {
            out.append(text.substr(pos, s.length));
        }
        pos += s.length;
    }
    return out;
}

}  // namespace fernlark
