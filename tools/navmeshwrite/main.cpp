// navmeshwrite sample <folder>: the sample levels' navigation mesh files, "nm_main_menu.txt", the
// hotel battle's "nm_south_plaza.txt" and the safe house's "nm_safehouse.txt".
#include <cstdio>
#include <cstring>

#include "tools/navmeshwrite/navmeshwrite.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: navmeshwrite sample <folder>\n");
        return 2;
    }
    if (!navmeshwrite::WriteSampleMesh(argv[2])) {
        std::fprintf(stderr, "navmeshwrite: cannot write the sample meshes into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
