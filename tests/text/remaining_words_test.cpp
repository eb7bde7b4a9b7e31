// The dial's time in words, as screen readers say it.
#include <gtest/gtest.h>

#include "text/format.hpp"

using namespace fernlark;

TEST(RemainingInWords, BothLanguagesSingularPluralAndZeroParts) {
    struct Case {
        std::uint64_t seconds;
        const char* english;
        const char* dutch;
    };
    // A part that is zero is left out, so 1500 names only minutes, but 0 keeps its seconds so that
    // something is said. Minutes do not roll over into hours: 7200 gives 120. The row with 61
    // needs the singular in both parts.
    const Case cases[] = {
        {1499, "24 minutes 59 seconds remaining", "Nog 24 minuten 59 seconden"},
        {1500, "25 minutes remaining", "Nog 25 minuten"},
        {61, "1 minute 1 second remaining", "Nog 1 minuut 1 seconde"},
        {59, "59 seconds remaining", "Nog 59 seconden"},
        {0, "0 seconds remaining", "Nog 0 seconden"},
        {7200, "120 minutes remaining", "Nog 120 minuten"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remaining_in_words(Language::English, c.seconds), c.english);
        EXPECT_EQ(remaining_in_words(Language::Dutch, c.seconds), c.dutch);
    }
}
