// The breakable table's one read.
#include "source/common/assets/breakabletable.h"

#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"

namespace {

bool gBreakableTableRead = false;
constexpr size_t MAX_CELL_LENGTH = 255;

}  // namespace

bool LoadBreakableTable() {
    if (gBreakableTableRead) return true;
    gBreakableTableRead = true;
    if (!cDataFileManager::HasInstance()) return false;
    uint32_t size = 0;
    char* text = cDataFileManager::Instance()->LoadFile("data/datafile/breakable.csv", MAP_TEMP, 0, MEM_TEMP, 4, &size);
    if (text == nullptr) return false;
    char cell[MAX_CELL_LENGTH + 1];
    const char* end = text + std::strlen(text);
    for (const char* start = text; start <= end;) {
        const char* stop = start;
        while (stop < end && *stop != ',' && *stop != '\n') ++stop;
        size_t length = static_cast<size_t>(stop - start);
        if (length > 0 && start[length - 1] == '\r') --length;
        if (length > MAX_CELL_LENGTH) length = MAX_CELL_LENGTH;
        std::memcpy(cell, start, length);
        cell[length] = '\0';
        // A line end after the last cell leaves no cell of its own.
        if (!(stop == end && length == 0 && start > text && start[-1] == '\n'))
            cEnvironmentManager::AddBreakableCell(cell);
        start = stop + 1;
    }
    operator delete[](text);
    return true;
}

void ResetBreakableTable() {
    gBreakableTableRead = false;
    cEnvironmentManager::ClearBreakableTable();
}
