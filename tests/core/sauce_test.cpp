// The SAUCE reader on whole and hostile records.
#include <gtest/gtest.h>

#include "core/sauce_record.h"
#include "sauce/sauce.h"

namespace {

using fixture::sauce_bytes;
using fixture::sauce_fields;

std::optional<qrb::sauce> read(const std::string& file) {
    size_t tail = std::min(file.size(), qrb::sauce_tail_size);
    auto bytes = reinterpret_cast<const uint8_t*>(file.data());
    return qrb::read_sauce({bytes + file.size() - tail, tail}, file.size());
}

const std::string art = "\x1b[1;31mHello\r\n";

TEST(Sauce, ReadsEveryField) {
    sauce_fields f;
    f.title = "Title";
    f.author = "Author";
    f.group = "Group";
    f.tinfo[0] = 160;
    f.tinfo[1] = 50;
    f.flags = 0x01 | 0x04 | 0x08;  // iCE, 9-pixel letters, stretched
    f.font = "IBM VGA50";
    f.comments = {"first line", "second line"};
    auto s = read(art + sauce_bytes(f));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, "Title");
    EXPECT_EQ(s->author, "Author");
    EXPECT_EQ(s->group, "Group");
    EXPECT_EQ(s->date, "20261222");
    EXPECT_EQ(s->data_type_name(), "Character");
    EXPECT_EQ(s->file_type_name(), "ANSi");
    EXPECT_EQ(s->width(), 160);
    EXPECT_EQ(s->height(), 50);
    EXPECT_TRUE(s->ice());
    EXPECT_EQ(s->letter_spacing(), 9);
    EXPECT_EQ(s->aspect(), 1);
    EXPECT_EQ(s->font, "IBM VGA50");
    EXPECT_EQ(s->comments, (std::vector<std::string>{"first line", "second line"}));
    EXPECT_EQ(s->art_size, art.size());
}

struct end_case {
    const char* name;
    std::string file;
    bool found;
    uint64_t art_size;
    size_t comments;
};

void PrintTo(const end_case& c, std::ostream* os) { *os << c.name; }

sauce_fields with_comments(std::vector<std::string> lines, int count, bool eof = true) {
    sauce_fields f;
    f.comments = std::move(lines);
    f.comment_count = count;
    f.eof_mark = eof;
    return f;
}

const end_case ends[] = {
    {"NoRecord", art, false, 0, 0},
    {"Empty", "", false, 0, 0},
    {"ShorterThanARecord", "SAUCE00 too short", false, 0, 0},
    {"RecordOnly", sauce_bytes(with_comments({}, 0, false)), true, 0, 0},
    {"NoEofMark", art + sauce_bytes(with_comments({}, 0, false)), true, art.size(), 0},
    {"EofMarkOnly", art + sauce_bytes(with_comments({}, 0)), true, art.size(), 0},
    {"Comments", art + sauce_bytes(with_comments({"a", "b", "c"}, 3)), true, art.size(), 3},
    // A count that does not meet the block: the record stands, the block
    // is taken for art, which the Ctrl-Z before it ends anyway.
    {"CountTooHigh", art + sauce_bytes(with_comments({"a"}, 2)), true, art.size() + 1 + 5 + 64, 0},
    {"CountTooLow", art + sauce_bytes(with_comments({"a", "b"}, 1)), true, art.size() + 1 + 5 + 2 * 64, 0},
    {"CountWithoutBlock", art + sauce_bytes(with_comments({}, 255)), true, art.size(), 0},
    {"CountReachingBeforeTheFile", "x" + sauce_bytes(with_comments({}, 200, false)), true, 1, 0},
    // Nothing but the block and the record, the block taking the whole of
    // what comes before the record.
    {"CommentsAndRecordOnly", sauce_bytes(with_comments({"a"}, 1, false)), true, 0, 1},
    {"EofMarkCommentsAndRecordOnly", sauce_bytes(with_comments({"a", "b"}, 2)), true, 0, 2},
};

