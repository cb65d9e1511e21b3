// The state of one display of an art file: the byte loop's phase, the
// parameter buffer `met` and what the control sequences set.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "screen/textscreen.h"

namespace qrb {

class ansistate {
public:
    explicit ansistate(textscreen& screen) : screen_(screen) {}

    // Runs the bytes of the file through the byte loop. A sequence may span
    // two calls; one cut short by the end of the file is never performed.
    void feed(std::span<const uint8_t> bytes);

    // The parameter buffer, for tests that look at what a sequence left.
    const uint8_t* parameters() const { return met; }

private:
    enum class phase : uint8_t { text, escape, sequence };

    const uint8_t* common_steps(const uint8_t* p, const uint8_t* end);
    const uint8_t* line_end(const uint8_t* p, textscreen::run_writer& writer);
    void common_action(uint8_t letter, textscreen::run_writer& writer);
    const uint8_t* after_escape(const uint8_t* p, const uint8_t* end);
    const uint8_t* sequence(const uint8_t* p, const uint8_t* end);
    void take_parameters(const uint8_t* p, int n);

    // One action per final letter, then the position fix-up of a move.
    void perform(uint8_t letter);
    void move_up(uint8_t letter);
    void move_down(uint8_t letter);
    void move_right(uint8_t letter);
    void move_left(uint8_t letter);
    void set_position(uint8_t letter);
    void clear(uint8_t letter);
    void set_colours(uint8_t letter);
    void save_position(uint8_t letter);
    void restore_position(uint8_t letter);
    void fixup();

    int8_t number_at(int p) const;
    int8_t count(uint8_t letter) const;

    // What one colour sequence does: keep these bits of forg, high, back
    // and blink, then set these; and what it leaves in num, cr and cr2.
    struct colour_effect {
        int8_t keep[4];
        int8_t set[4];
        int8_t values[4];
        int16_t count;
        int16_t at;
    };
    // What the colour sequences seen so far do, by their bytes; see
    // set_colours().
    struct colour_memo {
        uint64_t key = ~uint64_t{0};  // the sequence's bytes, zero past its end; all ones, no sequence's, when empty
        colour_effect effect{};
    };
    static constexpr int colour_memo_bits = 9;
    uint64_t colour_key() const;
    colour_memo& colour_slot(uint64_t key);
    const colour_effect* known_colours();
    colour_effect read_colours() const;
    struct screen_colours {
        int16_t text;
        long back;
    };
    screen_colours apply_colours(const colour_effect& effect);

    using action = void (ansistate::*)(uint8_t);
    struct final_letter {
        uint8_t letter;
        action act;
    };
    static const final_letter finals[10];
    static action action_for(uint8_t letter);

    textscreen& screen_;
    phase phase_ = phase::text;

    uint8_t met[20] = {};
    int16_t cr = 0;
    int16_t cr2 = 0;
    int16_t x = 0, y = 0;
    int8_t number1 = 0, number2 = 0;
    int8_t num[4] = {};
    int8_t forg = 7, high = 0, back = 0, blink = 0;
    int16_t sx = 1, sy = 1;

    colour_memo colour_memos[1 << colour_memo_bits];
};

// The colour and saved-position actions are here for the byte loop to
// inline: they are nine sequences in ten.

// The bytes of the sequence in `met`, cr of them, as a key; 0, which no
// sequence has, when it is too long for one.
inline uint64_t ansistate::colour_key() const {
    // By length: which bytes of a key are the sequence's.
    static constexpr std::array<uint64_t, sizeof met + 1> first_bytes = [] {
        std::array<uint64_t, sizeof met + 1> masks{};
        for (size_t length = 1; length <= sizeof(uint64_t); ++length) masks[length] = ~uint64_t{0} >> (64 - 8 * length);
        return masks;
    }();
    uint64_t key = 0;
    std::memcpy(&key, met, sizeof key);
    return key & first_bytes[static_cast<size_t>(cr)];  // never 0 when kept: the final letter is in it
}

inline ansistate::colour_memo& ansistate::colour_slot(uint64_t key) {
    return colour_memos[(key * 0x9E3779B97F4A7C15u) >> (64 - colour_memo_bits)];
}

inline const ansistate::colour_effect* ansistate::known_colours() {
    uint64_t key = colour_key();
    colour_memo& memo = colour_slot(key);
    return memo.key == key ? &memo.effect : nullptr;
}

// Returns the colours for the screen: bold and blink stay on until a 0;
// the screen keeps only the low three bits of the background, so blink
// never shows.
inline ansistate::screen_colours ansistate::apply_colours(const colour_effect& effect) {
    std::memcpy(num, effect.values, sizeof num);
    cr = effect.count;
    cr2 = effect.at;
    forg = static_cast<int8_t>((forg & effect.keep[0]) | effect.set[0]);
    high = static_cast<int8_t>((high & effect.keep[1]) | effect.set[1]);
    back = static_cast<int8_t>((back & effect.keep[2]) | effect.set[2]);
    blink = static_cast<int8_t>((blink & effect.keep[3]) | effect.set[3]);
    return {static_cast<int16_t>(forg + high), back + blink};
}

inline void ansistate::save_position(uint8_t) {
    _rccoord at = screen_._gettextposition();
    sy = at.row;
    sx = at.col;
}

// 0 to 9 for the characters "0" to "9", and 10 for any other byte.
int16_t getnum(uint8_t c);

}  // namespace qrb
