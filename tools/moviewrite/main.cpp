// moviewrite sample <game folder>: the sample data's raw movies under data/movies.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/moviewrite/moviewrite.h"

namespace {

struct tSampleMovie {
    const char* mName;
    uint32_t mWidth, mHeight, mFrames;
};

// Movies of a second or less at 30 frames a second: the stand-in for movies that cannot open, one played full-screen,
// one played into a texture and the press-start screen's attract movie.
constexpr tSampleMovie SAMPLE_MOVIES[] = {
    {"placeholder.bik", 32, 18, 4},
    {"sample_intro.bik", 64, 36, 30},
    {"sample_screen.bik", 64, 32, 30},
    {"glimmercity.bik", 32, 18, 15},
};

int WriteSample(const std::string& root) {
    const std::filesystem::path folder = std::filesystem::path(root) / "data" / "movies";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const tSampleMovie& sample : SAMPLE_MOVIES) {
        movie::tRawHeader header;
        header.mWidth = sample.mWidth;
        header.mHeight = sample.mHeight;
        header.mFrameRate = 30;
        header.mFrameRateDivisor = 1;
        header.mFrameCount = sample.mFrames;
        header.mTrackCount = 1;
        const std::string path = (folder / sample.mName).string();
        if (!moviewrite::WriteRawMovie(path, header)) {
            std::fprintf(stderr, "moviewrite: %s could not be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0) return WriteSample(argv[2]);
    std::fprintf(stderr, "usage: moviewrite sample <game folder>\n");
    return 2;
}
