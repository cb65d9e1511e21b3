// Shows one art file on the whole screen and waits for a key.
#pragma once

#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "viewer/artfile.h"

namespace qrb {

// Reads the file named by ansifile, draws it and returns after one key.
// For an extended key only its first code is read here, so the caller's
// next read gets the second code as a plain key.
void viewansi(const char* ansifile, textscreen& screen, artfiles& files, keyboard& keys);

}  // namespace qrb