class SauceEnds : public ::testing::TestWithParam<end_case> {};

TEST_P(SauceEnds, FindTheRecordAndWhereTheArtEnds) {
    const end_case& c = GetParam();
    auto s = read(c.file);
    ASSERT_EQ(s.has_value(), c.found);
    if (!s) return;
    EXPECT_EQ(s->art_size, c.art_size);
    EXPECT_EQ(s->comments.size(), c.comments);
}

INSTANTIATE_TEST_SUITE_P(Sauce, SauceEnds, ::testing::ValuesIn(ends),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the last bytes of a file are read: a tail shorter than the file is
// enough, and the art size still counts from the file's start.
TEST(Sauce, ReadsFromATailOfALargeFile) {
    std::string file = std::string(100000, 'x') + sauce_bytes(with_comments({"note"}, 1));
    auto s = read(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->art_size, 100000u);
    EXPECT_EQ(s->comments, std::vector<std::string>{"note"});
}

struct size_case {
    const char* name;
    uint8_t data_type, file_type;
    uint16_t width, height;
    int want_width, want_height;
};

const size_case sizes[] = {
    {"CharacterZero", 1, 1, 0, 0, 0, 0},
    {"CharacterLargest", 1, 1, 65535, 65535, 65535, 65535},
    {"BinaryTextWidthInFileType", 5, 80, 0, 0, 160, 0},
    {"XBin", 6, 0, 132, 60, 132, 60},
    {"BitmapHasNoColumns", 2, 10, 640, 480, 0, 0},
};

class SauceSizes : public ::testing::TestWithParam<size_case> {};

TEST_P(SauceSizes, WidthAndHeightByDataType) {
    const size_case& c = GetParam();
    sauce_fields f;
    f.data_type = c.data_type;
    f.file_type = c.file_type;
    f.tinfo[0] = c.width;
    f.tinfo[1] = c.height;
    auto s = read(art + sauce_bytes(f));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), c.want_width);
    EXPECT_EQ(s->height(), c.want_height);
}

INSTANTIATE_TEST_SUITE_P(Sauce, SauceSizes, ::testing::ValuesIn(sizes),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields hold whatever bytes a file has: control codes and high bytes are
// kept as code page 437 characters for whoever shows them, a zero byte
// ends a field, and unknown types have names that say so.
TEST(Sauce, OddBytesInTheFields) {
    sauce_fields f;
    f.title = std::string("\x1b[2J\x07\xdb\xb0", 7);
    f.author = std::string("ab\0cd", 5);
    f.data_type = 200;
    f.file_type = 77;
    f.flags = 0xff;
    auto s = read(art + sauce_bytes(f));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title, std::string("\x1b[2J\x07\xdb\xb0", 7));
    EXPECT_EQ(s->author, "ab");
    EXPECT_EQ(s->data_type_name(), "unknown");
    EXPECT_EQ(s->file_type_name(), "unknown");
    EXPECT_FALSE(s->ice());  // flags mean nothing for an unknown type
    EXPECT_EQ(s->width(), 0);
}

TEST(Sauce, FlagBits) {
    struct {
        uint8_t flags;
        bool ice;
        int spacing, aspect;
    } cases[] = {{0x00, false, 0, 0}, {0x01, true, 0, 0}, {0x02, false, 8, 0}, {0x04, false, 9, 0},
                 {0x06, false, 1, 0}, {0x08, false, 0, 1}, {0x10, false, 0, 2}, {0x1f, true, 1, 3}};
    for (const auto& c : cases) {
        sauce_fields f;
        f.flags = c.flags;
        auto s = read(art + sauce_bytes(f));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ice(), c.ice) << int(c.flags);
        EXPECT_EQ(s->letter_spacing(), c.spacing) << int(c.flags);
        EXPECT_EQ(s->aspect(), c.aspect) << int(c.flags);
    }
}

}  // namespace
