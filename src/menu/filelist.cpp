#include "menu/filelist.h"

#include <cstring>

namespace qrb {
namespace {

class tablebuilder {
public:
    tablebuilder(filetable& table, dirsearch& search) : table_(table), search_(search) {}

    bool build(const char* filetype) {
        std::memset(table_.files, 0, sizeof table_.files);
        table_.amtfiles = 0;
        if (search_.findfirst(filetype, 0, &found_) != 0) return false;
        store(0);
        table_.amtfiles = 1;
        // The search comes first, so one more call is made once the table
        // is full; later names are not listed.
        while (search_.findnext(&found_) == 0 && table_.amtfiles < max_files) insert();
        return true;
    }

private:
    // A found name reaches the table through `buffer`, 13 bytes at a time.
    void store(int index) {
        size_t length = strnlen(found_.name, name_field - 1);
        std::memcpy(buffer_, found_.name, length);
        buffer_[length] = '\0';
        std::memcpy(table_.files[index], buffer_, name_field);
    }

    void insert() {
        std::memcpy(sort2_, found_.name, name_field);
        int16_t index = 0;
        std::memcpy(sort1_, table_.files[0], name_field);
        while (whichone(sort1_, sort2_) == 1 && index < table_.amtfiles) {
            ++index;
            std::memcpy(sort1_, table_.files[index], name_field);
        }
        shift_up(index);
        store(index);
        ++table_.amtfiles;
    }

    // Moves the names from `index` on one field up, lowest first, carrying
    // each displaced name along.
    void shift_up(int16_t index) {
        std::memcpy(sort2_, table_.files[index], name_field);
        for (int16_t i = index; i < table_.amtfiles; ++i) {
            std::memcpy(sort1_, table_.files[i + 1], name_field);
            std::memcpy(table_.files[i + 1], sort2_, name_field);
            std::memcpy(sort2_, sort1_, name_field);
        }
    }

    filetable& table_;
    dirsearch& search_;
    _find_t found_{};
    char buffer_[40] = {};
    char sort1_[name_field] = {};
    char sort2_[name_field] = {};
};

}  // namespace

int16_t whichone(const char* one, const char* two) {
    for (int i = 0; i < name_field; ++i) {
        auto a = static_cast<unsigned char>(one[i]);
        auto b = static_cast<unsigned char>(two[i]);
        if (a != b) return a < b ? 1 : 0;
    }
    return 1;
}

bool buildfiles(filetable& table, dirsearch& search, const char* filetype) {
    return tablebuilder(table, search).build(filetype);
}

}  // namespace qrb
