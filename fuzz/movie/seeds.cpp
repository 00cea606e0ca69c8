// Writes the seed corpus of the video layer's fuzz target with our movie writer: a small movie, one
// with an alpha plane and odd sides, and one of four tracks.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "tools/moviewrite/moviewrite.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_movie_seeds");
    if (folder.empty()) return 2;
    movie::tRawHeader small;
    small.mWidth = 4;
    small.mHeight = 2;
    small.mFrameRate = 30;
    small.mFrameCount = 2;
    small.mTrackCount = 1;
    movie::tRawHeader alpha = small;
    alpha.mWidth = 5;
    alpha.mHeight = 3;
    alpha.mFlags = movie::RAW_FLAG_ALPHA;
    movie::tRawHeader tracks = small;
    tracks.mTrackCount = 4;
    tracks.mFrameCount = 3;
    int written = 0;
    written += moviewrite::WriteRawMovie(folder + "/small.bik", small) ? 1 : 0;
    written += moviewrite::WriteRawMovie(folder + "/alpha.bik", alpha) ? 1 : 0;
    written += moviewrite::WriteRawMovie(folder + "/tracks.bik", tracks) ? 1 : 0;
    return written == 3 ? 0 : 1;
}
