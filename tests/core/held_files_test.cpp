// Which of the pager's files stay in memory as it goes from one to another:
// the one shown, and standard input once shown; every other file is dropped
// when left and opened afresh when shown again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pager/held_files.h"

namespace qrb {
namespace {

// Stands for a file's loader; counts how many are alive.
struct opened_file {
    explicit opened_file(size_t i) : index(i) { ++alive; }
    ~opened_file() { --alive; }
    opened_file(const opened_file&) = delete;
    opened_file& operator=(const opened_file&) = delete;
    size_t index;
    int shown = 0;  // times shown since it was opened
    static inline int alive = 0;
};

// Shows the files in turn as the pager does: what is held is used, what is
// not is opened. The number of openings.
int show_in_turn(held_files<opened_file>& files, const std::vector<size_t>& order) {
    int opened = 0;
    for (size_t i : order) {
        opened_file* file = files.show(i);
        if (file == nullptr) {
            file = files.hold(std::make_unique<opened_file>(i));
            ++opened;
        }
        EXPECT_EQ(file->index, i);
        ++file->shown;
    }
    return opened;
}

constexpr bool named = true, standard_input = false;

struct held_case {
    const char* name;
    std::vector<bool> reopenable;
    std::vector<size_t> order;  // the files shown, one after another
    std::vector<size_t> held;   // held after the last
    int opened;
};

void PrintTo(const held_case& c, std::ostream* os) { *os << c.name; }

const held_case cases[] = {
    {"TheFirstFile", {named, named, named}, {0}, {0}, 1},
    {"OnlyTheFileShown", {named, named, named}, {0, 1, 2}, {2}, 3},
    {"BackToADroppedFileOpensItAgain", {named, named, named}, {0, 1, 2, 1, 0}, {0}, 5},
    {"StandardInputIsKeptOnceShown", {named, standard_input, named}, {0, 1, 2}, {1, 2}, 3},
    {"StandardInputIsNotOpenedAgain", {named, standard_input, named}, {0, 1, 2, 1, 0, 1}, {1}, 4},
    {"StandardInputNotYetShownIsNotHeld", {named, named, standard_input}, {0, 1}, {1}, 2},
    {"StandardInputShownAndFilesAfter", {standard_input, named}, {0, 1, 0}, {0}, 2},
    {"StandardInputTwice", {standard_input, standard_input, named}, {0, 1, 2}, {0, 1, 2}, 3},
};

class HeldFiles : public ::testing::TestWithParam<held_case> {};

TEST_P(HeldFiles, HoldsTheFileShownAndStandardInput) {
    const held_case& c = GetParam();
    {
        held_files<opened_file> files(c.reopenable);
        EXPECT_EQ(show_in_turn(files, c.order), c.opened);
        std::vector<size_t> held;
        for (size_t i = 0; i < files.size(); ++i)
            if (files.held(i)) held.push_back(i);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(files.held_count(), c.held.size());
        EXPECT_EQ(opened_file::alive, static_cast<int>(c.held.size()));  // the others were dropped
    }
    EXPECT_EQ(opened_file::alive, 0);
}

INSTANTIATE_TEST_SUITE_P(Pager, HeldFiles, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input shown again is the same as it was left: its reading goes on.
TEST(HeldFiles, StandardInputComesBackAsItWasLeft) {
    held_files<opened_file> files({standard_input, named});
    EXPECT_EQ(files.show(0), nullptr);
    opened_file* input = files.hold(std::make_unique<opened_file>(0));
    input->shown = 7;
    EXPECT_EQ(files.show(1), nullptr);
    files.hold(std::make_unique<opened_file>(1));
    EXPECT_EQ(files.show(0), input);
    EXPECT_EQ(input->shown, 7);
}

// A file that could not be opened holds nothing, and the one before it is
// dropped all the same.
TEST(HeldFiles, AFileThatCannotBeOpenedHoldsNothing) {
    held_files<opened_file> files({named, named});
    show_in_turn(files, {0});
    EXPECT_EQ(files.show(1), nullptr);  // not opened
    EXPECT_EQ(files.held_count(), 0u);
    EXPECT_EQ(opened_file::alive, 0);
}

// However many files are gone through, at most the one shown and standard
// input are held.
TEST(HeldFiles, TenThousandFilesHoldTwo) {
    std::vector<bool> reopenable(10000, named);
    reopenable[3] = standard_input;
    held_files<opened_file> files(reopenable);
    std::vector<size_t> order;
    for (size_t i = 0; i < reopenable.size(); ++i) order.push_back(i);
    for (size_t i = reopenable.size(); i-- > 0;) order.push_back(i);
    EXPECT_EQ(show_in_turn(files, order), 2 * 10000 - 1);  // standard input once
    EXPECT_EQ(files.held_count(), 2u);
    EXPECT_EQ(opened_file::alive, 2);
    EXPECT_TRUE(files.held(0));
    EXPECT_TRUE(files.held(3));
}

}  // namespace
}  // namespace qrb
