#include "app/entry_reading.h"

namespace qrb::app {

entry_details details_of(const art_loader& loader) {
    entry_details d;
    d.known = true;
    d.format = loader.format() != nullptr ? loader.format()->title : "";
    d.cols = loader.art().width();
    d.rows = loader.art().rows();
    d.cut = loader.art().truncated();
    if (const sauce* s = loader.doc().record) {
        d.title = s->title;
        d.author = s->author;
        d.group = s->group;
    }
    return d;
}

}  // namespace qrb::app
