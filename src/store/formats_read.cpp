// Reading the three stored files: RapidJSON's SAX reader drives a decoder that
// fills the records directly, so a long history is read without building a
// document tree first. The decoder enforces the rules the reader itself does
// not know: exact keys, no key twice, unsigned integers in 32 bits, null only
// where a field is optional, the lower-case names and the status union.
// Numbers are handed over as text and converted with std::from_chars, which is
// exact for every JSON number.
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_set>
#include <vector>

#include "common/unicode.hpp"
#include "store/formats.hpp"
#include "store/json_writer.hpp"

namespace fernlark {
namespace {

enum class FieldType { U32, OptU32, Bool, Text, OptText, Float, Instant, PhaseName, LanguageName, KindName, Status };

struct Field {
    std::string_view name;
    FieldType type;
};

constexpr Field kSettingsFields[] = {
    {"focus_minutes", FieldType::U32},       {"break_minutes", FieldType::U32},
    {"long_break_minutes", FieldType::U32},  {"weekly_goal", FieldType::U32},
    {"auto_start_break", FieldType::Bool},   {"auto_start_focus", FieldType::Bool},
    {"sound_enabled", FieldType::Bool},      {"notifications_enabled", FieldType::Bool},
    {"show_seconds", FieldType::Bool},       {"close_to_tray", FieldType::Bool},
    {"user_name", FieldType::Text},          {"language", FieldType::LanguageName},
};
constexpr std::uint32_t TimerSettings::*kSettingsNumbers[] = {
    &TimerSettings::focus_minutes, &TimerSettings::break_minutes, &TimerSettings::long_break_minutes,
    &TimerSettings::weekly_goal};
constexpr bool TimerSettings::*kSettingsFlags[] = {
    &TimerSettings::auto_start_break, &TimerSettings::auto_start_focus, &TimerSettings::sound_enabled,
    &TimerSettings::notifications_enabled, &TimerSettings::show_seconds, &TimerSettings::close_to_tray};

constexpr Field kTimerFields[] = {
    {"phase", FieldType::PhaseName}, {"cycle_index", FieldType::U32},   {"status", FieldType::Status},
    {"is_extension", FieldType::Bool}, {"intention", FieldType::OptText}, {"focus_minutes", FieldType::OptU32},
};

constexpr Field kStatusFields[] = {
    {"kind", FieldType::KindName}, {"end", FieldType::Instant}, {"remaining_seconds", FieldType::Float}};
constexpr int kStatusKind = 0, kStatusEnd = 1;  // then remaining_seconds

constexpr Field kSessionFields[] = {
    {"completed_at", FieldType::Instant}, {"duration_seconds", FieldType::U32}, {"intention", FieldType::OptText}};

enum class Target { Settings, Timer, Sessions };
enum class FrameKind { Settings, Timer, Status, Session, SessionList, Skip };

std::span<const Field> fields_of(FrameKind kind) {
    switch (kind) {
        case FrameKind::Settings: return kSettingsFields;
        case FrameKind::Timer: return kTimerFields;
        case FrameKind::Status: return kStatusFields;
        case FrameKind::Session: return kSessionFields;
        default: return {};
    }
}

constexpr int kUnknownKey = -1;
constexpr int kTooManyValues = -2;

struct Frame {
    FrameKind kind;
    bool is_object;
    int field = kUnknownKey;  // objects: the field named by the current key
    std::size_t count = 0;    // arrays: values begun so far
    std::uint32_t seen = 0;   // one bit per field given
};

// One scalar as the reader reports it. Numbers stay text until a field says
// what it wants of them, so a number inside an unknown key is never converted.
struct Scalar {
    enum class Kind { Null, Bool, Number, String } kind;
    bool flag = false;
    std::string_view text;  // a string's value, or a number's JSON text
};

// A whole number from 0 to 4294967295 written without sign, fraction or
// exponent; nullopt for any other number.
std::optional<std::uint32_t> read_u32(std::string_view number) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return value;
}

// The power of ten of the first significant digit of a JSON number text
// (1e400 → 400, 0.01 → -2, 250 → 2); 0 when every digit is 0.
std::int64_t decimal_order(std::string_view number) {
    const std::size_t exponent_at = std::min(number.find_first_of("eE"), number.size());
    const std::string_view mantissa = number.substr(0, exponent_at);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    std::int64_t order = first < point ? static_cast<std::int64_t>(point - first - 1)
                                       : -static_cast<std::int64_t>(first - point);
    std::int64_t exponent = 0;
    std::string_view digits = number.substr(std::min(exponent_at + 1, number.size()));
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    for (const char c : digits) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    return order + (negative ? -exponent : exponent);
}

// Any JSON number as the nearest double. Beyond the range of a double it
// saturates at the largest finite value of its sign (1e400, a 400-digit
// integer), below it it is 0: the engine then bounds it like any other value
// out of range.
double read_double(std::string_view number) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        const bool negative = number.starts_with('-');
        if (decimal_order(number) >= 0) value = std::numeric_limits<double>::max();
        else value = 0.0;
        if (negative) value = -value;
    }
    return value;
}

