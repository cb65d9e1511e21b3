// Binary Text (.BIN): the text screen's memory as it is, a character code
// and an attribute for each cell, row after row. SAUCE gives the width, in
// pairs of columns, in its file type; 160 columns when it says nothing.
#include "formats/formats.h"

namespace qrb {
namespace {

constexpr int default_width = 160;

class binary_text_reader final : public art_reader {
public:
    binary_text_reader(canvas& art, const reader_setup& setup) : art_reader(art, setup), cells_(art, width_of(setup)) {
        set_width(width_of(setup));
    }

    void feed(std::span<const uint8_t> bytes) override {
        const uint8_t* p = bytes.data();
        const uint8_t* end = p + bytes.size();
        if (have_code_ && p < end) {
            have_code_ = false;
            if (!put(code_, *p++)) return;
        }
        for (; end - p >= 2; p += 2)
            if (!put(p[0], p[1])) return;
        if (p < end) {
            code_ = *p;
            have_code_ = true;
        }
    }

    void finish() override {
        if (have_code_ && !ended()) fail("the file ends between a character and its attribute");
    }

private:
    static int width_of(const reader_setup& setup) {
        const sauce* s = setup.record;
        if (s != nullptr && s->data_type == static_cast<uint8_t>(sauce_datatype::binarytext) && s->width() > 0)
            return s->width();
        return default_width;
    }

    bool put(uint8_t ch, uint8_t attr) {
        if (!cells_.put(ch, attr)) {
            end();
            return false;
        }
        last_row_ = cells_.row();
        return true;
    }

    cell_run cells_;
    uint8_t code_ = 0;
    bool have_code_ = false;
};

std::unique_ptr<art_reader> make(canvas& art, const reader_setup& setup) {
    return std::make_unique<binary_text_reader>(art, setup);
}

}  // namespace

extern const art_format binary_text_format = {
    "bin", "Binary Text", static_cast<int>(sauce_datatype::binarytext), -1, nullptr, "bin", make};

}  // namespace qrb
