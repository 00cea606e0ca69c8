// The table of breakable props, read once from "data/datafile/breakable.csv" when the first item
// placement is made.
#pragma once

// Reads the file and hands it cell by cell to the environment manager's table; later calls do
// nothing. False when the file could not be read (the table stays empty and is not read again).
bool LoadBreakableTable();
// Forgets that the table was read and empties it.
void ResetBreakableTable();
