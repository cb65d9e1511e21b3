// What each control sequence does once its final letter has come. The
// parameters are read from fixed positions of `met`, one or two digits at a
// time, and a position that the sequence did not reach still holds what an
// earlier sequence of the same file left there: art files rely on this.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "viewer/ansistate.h"
#include "viewer/finals.h"

namespace qrb {
namespace {

// ANSI colour number 0-7 to the screen's colour index.
constexpr int8_t colour_map[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What one colour value does to each attribute part: keep its bits, then
// set these. A table rather than a chain of tests, because art files mix
// the values at random and the tests would mostly be guessed wrong.
// Each array runs forg, high, back, blink.
struct colour_rule {
    int8_t keep[4] = {-1, -1, -1, -1};
    int8_t set[4] = {0, 0, 0, 0};
};

// Values run from 0 to 109: two digits, or a non-digit before a digit.
constexpr std::array<colour_rule, 128> colour_rules = [] {
    std::array<colour_rule, 128> rules{};
    rules[0] = {{0, 0, 0, 0}, {7, 0, 0, 0}};  // everything back to light grey on black
    rules[1] = {{-1, 0, -1, -1}, {0, 8, 0, 0}};  // bold: the bright colours
    rules[5] = {{-1, -1, -1, 0}, {0, 0, 0, 8}};
    for (int n = 0; n < 8; ++n) {
        rules[30 + n] = {{0, -1, -1, -1}, {colour_map[n], 0, 0, 0}};
        rules[40 + n] = {{-1, -1, 0, -1}, {0, 0, colour_map[n], 0}};
    }
    return rules;
}();

}  // namespace

int16_t getnum(uint8_t c) { return (c >= '0' && c <= '9') ? c - '0' : 10; }

const ansistate::final_letter ansistate::finals[10] = {
    {'A', &ansistate::move_up},
    {'B', &ansistate::move_down},
    {'C', &ansistate::move_right},
    {'D', &ansistate::move_left},
    {'H', &ansistate::set_position},
    {'J', &ansistate::clear},
    {'f', &ansistate::set_position},
    {'m', &ansistate::set_colours},
    {'s', &ansistate::save_position},
    {'u', &ansistate::restore_position},
};

ansistate::action ansistate::action_for(uint8_t letter) {
    static_assert(std::size(finals) == final_letters.size());
    static const std::array<action, 256> by_letter = [] {
        std::array<action, 256> table{};
        for (const final_letter& f : finals) table[f.letter] = f.act;
        return table;
    }();
    return by_letter[letter];
}

// Only a cursor move leaves x or y non-zero. Without one the fix-up would
// find the position already on the screen and change nothing, so it is
// skipped.
void ansistate::perform(uint8_t letter) {
    x = 0;
    y = 0;
    (this->*action_for(letter))(letter);
    if (x != 0 || y != 0) fixup();
}

// One or two digits from position p: a third digit is left for the
// separator, no digit reads 10, and a non-digit before a digit 100 plus it.
int8_t ansistate::number_at(int p) const {
    int16_t value = getnum(met[p]);
    if (getnum(met[p + 1]) < 10) value = static_cast<int16_t>(value * 10 + getnum(met[p + 1]));
    return static_cast<int8_t>(value);
}

// A cursor move without parameters moves by one.
int8_t ansistate::count(uint8_t letter) const { return met[0] == letter ? 1 : number_at(0); }

void ansistate::move_up(uint8_t letter) { y = static_cast<int16_t>(y - count(letter)); }
void ansistate::move_down(uint8_t letter) { y = static_cast<int16_t>(y + count(letter)); }
void ansistate::move_right(uint8_t letter) { x = static_cast<int16_t>(x + count(letter)); }
void ansistate::move_left(uint8_t letter) { x = static_cast<int16_t>(x - count(letter)); }

// The byte after the row digits is the separator and is never examined.
void ansistate::set_position(uint8_t letter) {
    if (met[0] == letter) {
        screen_._settextposition(1, 1);
        return;
    }
    if (met[0] == ';') {
        number1 = 1;
        number2 = met[1] == letter ? 1 : number_at(1);
    } else if (getnum(met[1]) < 10) {
        number1 = static_cast<int8_t>(getnum(met[0]) * 10 + getnum(met[1]));
        number2 = number_at(3);
        if (met[3] == letter) number2 = 1;
        if (met[2] == letter) number2 = 1;
    } else {
        number1 = static_cast<int8_t>(getnum(met[0]));
        number2 = number_at(2);
        if (met[2] == letter) number2 = 1;
        if (met[1] == letter) number2 = 1;
    }
    screen_._settextposition(number1, number2);
    x = 0;
    y = 0;
}

void ansistate::clear(uint8_t) {
    screen_._clearscreen(0);
    screen_._settextposition(1, 1);
}

// Up to four parameters, each one or two digits and one separator byte.
// Those not read stay at 50, a value that changes nothing.
//
// A picture uses a few dozen different colour sequences over and over, so
// what each does is kept, keyed by its bytes. Only the bytes count when the
// reading stops within the sequence; one that reads on into what earlier
// sequences left is worked out each time. When this runs, cr is the
// sequence's length, final letter included.
void ansistate::set_colours(uint8_t) {
    const colour_effect* known = known_colours();
    colour_effect effect{};
    if (!known) {
        effect = read_colours();
        uint64_t key = colour_key();
        if (effect.at <= cr && key != 0) colour_slot(key) = {key, effect};
    }
    screen_colours colours = apply_colours(known ? *known : effect);
    screen_._settextcolor(colours.text);
    screen_._setbkcolor(colours.back);
}

// The parameters as set_colours reads them from `met`, and what they do
// together to forg, high, back and blink.
ansistate::colour_effect ansistate::read_colours() const {
    colour_effect effect{};
    int8_t values[4] = {50, 50, 50, 50};
    int16_t count = 0;
    int16_t at = 0;
    bool last = false;
    while (count < 4 && !last) {
        int16_t value = getnum(met[at]);
        ++at;
        if (getnum(met[at]) != 10) {
            value = static_cast<int16_t>(value * 10 + getnum(met[at]));
            ++at;
        }
        values[count] = static_cast<int8_t>(value);
        last = met[at] == 'm';
        ++at;
        ++count;
    }
    std::memcpy(effect.values, values, sizeof values);
    effect.count = count;
    effect.at = at;
    // One rule after another: keep, set, keep, set... is one keep and one set.
    for (int i = 0; i < 4; ++i) {
        effect.keep[i] = -1;
        effect.set[i] = 0;
    }
    for (int8_t value : values) {
        const colour_rule& rule = colour_rules[static_cast<uint8_t>(value) & 127];
        for (int i = 0; i < 4; ++i) {
            effect.keep[i] = static_cast<int8_t>(effect.keep[i] & rule.keep[i]);
            effect.set[i] = static_cast<int8_t>((effect.set[i] & rule.keep[i]) | rule.set[i]);
        }
    }
    return effect;
}

void ansistate::restore_position(uint8_t) { screen_._settextposition(sy, sx); }

// After a sequence: apply the pending moves and keep the position on the
// 80x25 screen.
void ansistate::fixup() {
    _rccoord at = screen_._gettextposition();
    int col = at.col + x;
    int row = at.row + y;
    col = std::max(col, 1);
    row = std::max(row, 1);
    col = std::min(col, screen_cols);
    row = std::min(row, screen_rows);
    screen_._settextposition(static_cast<int16_t>(row), static_cast<int16_t>(col));
}

}  // namespace qrb
