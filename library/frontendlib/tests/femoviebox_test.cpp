// The movie box: its movie queued once at attach when the front end has its movie pair, with the whole
// screen, the pair's heaps, a quarter volume and looping; the still image shown while the movie does
// not play; the movie stopped and the image released when the box goes.
#include "library/frontendlib/common/widget/femoviebox.h"

#include <gtest/gtest.h>

#include "library/frontendlib/tests/fedrawtest.h"
#include "library/movielib/common/frontendmoviemanager.h"

namespace {

class FEMovieBoxTest : public FEDrawTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FEDrawTest::SetUp());
        mMovies = cFrontendMovieManager::Create(0);
        ASSERT_NE(mMovies, nullptr);
        tFEStartupWords words;
        mManager = cFEManager::Create(words);
        ASSERT_NE(mManager, nullptr);
    }
    void TearDown() override {
        cFrontendMovieManager::Destroy();
        FEDrawTest::TearDown();
    }
    static constexpr const char* LAYOUT =
        "cFEScreen s { cFEMovieBox m { VideoFile = \"sample_screen.bik\" ImageFile = \"pic\" } }";
    cFrontendMovieManager* mMovies = nullptr;
    cFEManager* mManager = nullptr;
};

TEST_F(FEMovieBoxTest, WithoutTheMoviePairNothingIsQueuedAndTheImageShows) {
    cFEScreen* screen = Load(LAYOUT);
    ASSERT_NE(screen, nullptr);
    auto* box = Find<cFEMovieBox>(screen, "m");
    EXPECT_FALSE(box->IsQueued());
    EXPECT_EQ(mMovies->GetState(), tMovieQueueEntry::STATE_EMPTY);
    EXPECT_EQ(box->GetImage(), TextureOf("pic"));
    EXPECT_EQ(RenderCount(screen), 1);
    delete screen;
}

TEST_F(FEMovieBoxTest, TheMovieIsQueuedOnceAtAttachAndStoppedWithTheBox) {
    mManager->SetMoviePair(3, 4);
    cFEScreen* screen = Load(LAYOUT);
    ASSERT_NE(screen, nullptr);
    auto* box = Find<cFEMovieBox>(screen, "m");
    EXPECT_TRUE(box->IsQueued());
    const tMovieQueueEntry& entry = mMovies->GetEntry(mMovies->GetCurrentIndex());
    EXPECT_STREQ(entry.mPath, "sample_screen.bik");
    EXPECT_EQ(entry.mState, tMovieQueueEntry::STATE_LOADING);
    EXPECT_EQ(entry.mHeapA, 3);
    EXPECT_EQ(entry.mHeapB, 4);
    EXPECT_FLOAT_EQ(entry.mRectMin.x, -1.0f);
    EXPECT_FLOAT_EQ(entry.mRectMax.y, 1.0f);
    EXPECT_FLOAT_EQ(entry.mVolume, 0.25f);
    EXPECT_EQ(entry.mSkippable, 0);
    EXPECT_EQ(entry.mBlendMode, 0);
    EXPECT_EQ(entry.mLoop, 1);
    // Attached again: no second request.
    const int32_t written = mMovies->GetWriteIndex();
    screen->Activate(nullptr, nullptr, nullptr);
    EXPECT_EQ(mMovies->GetWriteIndex(), written);
    // Still loading, nothing plays: the image shows.
    EXPECT_EQ(RenderCount(screen), 1);
    const int32_t image = box->GetImage();
    const int32_t references = References(image);
    delete screen;
    EXPECT_EQ(mMovies->GetState(), tMovieQueueEntry::STATE_EMPTY);
    mRender->EndFrame();
    mRender->EndFrame();
    mRender->BeginFrame(1.0f / 60.0f);
    ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(References(image), references - 1);
}

TEST_F(FEMovieBoxTest, AnotherMoviePlayingIsLeftAlone) {
    mManager->SetMoviePair(0, 0);
    tMovieRequest other;
    other.mPath = "other.bik";
    ASSERT_TRUE(mMovies->Queue(other));
    cFEScreen* screen = Load(LAYOUT);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Find<cFEMovieBox>(screen, "m")->IsQueued());
    delete screen;
    EXPECT_STREQ(mMovies->GetName(), "other.bik");
    EXPECT_EQ(mMovies->GetState(), tMovieQueueEntry::STATE_LOADING);
}

}  // namespace
