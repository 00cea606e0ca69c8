// renderdata: the render data writer's command line.
#include "tools/renderdata/renderdata.h"

int main(int argc, char** argv) { return renderdata::Run(argc, argv); }
