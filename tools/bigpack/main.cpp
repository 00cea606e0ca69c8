// bigpack: the archive packer's command line.
#include "tools/bigpack/bigpack.h"

int main(int argc, char** argv) { return bigpack::Run(argc, argv); }
