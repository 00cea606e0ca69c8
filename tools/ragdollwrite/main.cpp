// ragdollwrite sample <game folder>: the nine zombie ragdoll files of the sample data.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/ragdollwrite/ragdollwrite.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: ragdollwrite sample <game folder>\n");
        return 2;
    }
    std::string error;
    if (!ragdollwrite::WriteSampleRagdolls(argv[2], error)) {
        std::fprintf(stderr, "ragdollwrite: cannot write %s\n", error.c_str());
        return 1;
    }
    return 0;
}
