// The byte loop: ordinary bytes become characters on the screen, ESC "["
// starts a control sequence that runs up to its final letter.
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "viewer/ansistate.h"
#include "viewer/finals.h"

namespace qrb {
namespace {

// Bytes that do not go to the screen as they are: ESC, CR, Ctrl-Z, the
// zero byte (an empty string) and LF (the screen's new line).
constexpr std::array<bool, 256> special_bytes = [] {
    std::array<bool, 256> special{};
    for (uint8_t byte : {27, 13, 26, 0, 10}) special[byte] = true;
    return special;
}();

// Art has a control sequence every few bytes, so the byte loop looks at 16
// bytes at a time where 32 are left: a few tests on all of them find where
// a text run ends and where the sequence after it ends, instead of one
// unforeseeable loop exit for each, and without waiting for the one before
// the other. Near the end of a chunk the byte-wise loops below take over.
constexpr int block = 16;
constexpr int window = 2 * block;  // the bytes a run and a sequence may take here

// The 16 bytes from p, one bit for each: which are below 28 (the special
// bytes and a few other control bytes) and which are digits, ":" or ";"
// (the parameter bytes of nearly every sequence).
struct byte_kinds {
    uint32_t low;
    uint32_t digits;
};

byte_kinds kinds_of(const uint8_t* p) {
#if defined(__SSE2__)
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(27)), bytes);
    __m128i ten_more = _mm_set1_epi8(';' - '0');
    __m128i from_zero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    __m128i digits = _mm_cmpeq_epi8(_mm_max_epu8(from_zero, ten_more), ten_more);  // from_zero <= 11
    return {static_cast<uint32_t>(_mm_movemask_epi8(low)), static_cast<uint32_t>(_mm_movemask_epi8(digits))};
#else
    byte_kinds kinds{0, 0};
    for (int i = 0; i < block; ++i) {
        kinds.low |= uint32_t{p[i] < 28} << i;
        kinds.digits |= uint32_t{p[i] >= '0' && p[i] <= ';'} << i;
    }
    return kinds;
#endif
}

// Where the first special byte is among the 16 from p, or 32 if there is
// none. The few other bytes below 28 in art are passed over one by one.
int text_length(const uint8_t* p, uint32_t low) {
    for (; low != 0; low &= low - 1) {
        int at = std::countr_zero(low);
        if (special_bytes[p[at]]) return at;
    }
    return window;
}

// Where the first byte from `from` on among the 32 from p is that is not a
// digit, ":" or ";", or 31 if none before it is; `digits` is for the first
// 16. The second 16 are looked at only when the first do not have it.
int parameters_end(const uint8_t* p, uint32_t digits, int from) {
    uint32_t others = ~digits & (~uint32_t{0} << from);
    if ((others & 0xFFFF) == 0) others = ~(digits | kinds_of(p + block).digits << block) & (~uint32_t{0} << from);
    return std::countr_zero(others | uint32_t{1} << (window - 1));
}

}  // namespace

// The phase is only looked at where a chunk begins: within a chunk, text,
// ESC "[", the parameters and the final letter follow one another in one
// straight pass.
void ansistate::feed(std::span<const uint8_t> bytes) {
    textscreen::deferred_scrolling scrolling(screen_);  // the rows are put in order on the way out
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    if (p < end && phase_ == phase::escape) p = after_escape(p, end);
    if (p < end && phase_ == phase::sequence) p = sequence(p, end);
    while (p < end) {
        p = common_steps(p, end);
        p = screen_.outtext_until(p, end, special_bytes);
        if (p == end) break;
        uint8_t byte = *p++;
        if (byte == 27) {
            phase_ = phase::escape;
            p = after_escape(p, end);
            if (p < end && phase_ == phase::sequence) p = sequence(p, end);
        } else if (byte == 10) {
            screen_.outbyte(byte);
        }
        // Carriage returns, Ctrl-Z and zero bytes show nothing.
    }
}

