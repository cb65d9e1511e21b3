// The state of one display of an art file: the byte loop's phase, the
// parameter buffer `met` and what the control sequences set.
#pragma once

#include <cstdint>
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

    const uint8_t* after_escape(const uint8_t* p, const uint8_t* end);
    const uint8_t* sequence(const uint8_t* p, const uint8_t* end);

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
    static void apply_colour(int8_t value, int8_t (&parts)[4]);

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
};

// 0 to 9 for the characters "0" to "9", and 10 for any other byte.
int16_t getnum(uint8_t c);

}  // namespace qrb