// The keys of one open object, to find a key given twice. Capacity is kept
// between objects so a long history costs no allocations here.
class KeySet {
public:
    void reset() {
        if (size_ > kLinear) set_.clear();
        size_ = 0;
    }
    // False when the key was there already.
    bool insert(std::string_view key) {
        last_.assign(key);
        if (size_ < kLinear) {
            for (std::size_t i = 0; i < size_; ++i) {
                if (keys_[i] == key) return false;
            }
            if (size_ < keys_.size()) keys_[size_].assign(key);
            else keys_.emplace_back(key);
            ++size_;
            return true;
        }
        if (size_ == kLinear) set_.insert(keys_.begin(), keys_.begin() + kLinear);
        ++size_;
        return set_.emplace(key).second;
    }
    const std::string& last() const { return last_; }

private:
    static constexpr std::size_t kLinear = 16;
    std::vector<std::string> keys_;
    std::unordered_set<std::string> set_;
    std::size_t size_ = 0;
    std::string last_;
};

// A key as it appears in an error message: plain names as they are, anything
// else quoted and escaped so the message stays on one line.
void append_key(std::string& out, std::string_view key) {
    const bool plain = !key.empty() && key.size() <= 64 && key.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                                                              std::string_view::npos;
    if (plain) out += key;
    else append_json_string(out, key.substr(0, 64));
}

class Decoder {
public:
    // `numbers`, when given, holds the original text of every number in the
    // document, in order: the reader then sees a copy with placeholders.
    explicit Decoder(Target target, std::span<const std::string_view> numbers = {})
        : target_(target), numbers_(numbers) {}

