// Packs for the tests, made with libarchive's writer (zip stored or
// deflated, encrypted, 7z, tar with each compressor, ISO 9660), and by hand
// from the format's bytes where libarchive can only read it (LHA, RAR, CAB)
// or where a pack is to be damaged or use a method no writer has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_packs {

struct pack_item {
    std::string name;
    std::string bytes;
    bool directory = false;
};

enum class kind { zip_stored, zip_deflated, zip_encrypted, seven_zip, tar, tar_gz, tar_bz2, tar_xz, tar_zstd, iso };
const char* extension(kind k);  // "zip", "7z", "tar.gz"...

// The pack's bytes.
std::string make_pack(kind k, const std::vector<pack_item>& items);

// An LHA pack (level 0 headers, -lh0- stored), a RAR 4 pack (stored) and
// a cabinet (one folder, uncompressed), byte by byte.
std::string make_lha(const std::vector<pack_item>& items);
std::string make_rar(const std::vector<pack_item>& items);
std::string make_cab(const std::vector<pack_item>& items);

// A stored zip whose entry `index` claims PKZIP's method `method` (1:
// shrink, 6: implode) in its local header and in the directory.
std::string with_zip_method(std::string zip, int index, uint16_t method);

// `depth` stored zips one inside the other, the innermost holding `item`:
// in0.zip/in1.zip/.../X.ANS.
std::string nested_zip(int depth, const pack_item& item);

}  // namespace test_packs
