// A raw movie frame of known Y, Cb and Cr drawn through the "Movie" program on the GL device and read
// back: the player's planes on stages 0 to 2 come out as the colours they code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/movielib/common/binkmovieplayer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/gltesting.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/moviewrite/moviewrite.h"

namespace {

// A 16:9 back buffer: the front-end quad fills it.
constexpr int32_t WIDTH = 64;
constexpr int32_t HEIGHT = 36;
constexpr int32_t TARGET = 0;
constexpr int32_t MOVIE_LAYER = 1;

std::vector<uint32_t> gMovieReadBack;
const auto ReadMovieFrame = &rendertesting::ReadBackFrame<gMovieReadBack, WIDTH, HEIGHT>;

class MovieProgramGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder)); }
    void TearDown() override {
        gAfterEndOfSceneHook = nullptr;
        delete mPlayer;
        mPlayer = nullptr;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "movie program GL heap"};
    std::filesystem::path mSavedFolder;
    cBinkMoviePlayer* mPlayer = nullptr;
};

// The reference colours in their studio-range codes (Y 16..235, Cb and Cr 16..240 about 128): the
// primaries, white, black and a mid grey. A Cb and Cr swapped, a full-range reading or a plane on the
// wrong stage shows as a colour well off these.
TEST_F(MovieProgramGlTest, ARawFrameIsDrawnInTheColoursItsPlanesCodeOnTheGlDevice) {
    shaderbuild::tShaderBuild build;
    graphics::cGlDevice* device = rendertesting::StartSampleGlRender(GM_SAMPLE_SHADERS_DIR, WIDTH, HEIGHT, &build);
    ASSERT_FALSE(HasFailure());
    if (device == nullptr) {
        if (rendertesting::RunningUnderCi()) FAIL() << "no OpenGL 3.3 device for the movie program";
        GTEST_SKIP() << "no OpenGL 3.3 device here; the movie program is not read back";
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.InitRenderTarget(TARGET, 1, "movie");
    render.SetViewportInfo(TARGET, 0, 4, "overlays");
    render.SetRenderTargetInfo(TARGET, 0, -1);
    render.SetRenderTargetTexture(TARGET, -1);
    render.SetRenderTargetClear(TARGET, true, true, COORD4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    const uint32_t program = render.FindShaderDefinition("Movie");
    ASSERT_NE(program, 0u);

    struct tCase {
        const char* mName;
        uint8_t mY, mCb, mCr;
        uint32_t mRgb;
    };
    const tCase cases[] = {
        {"red", 81, 90, 240, 0xFF0000u},     {"green", 145, 54, 34, 0x00FF00u},  {"blue", 41, 240, 110, 0x0000FFu},
        {"white", 235, 128, 128, 0xFFFFFFu}, {"black", 16, 128, 128, 0x000000u}, {"grey", 126, 128, 128, 0x808080u},
    };
    // Opaque (blend mode 0) and blended (the front-end queue's default, 1): the picture is opaque, so
    // both show it as it is.
    for (const tCase& c : cases)
        for (int32_t blendMode : {0, 1}) {
            SCOPED_TRACE(std::string(c.mName) + " blend mode " + std::to_string(blendMode));
            movie::tRawHeader header;
            header.mWidth = 16;
            header.mHeight = 8;
            header.mFrameRate = 30;
            header.mFrameCount = 1;
            header.mTrackCount = 1;
            const std::string path = std::string(c.mName) + ".bik";
            ASSERT_TRUE(moviewrite::WriteRawMovie(path, header, [&](uint32_t, int32_t plane) {
                return plane == movie::PLANE_Y ? c.mY : plane == movie::PLANE_CB ? c.mCb : c.mCr;
            }));
            delete mPlayer;
            mPlayer = cBinkMoviePlayer::Create(0, 0);
            ASSERT_NE(mPlayer, nullptr);
            mPlayer->Init(static_cast<int32_t>(program), 0, MOVIE_LAYER);
            mPlayer->SetBlendMode(blendMode);
            // A front-end movie decodes its first frame as it opens.
            ASSERT_TRUE(mPlayer->Open(path.c_str(), false, tMoviePoint{-1.0f, -1.0f}, tMoviePoint{1.0f, 1.0f}, false,
                                      1.0f, false, 0));
            gMovieReadBack.clear();
            gAfterEndOfSceneHook = ReadMovieFrame;
            render.BeginFrame(1.0f / 60.0f);
            ASSERT_TRUE(render.SetRenderPass(TARGET, 0, MOVIE_LAYER, 0, 0, 0, nullptr, nullptr));
            *render.GetProjectionMatrix() = MATRIX44();
            *render.GetViewMatrix() = MATRIX44();
            mPlayer->DrawCurrent();
            render.EndFrame();
            gAfterEndOfSceneHook = nullptr;
            ASSERT_EQ(gMovieReadBack.size(), static_cast<size_t>(WIDTH) * HEIGHT);
            for (const auto& [x, y] :
                 {std::pair{WIDTH / 2, HEIGHT / 2}, std::pair{3, 3}, std::pair{WIDTH - 4, HEIGHT - 4}}) {
                const uint32_t read = gMovieReadBack[static_cast<size_t>(y) * WIDTH + x];
                for (int32_t shift : {16, 8, 0}) {
                    const int32_t got = static_cast<int32_t>((read >> shift) & 0xFFu);
                    const int32_t want = static_cast<int32_t>((c.mRgb >> shift) & 0xFFu);
                    EXPECT_NEAR(got, want, 3)
                        << std::hex << read << " at " << std::dec << x << "," << y << " channel " << shift;
                }
            }
        }
    delete mPlayer;
    mPlayer = nullptr;
    EXPECT_EQ(gFrontendMovieCount, 0);
}

}  // namespace
