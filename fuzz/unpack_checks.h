// What every decoder of the old pack methods keeps to whatever stream it is
// fed: each step takes no more than it was given and writes no more than
// its room, asks for more only once it took all, says full only once it
// filled the room, makes progress or ends, never gives more than the
// entry's size and all of it when it says done, and ends with done or
// broken once the stream has ended; and the stream in pieces of any size,
// into room of any size, comes out as it does at once. Each check gives
// an empty string when it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "unpack/decoder.h"

namespace qrb::fuzzing {

struct unpack_run {
    std::string out;
    unpack::status state = unpack::status::more_input;
    std::string why;
    std::string problem;  // a rule of the steps that was broken
};

// Sizes of pieces and of room, drawn from a small generator of their own,
// so that a run is the same every time.
class piece_sizes {
public:
    // most 0: everything at once, into room past any entry's size (16 KiB
    // at the most here).
    piece_sizes(uint32_t seed, size_t most_in, size_t most_room) : state_(seed | 1), in_(most_in), room_(most_room) {}
    size_t in() { return in_ == 0 ? SIZE_MAX : 1 + next() % in_; }
    size_t room() { return room_ == 0 ? size_t{1} << 15 : 1 + next() % room_; }

private:
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t state_;
    size_t in_, room_;
};

// Drives a decoder of an entry of `size` bytes over the stream to its end,
// as a pack reader would, and checks every step.
inline unpack_run drive(unpack::decoder& d, uint64_t size, std::span<const uint8_t> stream, piece_sizes sizes) {
    unpack_run r;
    std::vector<uint8_t> room;
    size_t at = 0, piece = std::min(sizes.in(), stream.size());
    room.resize(sizes.room());
    // Every step takes input, gives output or ends the run; and a new
    // piece or new room comes only after a step that asked for it.
    const size_t most_steps = 2 * (stream.size() + size) + 8;
    for (size_t steps = 0;; ++steps) {
        if (steps > most_steps) {
            r.problem = "steps that go on without progress";
            return r;
        }
        bool ends = at + piece == stream.size();
        unpack::step_result step = d.step(stream.subspan(at, piece), ends, room);
        if (step.used > piece || step.made > room.size()) {
            r.problem = "a step past its input or its room";
            return r;
        }
        r.out.append(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(step.made));
        at += step.used;
        piece -= step.used;
        if (r.out.size() > size) {
            r.problem = "more bytes than the entry's size";
            return r;
        }
        switch (step.state) {
        case unpack::status::done:
            if (r.out.size() != size) r.problem = "done before the entry's size";
            r.state = step.state;
            return r;
        case unpack::status::broken:
            if (step.why == nullptr || *step.why == 0) r.problem = "broken without a word why";
            else r.why = step.why;
            r.state = step.state;
            return r;
        case unpack::status::more_input:
            if (piece != 0) {
                r.problem = "more input asked for with input left";
                return r;
            }
            if (ends) {
                r.problem = "more input asked for after the end";
                return r;
            }
            piece = std::min(sizes.in(), stream.size() - at);
            break;
        case unpack::status::output_full:
            if (step.made != room.size()) {
                r.problem = "full with room left";
                return r;
            }
            room.resize(sizes.room());
            break;
        }
    }
}

inline unpack_run drive_decoder(const unpack::setup& s, std::span<const uint8_t> stream, piece_sizes sizes) {
    std::unique_ptr<unpack::decoder> d = unpack::make_decoder(s);
    if (!d) {
        unpack_run r;
        r.problem = "no decoder for the setup";
        return r;
    }
    return drive(*d, s.size, stream, sizes);
}

// The first byte picks the method, the second the zip flags, the next
// two the entry's size (up to 16 KiB, so that a run a byte at a time stays
// quick), the next two how the pieces are cut; the rest is the stream.
inline std::string check_unpack(std::span<const uint8_t> input) {
    if (input.size() < 6) return {};
    unpack::setup s;
    s.how = static_cast<unpack::method>(input[0] % (static_cast<unsigned>(unpack::method::arj4) + 1));
    s.zip_flags = input[1];
    s.size = (input[2] | input[3] << 8) & 0x3FFF;
    uint32_t seed = input[4];
    size_t most_in = 1 + input[5] % 64;
    std::span<const uint8_t> stream = input.subspan(6);

    unpack_run whole = drive_decoder(s, stream, piece_sizes(seed, 0, 0));
    if (!whole.problem.empty()) return "at once: " + whole.problem;
    unpack_run bytes = drive_decoder(s, stream, piece_sizes(seed, 1, 1));
    if (!bytes.problem.empty()) return "a byte at a time: " + bytes.problem;
    unpack_run pieces = drive_decoder(s, stream, piece_sizes(seed, most_in, 1 + seed % 300));
    if (!pieces.problem.empty()) return "in pieces: " + pieces.problem;
    for (const unpack_run* other : {&bytes, &pieces}) {
        if (other->out != whole.out) return "pieces decode other bytes than the whole";
        if (other->state != whole.state || other->why != whole.why) return "pieces end otherwise than the whole";
    }
    return {};
}

}  // namespace qrb::fuzzing
