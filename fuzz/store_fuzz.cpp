// Feeds arbitrary bytes to the three file readers and the instant reader.
// Besides not crashing, whatever a reader accepts must be written back as a
// text that reads to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/unicode.hpp"
#include "store/formats.hpp"

namespace {

using namespace fernlark;

template <typename T, typename Write, typename Parse>
void check_round_trip(const ParseResult<T>& parsed, Write write, Parse parse) {
    if (!parsed) {
        if (parsed.error().empty()) std::abort();
        return;
    }
    const std::string text = write(parsed.value());
    if (!is_valid_utf8(text)) std::abort();
    const ParseResult<T> again = parse(text);
    if (!again || !(again.value() == parsed.value())) std::abort();
}

}  // namespace

// Every sanitizer report ends the run, so a run without one means something:
// UBSan only prints its findings unless told to halt. The suppressions name
// the one known finding inside RapidJSON (see fuzz/ubsan.supp).
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:suppressions=" FERNLARK_FUZZ_DIR "/ubsan.supp";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(parse_settings(text), settings_to_json, parse_settings);
    check_round_trip(parse_timer(text), timer_to_json, parse_timer);
    check_round_trip(parse_sessions(text), sessions_to_json, parse_sessions);
    if (const auto instant = parse_instant(text)) {
        if (parse_instant(format_instant(*instant)) != instant) std::abort();
    }
    return 0;
}
