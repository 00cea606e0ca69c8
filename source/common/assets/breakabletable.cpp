// The breakable table's one read.
#include "source/common/assets/breakabletable.h"

#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"

namespace {

bool gBreakableTableRead = false;
constexpr size_t MAX_CELL_LENGTH = 255;

uint32_t gColumnNames[BREAKABLE_COLUMNS][BREAKABLE_COLUMN_NAMES] = {};
int32_t gColumnCounts[BREAKABLE_COLUMNS] = {};

void AddBreakableName(int32_t position, const char* cell) {
    while (*cell == ' ' || *cell == '\t') ++cell;
    if (*cell == '\0') return;
    const int32_t column = GetBreakableColumn(position);
    if (column < 0 || gColumnCounts[column] >= BREAKABLE_COLUMN_NAMES) return;
    gColumnNames[column][gColumnCounts[column]++] = HashName(cell);
}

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
    int32_t position = 0;
    for (const char* start = text; start <= end;) {
        const char* stop = start;
        while (stop < end && *stop != ',' && *stop != '\n') ++stop;
        size_t length = static_cast<size_t>(stop - start);
        if (length > 0 && start[length - 1] == '\r') --length;
        if (length > MAX_CELL_LENGTH) length = MAX_CELL_LENGTH;
        std::memcpy(cell, start, length);
        cell[length] = '\0';
        // A line end after the last cell leaves no cell of its own.
        if (!(stop == end && length == 0 && start > text && start[-1] == '\n')) {
            cEnvironmentManager::AddBreakableCell(cell);
            AddBreakableName(position, cell);
        }
        position = (stop < end && *stop == '\n') ? 0 : position + 1;
        start = stop + 1;
    }
    operator delete[](text);
    return true;
}

int32_t GetBreakableColumn(int32_t position) {
    if (position >= 0 && position <= 9) return position;
    if (position >= 50 && position <= 89) return position - 40;
    return -1;
}

const uint32_t* GetBreakableColumnNames(int32_t column, int32_t* count) {
    if (column < 0 || column >= BREAKABLE_COLUMNS) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    if (count != nullptr) *count = gColumnCounts[column];
    return gColumnNames[column];
}

void ResetBreakableTable() {
    gBreakableTableRead = false;
    for (int32_t& count : gColumnCounts) count = 0;
    cEnvironmentManager::ClearBreakableTable();
}