    // Handler interface of rapidjson::Reader. Numbers arrive as text
    // (kParseNumbersAsStringsFlag); the reader's own conversions are unused.
    bool Null() { return scalar({Scalar::Kind::Null}); }
    bool Bool(bool b) { return scalar({Scalar::Kind::Bool, b}); }
    bool Int(int) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint(unsigned) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        std::string_view text(s, n);
        if (!numbers_.empty()) {
            if (next_number_ >= numbers_.size()) return fail("unexpected number");
            text = numbers_[next_number_++];
        }
        return scalar({Scalar::Kind::Number, false, text});
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        return scalar({Scalar::Kind::String, false, std::string_view(s, n)});
    }
    bool StartObject() { return start(true); }
    bool StartArray() { return start(false); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return key(std::string_view(s, n)); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool EndArray(rapidjson::SizeType) { return end(); }

    const std::string& error() const { return error_; }
    Target target() const { return target_; }
    TimerSettings& settings() { return settings_; }
    TimerState& timer() { return timer_; }
    SessionHistory& sessions() { return sessions_; }

private:
    // The status union is collected first and checked when its object ends,
    // because "kind" may come after the data it selects.
    struct StatusParts {
        std::optional<std::string_view> kind;  // points at a static name
        std::optional<Instant> end;
        std::optional<double> remaining;
        std::string end_problem, remaining_problem;
    };

    // `member` names a member of the innermost value in the message.
    bool fail(std::string_view reason, std::string_view member = {}) {
        error_.clear();
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.is_object) {
                if (!error_.empty()) error_ += '.';
                append_key(error_, keys_[i].last());
            } else if (f.count > 0) {
                const auto fields = fields_of(f.kind);
                const std::size_t index = f.count - 1;
                if (index < fields.size()) {
                    if (!error_.empty()) error_ += '.';
                    error_ += fields[index].name;
                } else {
                    error_ += '[' + std::to_string(index) + ']';
                }
            }
        }
        if (!member.empty()) {
            if (!error_.empty()) error_ += '.';
            error_ += member;
        }
        if (!error_.empty()) error_ += ": ";
        error_ += reason;
        return false;
    }

    // The field the next value fills in the innermost record.
    int next_field(Frame& f) {
        if (f.is_object) return f.field;
        const std::size_t index = f.count++;
        return index < fields_of(f.kind).size() ? static_cast<int>(index) : kTooManyValues;
    }

    void push(FrameKind kind, bool is_object) {
        frames_.push_back({kind, is_object});
        if (is_object) {
            if (keys_.size() < frames_.size()) keys_.resize(frames_.size());
            keys_[frames_.size() - 1].reset();
        }
    }

    bool start(bool is_object) {
        if (frames_.empty()) {
            switch (target_) {
                case Target::Settings: push(FrameKind::Settings, is_object); return true;
                case Target::Timer: push(FrameKind::Timer, is_object); return true;
                case Target::Sessions:
                    if (is_object) return fail("the sessions must be an array");
                    push(FrameKind::SessionList, false);
                    return true;
            }
        }
        Frame& f = frames_.back();
        switch (f.kind) {
            case FrameKind::Skip:
                if (!f.is_object) ++f.count;
                push(FrameKind::Skip, is_object);
                return true;
            case FrameKind::SessionList:
                ++f.count;
                session_ = SessionRecord{};
                push(FrameKind::Session, is_object);
                return true;
            default: break;
        }
        const int field = next_field(f);
        if (field == kTooManyValues) return fail("more values than the record has fields");
        if (field == kUnknownKey) {
            push(FrameKind::Skip, is_object);
            return true;
        }
        const FieldType type = fields_of(f.kind)[static_cast<std::size_t>(field)].type;
        if (type == FieldType::Status) {
            if (!is_object) return fail("the status must be an object");
            f.seen |= 1u << field;
            status_ = StatusParts{};
            push(FrameKind::Status, true);
            return true;
        }
        if (f.kind == FrameKind::Status && field != kStatusKind) {
            // Data of a variant that may not be the selected one: judged at the end.
            (field == kStatusEnd ? status_.end_problem : status_.remaining_problem) = expectation(type);
            push(FrameKind::Skip, is_object);
            return true;
        }
        return fail(expectation(type));
    }

    bool key(std::string_view name) {
        Frame& f = frames_.back();
        if (!keys_[frames_.size() - 1].insert(name)) return fail("this key occurs twice");
        f.field = kUnknownKey;
        const auto fields = fields_of(f.kind);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) {
                f.field = static_cast<int>(i);
                break;
            }
        }
        return true;
    }

    bool end() {
        const Frame f = frames_.back();
        frames_.pop_back();
        if (f.kind == FrameKind::Session) {
            if ((f.seen & 0b11u) != 0b11u) return fail("a session needs completed_at and duration_seconds");
            sessions_.push_back(std::move(session_));
        } else if (f.kind == FrameKind::Status) {
            return finish_status();
        }
        return true;
    }

    bool finish_status() {
        if (!status_.kind) return fail("the status needs a kind");
        if (*status_.kind == "idle") {
            timer_.status = Idle{};
        } else if (*status_.kind == "running") {
            if (!status_.end) {
                if (status_.end_problem.empty()) return fail("a running status needs end");
                return fail(status_.end_problem, "end");
            }
            timer_.status = Running{*status_.end};
        } else {
            if (!status_.remaining) {
                if (status_.remaining_problem.empty()) return fail("a paused status needs remaining_seconds");
                return fail(status_.remaining_problem, "remaining_seconds");
            }
            timer_.status = Paused{*status_.remaining};
        }
        return true;
    }

    static std::string expectation(FieldType type) {
        switch (type) {
            case FieldType::U32: return "expected a whole number from 0 to 4294967295";
            case FieldType::OptU32: return "expected a whole number from 0 to 4294967295 or null";
            case FieldType::Bool: return "expected true or false";
            case FieldType::Text: return "expected a string";
            case FieldType::OptText: return "expected a string or null";
            case FieldType::Float: return "expected a number";
            case FieldType::Instant: return "expected an RFC 3339 date-time string";
            case FieldType::PhaseName: return "expected \"focus\" or \"break\"";
            case FieldType::LanguageName: return "expected \"system\", \"english\" or \"dutch\"";
            case FieldType::KindName: return "expected \"idle\", \"running\" or \"paused\"";
            case FieldType::Status: return "expected an object";
        }
        return "unexpected value";
    }

    bool scalar(const Scalar& v) {
        if (frames_.empty()) {
            return fail(target_ == Target::Sessions ? "the sessions must be an array"
                                                    : "expected an object or an array");
        }
        Frame& f = frames_.back();
        if (f.kind == FrameKind::Skip) {
            if (!f.is_object) ++f.count;
            return true;
        }
        if (f.kind == FrameKind::SessionList) {
            ++f.count;
            return fail("a session must be an object or an array");
        }
        const int field = next_field(f);
        if (field == kTooManyValues) return fail("more values than the record has fields");
        if (field == kUnknownKey) return true;
        f.seen |= 1u << field;
        const FieldType type = fields_of(f.kind)[static_cast<std::size_t>(field)].type;
        return assign(f.kind, field, type, v);
    }

    bool assign(FrameKind kind, int field, FieldType type, const Scalar& v) {
        const bool is_null = v.kind == Scalar::Kind::Null;
        const bool is_text = v.kind == Scalar::Kind::String;
        std::uint32_t number = 0;
        std::optional<Instant> instant;
        std::string_view name;
        bool good = false;
        switch (type) {
            case FieldType::U32:
            case FieldType::OptU32:
                if (v.kind == Scalar::Kind::Number) {
                    const auto value = read_u32(v.text);
                    good = value.has_value();
                    number = value.value_or(0);
                } else {
                    good = is_null && type == FieldType::OptU32;
                }
                break;
            case FieldType::Bool: good = v.kind == Scalar::Kind::Bool; break;
            case FieldType::Text:
            case FieldType::OptText:
                good = is_text || (is_null && type == FieldType::OptText);
                // The reader lets a lone low surrogate (\udc00) through as bytes
                // that are not UTF-8; such a text cannot be kept.
                if (is_text && !is_valid_utf8(v.text)) return fail("the string holds a lone UTF-16 surrogate");
                break;
            case FieldType::Float: good = v.kind == Scalar::Kind::Number; break;
            case FieldType::Instant:
                if (is_text) instant = parse_instant(v.text);
                good = instant.has_value();
                break;
            case FieldType::PhaseName: name = pick(v, {"focus", "break"}); good = !name.empty(); break;
            case FieldType::LanguageName: name = pick(v, {"system", "english", "dutch"}); good = !name.empty(); break;
            case FieldType::KindName: name = pick(v, {"idle", "running", "paused"}); good = !name.empty(); break;
            case FieldType::Status: good = false; break;
        }
        if (kind == FrameKind::Status && field != kStatusKind) {
            if (field == kStatusEnd) {
                if (good) status_.end = instant;
                else status_.end_problem = expectation(type);
            } else {
                if (good) status_.remaining = read_double(v.text);
                else status_.remaining_problem = expectation(type);
            }
            return true;
        }
        if (!good) return fail(expectation(type));
        const auto text = [&] { return std::string(v.text); };
        const auto optional_text = [&] { return is_null ? std::nullopt : std::optional<std::string>(v.text); };
        switch (kind) {
            case FrameKind::Settings:
                if (field < 4) settings_.*kSettingsNumbers[field] = number;
                else if (field < 10) settings_.*kSettingsFlags[field - 4] = v.flag;
                else if (field == 10) settings_.user_name = text();
                else settings_.language = name == "english" ? Language::English
                                          : name == "dutch" ? Language::Dutch
                                                            : Language::System;
                break;
            case FrameKind::Timer:
                switch (field) {
                    case 0: timer_.phase = name == "break" ? Phase::Break : Phase::Focus; break;
                    case 1: timer_.cycle_index = number; break;
                    case 3: timer_.is_extension = v.flag; break;
                    case 4: timer_.intention = optional_text(); break;
                    case 5: timer_.focus_minutes = is_null ? std::nullopt : std::optional<std::uint32_t>(number); break;
                }
                break;
            case FrameKind::Status: status_.kind = name; break;
            case FrameKind::Session:
                switch (field) {
                    case 0: session_.completed_at = *instant; break;
                    case 1: session_.duration_seconds = number; break;
                    case 2: session_.intention = optional_text(); break;
                }
                break;
            default: break;
        }
        return true;
    }

    // The name among `names` that the value spells exactly, else empty.
    static std::string_view pick(const Scalar& v, std::initializer_list<std::string_view> names) {
        if (v.kind != Scalar::Kind::String) return {};
        for (std::string_view n : names) {
            if (v.text == n) return n;
        }
        return {};
    }

    Target target_;
    std::span<const std::string_view> numbers_;
    std::size_t next_number_ = 0;
    std::vector<Frame> frames_;
    std::vector<KeySet> keys_;  // by depth; used by object frames
    std::string error_;
    TimerSettings settings_;
    TimerState timer_;
    StatusParts status_;
    SessionRecord session_;
    SessionHistory sessions_;
};

