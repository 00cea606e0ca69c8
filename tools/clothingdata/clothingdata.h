// clothingdata: writes the clothing data files of the sample data (the outfit table and the clothing
// database) and the generated databases the measurements read.
#pragma once

#include <cstdint>
#include <string>

namespace clothingdata {

// The outfit file: a line for every named outfit of the table (the downloadable slots as "DLC not
// loaded"); the default outfits wear the parts a reset puts on.
std::string SampleOutfits();
// The database: a line for every part the sample outfits name, each covering its own part's regions;
// chests carry a foley type, feet a shoe type.
std::string SampleDatabase();
// A database of the given number of parts, named "<prefix><n>" over the seven prefixes in turn.
std::string GeneratedDatabase(int32_t parts);
// The full part names GeneratedDatabase lists, in its order.
std::string GeneratedPartName(int32_t index);

// "sample <folder>": both sample files into the folder. 0 on success.
int Run(int argc, char** argv);

}  // namespace clothingdata
