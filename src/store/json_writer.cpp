/*
 * Builds indented JSON text in one growing string, with no tree in between. Every key and value
 * first passes through before_value, which decides from the open containers and the waiting key
 * whether a comma and a new line are due. Text goes through UTF-8 repair and escaping, and doubles
 * through their own formatter, before they reach the output. The caller must balance opens and
 * closes and put a key before each object member, since nothing here checks it.
 */
#include "store/json_writer.hpp"

#include <unistr.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "common/unicode.hpp"

namespace fernlark {

void JsonWriter::newline_and_indent(std::size_t depth) {
    out_ += '\n';
    out_.append(depth * 2, ' ');
}

// Runs before each key and value. A value after a key stays on the key's line, and a top-level
// value gets no separator. Otherwise a comma is added unless this is the container's first entry,
// then a new line indented by the nesting depth: two open containers give four spaces.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_members_.empty()) return;
    if (has_members_.back()) out_ += ',';
    has_members_.back() = true;
    newline_and_indent(has_members_.size());
}

void JsonWriter::key(std::string_view name) {
    before_value();
    append_json_string(out_, name);
    out_ += ": ";
    after_key_ = true;
}

void JsonWriter::open(char bracket) {
    before_value();
    out_ += bracket;
    // Pushed after before_value, so that the bracket itself is placed and counted in the outer
    // container.
    has_members_.push_back(false);
}

// Needs an open container, as back() on an empty vector is undefined. The flag is popped before
// indenting, so the bracket lines up with the line that opened it; an empty container stays on one
// line as {} or [].
void JsonWriter::close(char bracket) {
    const bool had_members = has_members_.back();
    has_members_.pop_back();
    if (had_members) newline_and_indent(has_members_.size());
    out_ += bracket;
}

void JsonWriter::string(std::string_view text) {
    before_value();
    append_json_string(out_, text);
}

void JsonWriter::unsigned_number(std::uint64_t value) {
    before_value();
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, result.ptr);
}

void JsonWriter::float_number(double value) {
    before_value();
    append_json_double(out_, value);
}

void JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

namespace {

// Copies unescaped runs in one go instead of byte by byte. For a"b the quote at index 1 flushes
// "a", appends \" and sets plain_from to 2; the final append adds "b".
void append_escaped_valid(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and look like control
        // characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text, plain_from, text.size() - plain_from);
}

// Valid UTF-8 with every malformed sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        ucs4_t uc;
        const int len = u8_mbtouc(&uc, s + i, text.size() - i);
        uint8_t buf[6];
        const int written = u8_uctomb(buf, uc, sizeof buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(written > 0 ? written : 0));
        // Advancing by at least one byte guarantees that the loop ends.
        i += static_cast<std::size_t>(len > 0 ? len : 1);
    }
    return out;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    if (is_valid_utf8(text)) append_escaped_valid(out, text);
    else append_escaped_valid(out, repair_utf8(text));
    out += '"';
}

void append_json_double(std::string& out, double value) {
    if (std::isnan(value)) value = 0.0;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);
    char buf[40];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    // Fractions and texts with a point are already unmistakably floating point. The trunc test is
    // needed for values such as 1e-07, which has no point but is not whole.
    if (std::trunc(value) != value || text.find('.') != std::string_view::npos) {
        out += text;
        return;
    }
    // The ".0" must go before an exponent: 1e+21 becomes 1.0e+21, while 1500 simply becomes
    // 1500.0.
    const std::size_t exponent = text.find('e');
    if (exponent == std::string_view::npos) {
        out += text;
        out += ".0";
    } else {
        out += text.substr(0, exponent);
        out += ".0";
        out += text.substr(exponent);
    }
}

}  // namespace fernlark
