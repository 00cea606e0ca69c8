// fedata: the front end's data writer.
#include "tools/fedata/fedata.h"

int main(int argc, char** argv) { return fedata::Run(argc, argv); }
