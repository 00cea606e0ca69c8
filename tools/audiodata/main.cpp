// audiodata: the audio data writer's command line.
#include "tools/audiodata/audiodata.h"

int main(int argc, char** argv) { return audiodata::Run(argc, argv); }
