// Writes the index fuzz target's seeds: the sample data's rule and statement tables, a table of kind-A
// records and one of kind-B records with names.
#include <fstream>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/audiodata/audiodata.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_gaspindex_seeds");
    if (folder.empty()) return 2;
    const std::pair<const char*, std::string> seeds[] = {
        {"rules", audiodata::GaspRulesText()},
        {"stmts", audiodata::GaspStatementsText()},
        {"kinda", "*2 ^16\n= 7 #3 [ 1,2,3 = 1 [ 4,5,6 = 50 #2 [ 8,9\n= 9 #1 [ 5 = 0 = 100 #0\n"},
        {"kindb", "*1 ^8\n= 1 = 2.5 = 3 = 0.5 = 4 = 5 = 123456 = 1.25 = 50\n#2 #2 [ 10,11 # [ 12,0,13 #3 one,two,three\n"},
    };
    for (const auto& seed : seeds) {
        std::ofstream out(folder + "/" + seed.first, std::ios::binary);
        out << seed.second;
        if (!out) return 1;
    }
    return 0;
}
