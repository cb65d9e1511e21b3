// The art the benchmarks draw: the real files of the corpus directory when
// it is there, generated pictures otherwise. Loaded once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrb::bench {

struct picture {
    std::string name;  // a short name, as the menu lists it
    std::vector<uint8_t> bytes;
};

// The directory named by QRB_CORPUS in the environment, else the one next
// to the repository.
std::string corpus_dir();

// True when the pictures are real art files rather than generated ones.
bool corpus_found();

// Every *.qrb file of the corpus in name order, or a set of generated
// pictures when there is none.
const std::vector<picture>& pictures();

// The part of a picture that a named file draws: the bytes before its
// SAUCE record and before the first Ctrl-Z, where the art ends.
std::span<const uint8_t> art_of(const picture& p);

// The pictures one after another, each starting from a reset and a cleared
// screen as a viewer would show it, repeated to at least `size` bytes.
std::vector<uint8_t> repeated_pictures(size_t size);

// The same with the art of each picture only, so that no Ctrl-Z or record
// ends or interrupts the stream for either interpreter.
std::vector<uint8_t> repeated_art(size_t size);

}  // namespace qrb::bench
