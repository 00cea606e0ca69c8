// clothingdata: the command line of the clothing data writer.
#include "tools/clothingdata/clothingdata.h"

int main(int argc, char** argv) { return clothingdata::Run(argc, argv); }
