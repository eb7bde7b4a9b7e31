/*
 * Converts between nanosecond instants and RFC 3339 text by integer arithmetic, with the calendar
 * work left to std::chrono. Formatting splits the count into days, seconds of the day and
 * nanoseconds, rounding down so that instants before 1970 come out right. Parsing walks the text
 * once with a shared position, checks the field ranges, then rebuilds the count with overflow
 * checks. Both directions take special care at the earliest instants, where a whole second or day
 * can lie outside the range.
 */
#include "store/rfc3339.hpp"

#include <cstdint>

namespace fernlark {
namespace {

using namespace std::chrono;

// Fills the buffer from the right, padding with zeros: 7 at width 2 gives "07". The value must not
// be negative and width must not exceed the buffer's 20; digits beyond width are dropped.
void append_digits(std::string& out, std::int64_t value, int width) {
    char buf[20];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(width));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `width` digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, int width, int& value) {
    // The length is checked up front, so the loop can index freely. On failure pos stays where it
    // was, but value may hold a partial number.
    if (pos + static_cast<std::size_t>(width) > text.size()) return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(width);
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string format_instant(Instant instant) {
    // Split into whole seconds and nanoseconds before going to days: the day
    // of the earliest instants begins before the instant's range, so it cannot
    // be taken back to nanoseconds (1677-09-21T00:12:43.145224192Z).
    constexpr std::int64_t kNsPerSecond = 1'000'000'000, kSecondsPerDay = 86'400;
    const std::int64_t count = instant.time_since_epoch().count();
    std::int64_t seconds = count / kNsPerSecond;
    std::int64_t nanos = count % kNsPerSecond;
    // Division truncates towards zero, so a negative remainder is moved up by one second. A count
    // of -1 becomes second -1 with 999999999 nanoseconds; the day split below then gives day -1,
    // second 86399, which is 1969-12-31T23:59:59.999999999Z.
    if (nanos < 0) {
        nanos += kNsPerSecond;
        --seconds;
    }
    std::int64_t day_number = seconds / kSecondsPerDay;
    std::int64_t secs = seconds % kSecondsPerDay;
    if (secs < 0) {
        secs += kSecondsPerDay;
        --day_number;
    }
    const year_month_day ymd{sys_days{days{day_number}}};

    std::string out;
    out.reserve(30);
    append_digits(out, static_cast<int>(ymd.year()), 4);
    out += '-';
    append_digits(out, static_cast<unsigned>(ymd.month()), 2);
    out += '-';
    append_digits(out, static_cast<unsigned>(ymd.day()), 2);
    out += 'T';
    append_digits(out, secs / 3600, 2);
    out += ':';
    append_digits(out, secs / 60 % 60, 2);
    out += ':';
    append_digits(out, secs % 60, 2);
    if (nanos != 0) {
        out += '.';
        // The widest unit that divides evenly decides the digits: 250000000 prints as 250, and
        // 123456000 as 123456.
        if (nanos % 1'000'000 == 0) append_digits(out, nanos / 1'000'000, 3);
        else if (nanos % 1'000 == 0) append_digits(out, nanos / 1'000, 6);
        else append_digits(out, nanos, 9);
    }
    out += 'Z';
    return out;
}

std::optional<Instant> parse_instant(std::string_view text) {
    std::size_t pos = 0;
    int y, mo, d, h, mi, s;
    if (!read_digits(text, pos, 4, y) || !expect(text, pos, '-') || !read_digits(text, pos, 2, mo) ||
        !expect(text, pos, '-') || !read_digits(text, pos, 2, d)) {
        return std::nullopt;
    }
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't')) return std::nullopt;
    ++pos;
    if (!read_digits(text, pos, 2, h) || !expect(text, pos, ':') || !read_digits(text, pos, 2, mi) ||
        !expect(text, pos, ':') || !read_digits(text, pos, 2, s)) {
        return std::nullopt;
    }
    std::int64_t nanos = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t first = pos;
        // The first digit is worth 100 million nanoseconds, so ".25" adds 200000000 and 50000000.
        // After nine digits scale reaches 0, so further digits are consumed but add nothing, and
        // nanos cannot overflow.
        std::int64_t scale = 100'000'000;
        while (pos < text.size() && is_digit(text[pos])) {
            nanos += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        // A point must be followed by at least one digit.
        if (pos == first) return std::nullopt;
    }
    std::int64_t offset_minutes = 0;
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '+' ? 1 : -1;
        ++pos;
        int oh, om;
        if (!read_digits(text, pos, 2, oh) || !expect(text, pos, ':') || !read_digits(text, pos, 2, om)) return std::nullopt;
        if (oh > 23 || om > 59) return std::nullopt;
        offset_minutes = sign * (oh * 60 + om);
    } else {
        return std::nullopt;
    }
    // Trailing text, even a space, rejects the whole input.
    if (pos != text.size()) return std::nullopt;

    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() knows month lengths and leap years, so 2026-02-29 is refused here. It must come before
    // the sys_days conversion, which would otherwise turn such a date into another day. Second 60
    // is accepted at any minute.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;

    // Whole seconds first (years 0..9999 fit easily), then nanoseconds with
    // overflow checks: the instant type ends in 1677 and 2262.
    const std::int64_t day_number = sys_days{ymd}.time_since_epoch().count();
    // The offset is subtracted because local time is UTC plus offset: 10:00+02:00 becomes 08:00Z.
    const std::int64_t seconds = day_number * 86'400 + h * 3'600 + mi * 60 + s - offset_minutes * 60;
    // Before 1970 the fraction is taken from the next whole second, so the
    // earliest instants (whose whole second alone is out of range) still fit.
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    // For 1969-12-31T23:59:59.5Z, seconds is -1 and nanos 500000000; this gives whole 0 and rest
    // -500000000, the same instant.
    const bool from_next = seconds < 0 && nanos > 0;
    const std::int64_t whole = from_next ? seconds + 1 : seconds;
    const std::int64_t rest = from_next ? nanos - kNsPerSecond : nanos;
    std::int64_t ns;
    if (__builtin_mul_overflow(whole, kNsPerSecond, &ns) || __builtin_add_overflow(ns, rest, &ns)) {
        return std::nullopt;
    }
    return Instant{Nanoseconds{ns}};
}

}  // namespace fernlark
