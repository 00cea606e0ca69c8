// shaderbuild: the shader builder's command line.
#include "tools/shaderbuild/shaderbuild.h"

int main(int argc, char** argv) { return shaderbuild::Run(argc, argv); }
