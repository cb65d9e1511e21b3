// The 16 colours of the PC text palette as a terminal should show them in
// 24-bit colour, written out here so that the tests do not take them from
// the program.
#pragma once

#include "screen/palette.h"

namespace e2e {

enum pc : int {
    black, blue, green, cyan, red, magenta, brown, light_grey,
    dark_grey, light_blue, light_green, light_cyan, light_red, light_magenta, yellow, white,
};

inline constexpr qrb::rgb pc_rgb[16] = {
    {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

}  // namespace e2e
