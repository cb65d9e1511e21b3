// What an entry of a catalog shows once read: the details of the
// browser's rows, from an art_loader that has read it to its end.
#pragma once

#include "app/art_loader.h"
#include "browser/entry_row.h"

namespace qrb::app {

entry_details details_of(const art_loader& loader);

}  // namespace qrb::app
