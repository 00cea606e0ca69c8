// sgraphwrite: the sample state-graph writer's command line.
#include "tools/sgraphwrite/sgraphwrite.h"

int main(int argc, char** argv) { return sgraphwrite::Run(argc, argv); }
