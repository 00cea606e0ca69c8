// Movie tests on the null device: a temporary working folder, the display with a texture heap, and the
// movies' clock in the test's hand; raw movies written where the game looks for them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/movie/movie.h"
#include "tools/moviewrite/moviewrite.h"

namespace movietesting {

inline uint64_t gNow = 0;
inline uint64_t Clock() { return gNow; }

class cMovieStage {
public:
    cMovieStage() = default;
    cMovieStage(const cMovieStage&) = delete;
    cMovieStage& operator=(const cMovieStage&) = delete;
    ~cMovieStage() { End(); }

    // Call under ASSERT_NO_FATAL_FAILURE.
    void Begin(int32_t width = 1280, int32_t height = 720) {
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        gNow = 5000;
        movie::SetClock(Clock);
        mBegun = true;
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(width, height, &mRender));
        cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap.Index(), MEM_PERM);
        mHeapPushed = true;
    }
    void End() {
        if (!mBegun) return;
        if (mHeapPushed) cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        mHeapPushed = false;
        if (mRender != nullptr) {
            DestroyRenderObject();
            cSubmitRender::Instance().Clear();
        }
        mRender = nullptr;
        movie::SetClock(nullptr);
        std::filesystem::current_path(mSaved);
        mBegun = false;
    }
    // A raw movie of 8 x 4 pixels, frames at the rate a second, written at the path (folders made).
    std::string Movie(const std::string& path, uint32_t frames, uint32_t rate = 10) const {
        movie::tRawHeader header;
        header.mWidth = 8;
        header.mHeight = 4;
        header.mFrameRate = rate;
        header.mFrameRateDivisor = 1;
        header.mFrameCount = frames;
        header.mTrackCount = 1;
        const std::string file = mFolder.File(path);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        EXPECT_TRUE(moviewrite::WriteRawMovie(file, header)) << path;
        return path;
    }
    // The movies' clock moves on.
    void Advance(uint64_t milliseconds) const { gNow += milliseconds; }
    cDrawRender* Render() const { return mRender; }

private:
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
    testsupport::cTestHeap mHeap{1u << 20, "movie test heap"};
    cDrawRender* mRender = nullptr;
    bool mBegun = false;
    bool mHeapPushed = false;
};

}  // namespace movietesting
