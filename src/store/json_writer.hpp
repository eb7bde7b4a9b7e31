#pragma once
// A small writer for the stored files' exact layout: two-space indentation,
// one member or element per line, "key": value, no line break at the end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fernlark {

class JsonWriter {
public:
    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // The next value belongs to this key.
    void key(std::string_view name);

    void string(std::string_view text);
    void unsigned_number(std::uint64_t value);
    void float_number(double value);
    void boolean(bool value);
    void null();

    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void newline_and_indent(std::size_t depth);

    std::string out_;
    std::vector<bool> has_members_;  // one per open container
    bool after_key_ = false;
};

// Appends `text` as a JSON string: ", \ and control characters escaped
// (\n \r \t \b \f, others \u00XX), everything else as UTF-8. Bytes that are
// not valid UTF-8 become U+FFFD so the file always stays readable.
void append_json_string(std::string& out, std::string_view text);

// The shortest decimal text that reads back to the same double, with ".0"
// added to whole numbers (1500.0, 0.0, 1.0e+21). JSON has no NaN or infinity:
// NaN is written 0.0 and an infinity as the largest finite double of its sign.
void append_json_double(std::string& out, double value);

}  // namespace fernlark
