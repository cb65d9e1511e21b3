// The canvas against a plain model of it: rows as vectors, every row of
// the bound written out. Blocks that keep no rows while blank, or one row
// for all of theirs once an erase made them alike, must read exactly as
// the model does after any mix of writes, erases and clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "canvas/canvas.h"

namespace qrb {
namespace {

constexpr int width = 7;
constexpr int bound = 200;  // a few blocks of rows and a part of one

struct model {
    std::vector<std::vector<cell>> rows;
    bool truncated = false;
    void write(int r, int c, const cell& v) {
        if (r >= bound) {
            truncated = true;
            return;
        }
        if (static_cast<int>(rows.size()) <= r) rows.resize(static_cast<size_t>(r) + 1, std::vector<cell>(width));
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = v;
    }
    void fill(int from, int to, const cell& v) {
        for (int r = std::max(from, 0); r < std::min<int>(to, static_cast<int>(rows.size())); ++r)
            std::fill(rows[static_cast<size_t>(r)].begin(), rows[static_cast<size_t>(r)].end(), v);
    }
};

void expect_same(const canvas& art, const model& m, int step) {
    ASSERT_EQ(art.rows(), static_cast<int>(m.rows.size())) << "step " << step;
    ASSERT_EQ(art.truncated(), m.truncated) << "step " << step;
    for (int r = 0; r < bound + 3; ++r) {
        const cell* got = art.row(r);
        for (int c = 0; c < width; ++c) {
            cell want = r < static_cast<int>(m.rows.size()) ? m.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] : cell{};
            ASSERT_EQ(got[c], want) << "step " << step << " row " << r << " col " << c;
        }
    }
}

TEST(Canvas, ReadsAsAPlainGridWhateverTheBlocksKeep) {
    const cell pens[] = {cell{}, cell{' ', 0x17, 0, {}, {}}, cell{' ', 0x47, 0, {}, {}}, cell{'x', 7, 0, {}, {}}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        canvas art(width, bound);
        model m;
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 300; ++step) {
            int what = pick(10);
            const cell& pen = pens[pick(4)];
            if (what < 5) {
                int r = pick(3) == 0 ? pick(bound + 5) : pick(40);
                int c = pick(width);
                if (cell* row = art.row(r)) row[c] = pen;
                m.write(r, c, pen);
            } else if (what < 9) {
                // Erases as ESC[J and ESC[1J do: from a row down, or up to it.
                int at = pick(bound + 2);
                int from = pick(2) == 0 ? at : 0;
                int to = from == 0 ? at : bound + 10;
                art.fill_rows(from, to, pen);
                m.fill(from, to, pen);
            } else if (pick(4) == 0) {
                art.clear();
                m = model{};
            }
            expect_same(art, m, step);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Canvas, EdgesOfTheBound) {
    canvas art(3, 64);
    EXPECT_EQ(art.row(-1), nullptr);
    EXPECT_FALSE(art.truncated());
    EXPECT_EQ(art.row(64), nullptr);
    EXPECT_TRUE(art.truncated());
    EXPECT_EQ(art.rows(), 0);
    ASSERT_NE(art.row(63), nullptr);
    EXPECT_EQ(art.rows(), 64);
    // Erasing past the rows reached reaches nothing.
    canvas fresh(3, 64);
    fresh.fill_rows(0, 64, cell{' ', 0x17, 0, {}, {}});
    EXPECT_EQ(fresh.rows(), 0);
}

}  // namespace
}  // namespace qrb
