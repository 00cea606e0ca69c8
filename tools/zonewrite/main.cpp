// zonewrite: the zone writer's command line.
#include "tools/zonewrite/zonewrite.h"

int main(int argc, char** argv) { return zonewrite::Run(argc, argv); }
