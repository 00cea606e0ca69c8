// Writes the seed corpus of the string table fuzz target: tables of our own writer in both byte orders,
// an empty one, one with negative ids and texts that hold markers and conversions.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/fedata/fedata.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_festringtable_seeds");
    if (folder.empty()) return 2;
    const fedata::tStrings sample = {{12631, "Use %s"}, {5653, "You won $%d"}, {21, ","}, {31900, "Hard disk"}};
    const fedata::tStrings marked = {{-5, "%2/%1"}, {7, "%02d:%05.2f %s %n %%"}, {900000, "100%"}};
    bool ok = true;
    fedata::tBytes image;
    ok = ok && fedata::MakeStringTable(sample, &image) && fedata::WriteFile(folder + "/sample.qzs", image);
    ok = ok && fedata::MakeStringTable(sample, &image, true) && fedata::WriteFile(folder + "/swapped.qzs", image);
    ok = ok && fedata::MakeStringTable({}, &image) && fedata::WriteFile(folder + "/empty.qzs", image);
    ok = ok && fedata::MakeStringTable(marked, &image) && fedata::WriteFile(folder + "/marked.qzs", image);
    return ok ? 0 : 1;
}
