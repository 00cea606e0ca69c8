// The table of breakable props, read once from "data/datafile/breakable.csv" when the first item
// placement is made.
#pragma once

#include <cstdint>

// Reads the file and hands it cell by cell to the environment manager's table; later calls do
// nothing. False when the file could not be read (the table stays empty and is not read again).
bool LoadBreakableTable();
// The file's text: its first line is the header and gives no names; on every other line each
// comma-separated field (blanks before it skipped, a quoted one to its closing quote, "//" starting a
// comment to the line end) with text adds its name by its position, cut to 255 characters.
void ReadBreakableNames(const char* text);
// Forgets that the table was read and empties it.
void ResetBreakableTable();

// The table the environment manager reads: 50 columns of up to 10 name hashes. The name at position
// i of a line goes to column i for positions 0 to 9 and to column i - 40 for 50 to 89; others are
// not kept, and a column keeps its first 10 names.
constexpr int32_t BREAKABLE_COLUMNS = 50;
constexpr int32_t BREAKABLE_COLUMN_NAMES = 10;
// The column of a position in a line, or -1.
int32_t GetBreakableColumn(int32_t position);
// One cell's name by its position in the line: kept as its HashName in that position's column while
// the column holds fewer than 10; an empty name, or a position without a column, is not kept.
void AddBreakableName(const char* name, int32_t column);
// The hashes a column holds and their count; null for a column outside the table.
const uint32_t* GetBreakableColumnNames(int32_t column, int32_t* count);
