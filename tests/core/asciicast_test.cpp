// The lines of a terminal recording: each event's time in seconds with
// six decimals, from the start, the output as a JSON string.
#include <gtest/gtest.h>

#include "export/asciicast.h"

namespace {

using std::chrono::microseconds;

TEST(Asciicast, EventTimesInSecondsToTheMicrosecond) {
    struct check {
        long long us;
        const char* seconds;
    };
    for (const check& c : {check{0, "0.000000"}, check{1, "0.000001"}, check{999999, "0.999999"},
                           check{1000000, "1.000000"}, check{2000001, "2.000001"}, check{61500000, "61.500000"},
                           check{3600000000LL, "3600.000000"}, check{-5, "0.000000"}}) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(qrb::cast_output_line(microseconds(c.us), "x"), std::string("[") + c.seconds + ", \"o\", \"x\"]\n");
    }
    EXPECT_EQ(qrb::cast_output_line(microseconds(0), "a\"\x1b[0m\n"), "[0.000000, \"o\", \"a\\\"\\u001b[0m\\u000a\"]\n");
}

}  // namespace
