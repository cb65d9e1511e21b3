/*
 * Checks how terminal bytes become console key codes: letters pass as they are, known escape
 * sequences become a 0 and a second code, and unknown ones give nothing. Bytes go in through feed,
 * timeout settles an ESC that nothing followed, and pop hands out codes until it returns false.
 * The table's cases go through decode, which pops only after the whole script is fed; the last two
 * tests drive a decoder directly, to look at it midway or to overfill its queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keydecoder.h"

namespace qrb {
namespace {

// Feeds the bytes; a '|' in the script stands for the wait after ESC
// running out with nothing more to read.
std::vector<int> decode(const std::string& script) {
    keydecoder decoder;
    std::vector<int> codes;
    for (char c : script) {
        if (c == '|')
            decoder.timeout();
        else
            decoder.feed(static_cast<uint8_t>(c));
    }
    for (uint8_t code = 0; decoder.pop(code);) codes.push_back(code);
    return codes;
}

struct key_case {
    const char* what;
    // A hex escape takes in every hex digit after it, so a letter from a to f right behind one
    // needs a split literal. Bytes with a NUL need an explicit length.
    std::string bytes;
    std::vector<int> codes;
};

class KeyDecoder : public ::testing::TestWithParam<key_case> {};

TEST_P(KeyDecoder, GivesTheConsoleCodes) { EXPECT_EQ(decode(GetParam().bytes), GetParam().codes); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoder,
    ::testing::Values(
        key_case{"carriage return", "\r", {13}},
        key_case{"line feed", "\n", {13}},
        key_case{"letters", "ab", {'a', 'b'}},
        key_case{"lone esc", "\x1b|", {27}},
        key_case{"esc not yet decided", "\x1b", {}},
        key_case{"esc twice", "\x1b\x1b|", {27, 27}},
        key_case{"csi arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
        key_case{"ss3 arrows", "\x1bOA\x1bOB", {0, 72, 0, 80}},
        key_case{"modified arrow", "\x1b[1;5A", {0, 72}},
        key_case{"home end", "\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 71, 0, 79, 0, 71, 0, 79}},
        key_case{"page keys", "\x1b[5~\x1b[6~", {0, 73, 0, 81}},
        key_case{"insert delete", "\x1b[2~\x1b[3~", {0, 82, 0, 83}},
        key_case{"f1 to f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
        key_case{"f1 to f5 tilde", "\x1b[11~\x1b[15~", {0, 59, 0, 63}},
        key_case{"f6 to f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
        key_case{"linux console f keys", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
        key_case{"f11 f12 dropped", "\x1b[23~\x1b[24~", {}},
        key_case{"unknown csi dropped", "\x1b[1;5Z\x1b[?1;2c", {}},
        key_case{"alt key dropped", "\x1bx", {}},
        key_case{"osc reply dropped", "\x1b]11;rgb:0000/0000/0000\x07z", {'z'}},
        key_case{"dcs dropped", "\x1bP1$r0m\x1b\\z", {'z'}},
        key_case{"cut off sequence dropped", "\x1b[1;|x", {'x'}},
        key_case{"nul dropped", std::string("\0a", 2), {'a'}},
        key_case{"keypad enter", "\x1bOM", {13}},
        key_case{"utf-8 bytes pass", "\xc3\xa9", {0xc3, 0xa9}}),
    [](const auto& info) {
        // Test names allow no spaces or hyphens: "utf-8 bytes pass" becomes utf_8_bytes_pass. Two
        // cases must not end up with the same name.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A sequence split across reads is one key; nothing but the wait for more
// turns ESC into the Esc key.
TEST(KeyDecoderSplit, SequenceAcrossReads) {
    keydecoder decoder;
    decoder.feed(0x1b);
    EXPECT_TRUE(decoder.waiting());
    decoder.feed('[');
    decoder.feed('B');
    EXPECT_FALSE(decoder.waiting());
    // Starts as something other than 0, so that the 0 compared below must have come from pop.
    uint8_t code = 0xff;
    ASSERT_TRUE(decoder.pop(code));
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(decoder.pop(code));
    EXPECT_EQ(code, 80);
}

// Keys held down faster than they are read fill the queue; the extended
// keys that do not fit are dropped whole, never split.
TEST(KeyDecoderSplit, FullQueueDropsWholeKeys) {
    keydecoder decoder;
    // 400 down arrows stand for 800 codes, and none is popped until all are fed.
    for (int i = 0; i < 400; ++i)
        for (char c : std::string("\x1b[B")) decoder.feed(static_cast<uint8_t>(c));
    std::vector<int> codes;
    for (uint8_t code = 0; decoder.pop(code);) codes.push_back(code);
    ASSERT_FALSE(codes.empty());
    // A 0 queued without its 80 would make the count odd or put the pairs after it out of step.
    ASSERT_EQ(codes.size() % 2, 0u);
    for (size_t i = 0; i < codes.size(); i += 2) {
        EXPECT_EQ(codes[i], 0);
        EXPECT_EQ(codes[i + 1], 80);
    }
}

}  // namespace
}  // namespace qrb
