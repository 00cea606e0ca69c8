// navmeshwrite sample <folder>: the sample level's navigation mesh file, "nm_main_menu.txt".
#include <cstdio>
#include <cstring>

#include "tools/navmeshwrite/navmeshwrite.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: navmeshwrite sample <folder>\n");
        return 2;
    }
    if (!navmeshwrite::WriteSampleMesh(argv[2])) {
        std::fprintf(stderr, "navmeshwrite: cannot write %s/%s\n", argv[2], navmeshwrite::SAMPLE_FILE_NAME);
        return 1;
    }
    return 0;
}