std::string with_position(std::string message, std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    if (!message.empty() && message.back() == '.') message.pop_back();
    return message + " at line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the JSON number at the start of `text`, taken as the reader
// takes it; 0 when no valid number starts there.
std::size_t json_number_length(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t first = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i > first;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') ++i;
    else if (!digits()) return 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return 0;
    }
    return i;
}

// The text with each number replaced by a 0 padded with spaces to the same
// length, so the reader's positions still point into the original, and the
// original numbers in order.
struct MaskedNumbers {
    std::string text;
    std::vector<std::string_view> numbers;
};

MaskedNumbers mask_numbers(std::string_view text) {
    MaskedNumbers out{std::string(text), {}};
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '-' && !is_digit(c)) continue;
        // Anything else is not a number: the reader stops there.
        const std::size_t length = json_number_length(text.substr(i));
        if (length == 0) continue;
        out.numbers.push_back(text.substr(i, length));
        out.text[i] = '0';
        std::fill_n(out.text.begin() + static_cast<std::ptrdiff_t>(i + 1), length - 1, ' ');
        i += length - 1;
    }
    return out;
}

// One pass of the reader over the whole text; empty on success, else the
// reason. `too_big` tells that the reader refused a number out of its range.
std::string run_reader(Decoder& decoder, std::string_view text, bool& too_big) {
    // Numbers are handed over as text and converted exactly by the decoder:
    // the reader's own conversion of numbers with many digits or large
    // exponents reads out of bounds.
    constexpr unsigned kFlags =
        rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, decoder);
    too_big = result.Code() == rapidjson::kParseErrorNumberTooBig;
    if (result.IsError()) {
        const std::string message = result.Code() == rapidjson::kParseErrorTermination && !decoder.error().empty()
                                        ? decoder.error()
                                        : rapidjson::GetParseError_En(result.Code());
        return with_position(message, text, result.Offset());
    }
    // The reader treats a NUL byte as the end of the text.
    if (stream.Tell() != text.size()) return with_position("unexpected character after the value", text, stream.Tell());
    return {};
}

