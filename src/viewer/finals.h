// The ten letters that end a control sequence. Any other byte, letters
// included, is a parameter byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qrb {

inline constexpr std::string_view final_letters = "ABCDHJfmsu";

inline constexpr std::array<bool, 256> final_letter_table = [] {
    std::array<bool, 256> table{};
    for (char letter : final_letters) table[static_cast<uint8_t>(letter)] = true;
    return table;
}();

constexpr bool is_final_letter(uint8_t byte) { return final_letter_table[byte]; }

}  // namespace qrb
