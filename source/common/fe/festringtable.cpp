// The front end's localised string tables.
#include "source/common/fe/festringtable.h"

// The front end's string files fill the tables once they are read; until then no id has a text.
const char* cFEStringTable::GetString(int32_t id) {
    (void)id;
    return MISSING_NAME;
}