// Runs the reader over the whole text; empty on success, else the reason.
std::string run(Decoder& decoder, std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return with_position("a byte-order mark is not allowed", text, 0);
    bool too_big = false;
    std::string error = run_reader(decoder, text, too_big);
    if (!too_big) return error;
    // Even when it hands numbers over as text, the reader refuses one beyond
    // the range of a double (1e400, an integer of 400 digits), though any
    // JSON number is valid. Such a text is read once more with the numbers
    // masked, and the decoder takes their original texts in order.
    const MaskedNumbers masked = mask_numbers(text);
    decoder = Decoder(decoder.target(), masked.numbers);
    return run_reader(decoder, masked.text, too_big);
}

}  // namespace

ParseResult<TimerSettings> parse_settings(std::string_view text) {
    Decoder decoder(Target::Settings);
    if (std::string error = run(decoder, text); !error.empty()) return ParseResult<TimerSettings>::failure(error);
    return ParseResult<TimerSettings>::success(std::move(decoder.settings()));
}

ParseResult<TimerState> parse_timer(std::string_view text) {
    Decoder decoder(Target::Timer);
    if (std::string error = run(decoder, text); !error.empty()) return ParseResult<TimerState>::failure(error);
    return ParseResult<TimerState>::success(std::move(decoder.timer()));
}

ParseResult<SessionHistory> parse_sessions(std::string_view text) {
    Decoder decoder(Target::Sessions);
    // Every record opens a bracket and takes at least 24 bytes (its instant
    // alone does); reserving spares the moves and fresh-page faults of a
    // growing vector in a long history.
    const auto brackets = static_cast<std::size_t>(std::count(text.begin(), text.end(), '{') +
                                                   std::count(text.begin(), text.end(), '['));
    decoder.sessions().reserve(std::min(brackets, text.size() / 24));
    if (std::string error = run(decoder, text); !error.empty()) return ParseResult<SessionHistory>::failure(error);
    return ParseResult<SessionHistory>::success(std::move(decoder.sessions()));
}

}  // namespace fernlark
