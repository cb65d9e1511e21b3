// Modem speed on a clock run by hand: the bytes due at each moment, the
// ticks, and skipping to the end.
#include <gtest/gtest.h>

#include "pacing/pacer.h"

namespace qrb {
namespace {

using namespace std::chrono_literals;
const pacer::clock::time_point start{};

TEST(Pacer, BytesDueAtTenBitsAByte) {
    struct {
        int baud;
        std::chrono::microseconds after;
        uint64_t due;
    } cases[] = {
        {2400, 0s, 0}, {2400, 1s, 240}, {2400, 10s, 2400}, {2400, 4166us, 0}, {2400, 4167us, 1},
        {300, 1s, 30}, {14400, 1s, 1440}, {1000000, 1s, 100000}, {9600, 16667us, 16},
    };
    for (const auto& c : cases) EXPECT_EQ(pacer(c.baud, start).due(start + c.after), c.due) << c.baud << " " << c.after.count();
}

TEST(Pacer, AllowanceIsWhatIsDueLessWhatWasTaken) {
    pacer p(2400, start);
    EXPECT_EQ(p.allowance(start + 1s), 240u);
    p.take(200);
    EXPECT_EQ(p.allowance(start + 1s), 40u);
    p.take(40);
    EXPECT_EQ(p.allowance(start + 1s), 0u);
    EXPECT_EQ(p.allowance(start + 2s), 240u);
    p.take(300);  // more than was due (a caller that read a little ahead)
    EXPECT_EQ(p.allowance(start + 2s), 0u);
}

// Counted from the start: a minute of ticks gives the same bytes in all
// as one look at the end.
TEST(Pacer, NoDriftOverManyTicks) {
    pacer p(2400, start);
    for (auto t = start; t < start + 60s; t = p.next_tick(t)) p.take(p.allowance(p.last_tick(t)));
    EXPECT_EQ(p.taken() + p.allowance(start + 60s), 14400u);
    EXPECT_GE(p.taken(), 14400u - 40u);
}

TEST(Pacer, SixtyTicksASecond) {
    pacer p(2400, start);
    int ticks = 0;
    for (auto t = start; t < start + 1s; t = p.next_tick(t)) ++ticks;
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(p.last_tick(start + 20ms), start + pacer::tick);
    EXPECT_EQ(p.next_tick(start + 20ms), start + 2 * pacer::tick);
    EXPECT_EQ(p.next_tick(start - 1s), start);
}

TEST(Pacer, SkipAndNoPacing) {
    pacer p(2400, start);
    EXPECT_TRUE(p.paced());
    p.skip();
    EXPECT_FALSE(p.paced());
    EXPECT_EQ(p.allowance(start), UINT64_MAX);
    EXPECT_FALSE(pacer(0, start).paced());
    EXPECT_EQ(pacer(0, start).due(start), UINT64_MAX);
}

}  // namespace
}  // namespace qrb
