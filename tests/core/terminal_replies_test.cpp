// The start-up query's replies, as terminals send them, mixed with keys,
// whole or a byte at a time; and the errors kitty sends later.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "pixels/terminal_replies.h"

namespace qrb {
namespace {

// Drives a reply_filter with byte strings and checks what comes out: the protocol chosen, the
// bytes passed on as keys and the answers gathered. A table covers the choice of protocol, and
// single tests then feed size reports, an upload error that arrives later, and look at the query
// itself. Keys are appended to a string the caller owns, so one string collects them over several
// feed() calls. In the table test flush() comes last, to settle a sequence that is still held
// back.
struct reply_case {
    const char* what;
    std::string bytes;
    pixel_protocol protocol;
    std::string keys;  // what is left for the key decoder
    // False where no complete device attributes reply arrives: with no bytes at all, or when a
    // string that never ends swallows the input.
    bool attributes = true;
};

// Googletest finds this by the argument's type and prints the name instead of raw bytes with
// escape sequences in them.
void PrintTo(const reply_case& c, std::ostream* os) { *os << c.what; }

class Replies : public ::testing::TestWithParam<reply_case> {};

// Whole, and a byte at a time: a reply split across reads is the same reply.
TEST_P(Replies, ChooseTheProtocolAndKeepTheKeys) {
    const reply_case& c = GetParam();
    for (bool split : {false, true}) {
        reply_filter filter;
        std::string keys;
        if (split)
            for (char ch : c.bytes) filter.feed(std::string_view(&ch, 1), keys);
        else
            filter.feed(c.bytes, keys);
        // Without this an incomplete sequence would stay in the filter. ESC[1;5 comes out here as
        // keys, while an unfinished ESC _ string is dropped.
        filter.flush(keys);
        EXPECT_EQ(filter.chosen(), c.protocol) << c.what << (split ? ", split" : "");
        EXPECT_EQ(keys, c.keys) << c.what << (split ? ", split" : "");
        EXPECT_EQ(filter.answers().device_attributes, c.attributes) << c.what;
    }
}

// 31 is the image number the query sends. The same OK with i=7 does not choose kitty.
const std::string kitty_ok = "\x1b_Gi=31;OK\x1b\\";

INSTANTIATE_TEST_SUITE_P(
    Terminals, Replies,
    ::testing::Values(
        reply_case{"kitty", kitty_ok + "\x1b[?62;c", pixel_protocol::kitty, ""},
        reply_case{"kitty with sixel too", kitty_ok + "\x1b[?62;4;22c", pixel_protocol::kitty, ""},
        reply_case{"xterm as a VT340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", pixel_protocol::sixel, ""},
        reply_case{"a terminal of neither", "\x1b[?1;2c", pixel_protocol::text, ""},
        reply_case{"parameter 4 only as part of 14", "\x1b[?62;14;44c", pixel_protocol::text, ""},
        reply_case{"an OK after DA1 is too late", "\x1b[?62;22c" + kitty_ok, pixel_protocol::text, ""},
        reply_case{"the query refused", "\x1b_Gi=31;EINVAL:direct data refused\x1b\\\x1b[?62;4c", pixel_protocol::sixel, ""},
        reply_case{"an OK for another image", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", pixel_protocol::text, ""},
        reply_case{"no reply", "", pixel_protocol::text, "", false},
        reply_case{"keys typed around the replies", "j" + kitty_ok + "k\x1b[A\x1b[6;16;8t\x1b[?62c ",
                   pixel_protocol::kitty, "jk\x1b[A "},
        reply_case{"Esc typed before the reply", "\x1b\x1b[?62;4c", pixel_protocol::sixel, "\x1b"},
        reply_case{"Alt-x and SS3 keys", "\x1bx\x1bOA\x1b[?62c", pixel_protocol::text, "\x1bx\x1bOA"},
        reply_case{"a key's sequence cut short at the end", "\x1b[?62c\x1b[1;5", pixel_protocol::text, "\x1b[1;5"},
        reply_case{"garbage between", "\x01\x80\xff\x1b[99z\x1b]0;t\x07\x1b[?62;4c", pixel_protocol::sixel,
                   "\x01\x80\xff\x1b[99z\x1b]0;t\x07"},
        reply_case{"a string that never ends", "\x1b_Gi=31;OK", pixel_protocol::text, "", false},
        reply_case{"a string ended by another ESC", "\x1b_Gxyz\x1b[?62;4c", pixel_protocol::sixel, ""},
        reply_case{"other strings are no keys", "\x1b_something\x1b\\\x1b[?62c", pixel_protocol::text, ""}),
    [](const auto& info) {
        // Test names may not hold spaces or punctuation. Two cases that differ only in such
        // characters would get the same name, which googletest rejects.
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(Replies, SizesAndLimits) {
    reply_filter filter;
    std::string keys;
    // The cell report gives the height first, so 6;20;10 is a cell 10 wide and 20 high, while the
    // graphics report gives the width first. The last S report brings no size and must leave 2000
    // by 1500 standing.
    filter.feed("\x1b[6;20;10t\x1b[?1;0;1024S\x1b[?2;0;2000;1500S\x1b[?2;3;0S\x1b[?62;4c", keys);
    EXPECT_EQ(keys, "");
    const terminal_answers& a = filter.answers();
    EXPECT_EQ(a.cell_width, 10);
    EXPECT_EQ(a.cell_height, 20);
    EXPECT_EQ(a.registers, 1024);
    EXPECT_EQ(a.graphics_width, 2000);
    EXPECT_EQ(a.graphics_height, 1500);
}

// Later, an upload that failed: its image and the terminal's words.
TEST(Replies, KittyErrorsForOurImages) {
    reply_filter filter;
    std::string keys;
    kitty_failure failure;
    filter.feed("q\x1b_Gi=1000;ENOSPC:no room", keys);
    EXPECT_FALSE(filter.take_failure(failure));
    filter.feed("\x1b\\j", keys);
    ASSERT_TRUE(filter.take_failure(failure));
    EXPECT_EQ(failure.image, 1000u);
    EXPECT_EQ(failure.message, "ENOSPC:no room");
    EXPECT_EQ(keys, "qj");
    // Taking a failure removes it, so each is reported once.
    EXPECT_FALSE(filter.take_failure(failure));
}

TEST(Replies, TheQueryAsksDeviceAttributesLast) {
    std::string_view q = pixel_query();
    EXPECT_TRUE(q.starts_with("\x1b_Gi=31,"));
    // Replies come in the order of the requests, so the device attributes reply marks the end of
    // the answers. A request placed after it would be answered too late to count.
    EXPECT_TRUE(q.ends_with("\x1b[c"));
    EXPECT_NE(q.find("a=q"), std::string_view::npos);
    EXPECT_NE(q.find("\x1b[16t"), std::string_view::npos);
}

}  // namespace
}  // namespace qrb