// Art is mostly short text runs, each followed by ESC "[", digits and
// separators, and a final letter, with a line break now and then. This
// takes them one after another while there is room for a run and a
// sequence, and stops at anything else: another kind of sequence, or ESC
// without "[". It leaves the phase at text.
const uint8_t* ansistate::common_steps(const uint8_t* p, const uint8_t* end) {
    textscreen::run_writer writer(screen_);
    while (end - p > window) {
        const uint8_t* start = p;
        byte_kinds kinds = kinds_of(p);
        int run = text_length(p, kinds.low);
        // An empty run, before a third of the sequences in art, is worth
        // the test.
        if (run != 0 && !(run < block ? writer.write(p, run) : writer.write_block(p))) {
            // A run that reaches the end of a row or of the screen, or a
            // long one with wrapping off.
            p = screen_.outtext_until(p, end, special_bytes);
            writer.reposition();
            continue;
        }
        if (run >= block) {
            p += block;  // and on with the run
            continue;
        }
        p += run;
        if (*p != 27) {
            p = line_end(p, writer);
            continue;
        }
        if (p[1] != '[') break;
        int length = parameters_end(start, kinds.digits, run + 2) - run - 1;  // final letter included
        const uint8_t* params = p + 2;
        uint8_t letter = params[length - 1];
        if (length > block || !is_final_letter(letter)) break;
        take_parameters(params, length);
        cr = static_cast<int16_t>(length);
        p = params + length;
        common_action(letter, writer);
        // Some art saves the position many times over, with nothing in
        // between: after a bare ESC "[s", another changes nothing.
        if (letter == 's' && length == 1)
            while (end - p >= 3 && p[0] == 27 && p[1] == '[' && p[2] == 's') p += 3;
    }
    return p;
}

// At a special byte other than ESC.
inline const uint8_t* ansistate::line_end(const uint8_t* p, textscreen::run_writer& writer) {
    if (p[0] == 13 && p[1] == 10) ++p;  // the usual line end in one step
    if (*p == 10) {
        screen_.outbyte(*p);
        writer.reposition();
    }
    return p + 1;  // carriage returns, Ctrl-Z and zero bytes show nothing
}

// The two commonest actions are done here without a call, which would take
// the writer out of its registers.
inline void ansistate::common_action(uint8_t letter, textscreen::run_writer& writer) {
    x = 0;
    y = 0;
    const colour_effect* known = letter == 'm' ? known_colours() : nullptr;
    if (known) {
        screen_colours colours = apply_colours(*known);
        writer.set_colours(colours.text, colours.back);
    } else if (letter == 's') {
        save_position(letter);
    } else {
        perform(letter);
        writer.reposition();
    }
}

// Anything but "[" after ESC is dropped together with the ESC.
const uint8_t* ansistate::after_escape(const uint8_t* p, const uint8_t* end) {
    if (p == end) return p;
    if (*p++ == '[') {
        cr = 0;
        phase_ = phase::sequence;
    } else {
        phase_ = phase::text;
    }
    return p;
}

// Every byte up to one of the ten final letters is a parameter byte. Past
// position 19 each byte lands on position 19, the final letter last.
const uint8_t* ansistate::sequence(const uint8_t* p, const uint8_t* end) {
    int16_t at = cr;  // kept in a register while the bytes come
    while (p < end) {
        uint8_t byte = *p++;
        met[at] = byte;
        if (++at > 19) at = 19;
        if (is_final_letter(byte)) {
            cr = at;
            phase_ = phase::text;
            perform(byte);
            return p;
        }
    }
    cr = at;
    return p;
}

// The first n (1 to 16) bytes of a sequence, final letter included, go to
// the start of `met`, as sequence() would store them; the rest of `met`
// keeps what earlier sequences left. 16 bytes from p must be readable.
void ansistate::take_parameters(const uint8_t* p, int n) {
#if defined(__SSE2__)
    static_assert(sizeof met >= block);
    // From 16 - k on, the first k of 16 bytes set.
    static constexpr uint8_t first_bytes[2 * block] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                       255, 255, 255, 255, 255, 255, 255, 255};
    __m128i taken = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes + block - n));
    __m128i bytes = _mm_and_si128(taken, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    __m128i kept = _mm_andnot_si128(taken, _mm_loadu_si128(reinterpret_cast<const __m128i*>(met)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(met), _mm_or_si128(bytes, kept));
#else
    for (int i = 0; i < n; ++i) met[i] = p[i];
#endif
}

}  // namespace qrb
