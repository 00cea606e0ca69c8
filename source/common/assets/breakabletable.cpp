// The breakable table's one read.
#include "source/common/assets/breakabletable.h"

#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"

namespace {

// Splits the text of a comma-separated table into cells, hands them to the environment manager and
// keeps hashes of the names by column. LoadBreakableTable tries the file once until
// ResetBreakableTable is called, ReadBreakableNames walks the lines, and AddBreakableName files a
// cell under the column its position maps to. These functions share the read flag, the hashes and
// their counts, and the reset clears the flag, the counts and the manager's table together.
bool gBreakableTableRead = false;
constexpr size_t MAX_CELL_LENGTH = 255;

uint32_t gColumnNames[BREAKABLE_COLUMNS][BREAKABLE_COLUMN_NAMES] = {};
int32_t gColumnCounts[BREAKABLE_COLUMNS] = {};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The number passed as column is the position in the line, which GetBreakableColumn turns into the
// list index. Repeated names are not merged, so a duplicate uses up one of the ten places.
void AddBreakableName(const char* name, int32_t column) {
    if (name == nullptr || *name == '\0') return;
    const int32_t list = GetBreakableColumn(column);
    if (list < 0 || gColumnCounts[list] >= BREAKABLE_COLUMN_NAMES) return;
    gColumnNames[list][gColumnCounts[list]++] = HashName(name);
}

namespace {

// Calls each(position, cell) for every field of the line [line, lineEnd).
template <typename F>
void ForEachBreakableField(const char* line, const char* lineEnd, bool& cutLogged, F each) {
    char cell[MAX_CELL_LENGTH + 1];
    int32_t position = 0;
    // The bound includes lineEnd, so an empty line still gives one empty cell; the step past the
    // end then stops the loop.
    for (const char* at = line; at <= lineEnd;) {
        while (at < lineEnd && IsBlank(*at)) ++at;
        const char* start = at;
        const char* stop = at;
        bool comment = false;
        // Inside quotes a comma or "//" is plain text. Whatever stands between the closing quote
        // and the next comma is dropped.
        if (at < lineEnd && *at == '"') {
            start = ++at;
            while (at < lineEnd && *at != '"') ++at;
            stop = at;
            while (at < lineEnd && *at != ',') ++at;
        } else {
            while (at < lineEnd && *at != ',' && !(at[0] == '/' && at + 1 < lineEnd && at[1] == '/')) ++at;
            comment = at < lineEnd && *at == '/';
            stop = at;
            while (stop > start && IsBlank(stop[-1])) --stop;
        }
        size_t length = static_cast<size_t>(stop - start);
        if (length > MAX_CELL_LENGTH) {
            if (!cutLogged) dbLog("breakable.csv: a field of %zu characters cut to %zu\n", length, MAX_CELL_LENGTH);
            cutLogged = true;
            length = MAX_CELL_LENGTH;
        }
        std::memcpy(cell, start, length);
        cell[length] = '\0';
        // A line end after the last field leaves no field of its own.
        const bool trailing = at >= lineEnd && start == lineEnd && position > 0 && length == 0;
        if (!trailing) each(position, cell);
        ++position;
        if (comment) break;
        at = at + 1;
    }
}

}  // namespace

void ReadBreakableNames(const char* text) {
    if (text == nullptr) return;
    const char* end = text + std::strlen(text);
    bool cutLogged = false;
    bool header = true;
    for (const char* line = text; line < end;) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
        // A blank or comment-only line is no row: it neither adds cells nor stands as the header.
        bool hasText = false;
        // The first pass only looks for text, so it starts with the cut marked as logged;
        // otherwise a long field could be logged in both passes.
        bool quiet = true;
        ForEachBreakableField(line, lineEnd, quiet, [&](int32_t, const char* cell) { hasText |= *cell != '\0'; });
        if (hasText) {
            ForEachBreakableField(line, lineEnd, cutLogged, [&](int32_t position, const char* cell) {
                cEnvironmentManager::AddBreakableCell(cell);
                // The header's cells still reach the environment manager; only their names are
                // left out.
                if (!header) AddBreakableName(cell, position);
            });
            header = false;
        }
        line = lineEnd + 1;
    }
}

bool LoadBreakableTable() {
    if (gBreakableTableRead) return true;
    // Set before the attempt, so a file that cannot be read is not tried again on later calls
    // until ResetBreakableTable clears the flag.
    gBreakableTableRead = true;
    if (!cDataFileManager::HasInstance()) return false;
    uint32_t size = 0;
    char* text = cDataFileManager::Instance()->LoadFile("data/datafile/breakable.csv", MAP_TEMP, 0, MEM_TEMP, 4, &size);
    if (text == nullptr) return false;
    ReadBreakableNames(text);
    operator delete[](text);
    return true;
}

int32_t GetBreakableColumn(int32_t position) {
    if (position >= 0 && position <= 9) return position;
    // Position 50 gives column 10 and position 89 gives column 49, directly after the first ten.
    // Positions 10 to 49 have no column.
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
