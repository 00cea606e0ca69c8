// The back-end movie manager over raw movies on the null device: queue errors and the five slots on
// their render targets, the render object's hooks playing movies to their end, holds, the pause setting,
// stops, a slot whose player did not open, pausing all, and drawing into the targets.
#include "source/common/render/backendmoviemanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/movielib/common/binkmovieplayer.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/movielib/testing/movietesting.h"
#include "library/renderlib/common/renderdebugvariables.h"

namespace {

// Queues small raw movies in a cBackendMovieManager and follows them through queued, playing,
// finished and stopped. The manager owns render targets 51 to 55, one for each slot, so the movie
// with id n shows on target 51 + n. Movies advance through the hooks that the render object runs
// in each frame, which is why the cases step whole frames and then look at states, frame numbers
// and target stages. The stage provides the device and the movie files, and it has to be up before
// the manager is made and outlive it.
class BackendMovies : public ::testing::Test {
protected:
    // The pause setting is a global and is cleared both before and after each case. If the stage
    // fails to start, the assertion leaves here with mMovies still null, which the delete in
    // TearDown accepts.
    void SetUp() override {
        gPauseBackendMovies = false;
        ASSERT_NO_FATAL_FAILURE(mStage.Begin());
        mMovies = new cBackendMovieManager(51, 55);
    }
    // The manager goes first because it still has textures, players and hooks on the render object
    // that the stage then takes down.
    void TearDown() override {
        delete mMovies;
        gPauseBackendMovies = false;
        mStage.End();
    }
    int32_t Queue(const char* name, bool loop = false, int32_t width = 64, int32_t height = 32) {
        return mMovies->QueueMovie(name, 0, 0, width, height, loop, false);
    }
    // One frame of the render object: both hooks run; the movies' clock moves on a frame of theirs.
    void Frame() {
        // The clock moves only after both hooks have run, so the next frame is the first one to
        // see the new time.
        mStage.Render()->BeginFrame(0.1f);
        mStage.Render()->EndFrame();
        mStage.Advance(100);
    }
    // Hands back the text through the return value and the movie's id through the pointer, since
    // queueing a movie yields both.
    std::string Logged(const char* name, int32_t* id) {
        testing::internal::CaptureStdout();
        *id = Queue(name);
        return testing::internal::GetCapturedStdout();
    }

    movietesting::cMovieStage mStage;
    cBackendMovieManager* mMovies = nullptr;
};

TEST_F(BackendMovies, QueueingFillsFiveSlotsOnTheirTargetsAndRefusesWhatItCannotPlay) {
    const std::string name = mStage.Movie("data/movies/screen.bik", 3);
    struct tCase {
        const char* mName;
        const char* mLog;
    };
    // The wildcard would match screen.bik in a pattern search, so its refusal shows that a name
    // must be one exact file.
    for (const tCase& c : {tCase{nullptr, "ERROR: Invalid movie file name.\n"},
                           tCase{"data/movies/missing.bik", "ERROR: Movie does not exist!\n"},
                           tCase{"data/movies/*.bik", "ERROR: Movie does not exist!\n"}}) {
        // Starts at 0, which is a valid id, so that the check below passes only if the queue call
        // really answered NO_MOVIE.
        int32_t id = 0;
        const std::string log = Logged(c.mName, &id);
        EXPECT_EQ(id, cBackendMovieManager::NO_MOVIE) << c.mLog;
        EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
    }
    EXPECT_EQ(mMovies->GetActiveCount(), 0);

    for (int32_t slot = 0; slot < 5; ++slot) {
        // Slots fill from 0 upwards and the id is the slot's number. Only slot 1 loops and each
        // width differs, so settings that leaked from one slot into another would show.
        const int32_t id = Queue(name.c_str(), slot == 1, 64 + slot, 32);
        ASSERT_EQ(id, slot);
        EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_QUEUED);
        const int32_t texture = mMovies->GetMovieTexture(id);
        ASSERT_NE(texture, -1);
        const tTexture* record = mStage.Render()->GetTexture(texture);
        ASSERT_NE(record, nullptr);
        const cBinkMoviePlayer* player = mMovies->GetPlayer(id);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->IsOpen());
        EXPECT_TRUE(player->IsBackend());
        EXPECT_EQ(player->GetDrawMode(), 5);
        EXPECT_EQ(player->IsLooping(), slot == 1);
        EXPECT_EQ(movie::GetVolume(player->GetMovie(), 0), 0);  // silent
    }
    EXPECT_EQ(gBackendMovieCount, 5);
    // All five slots are taken, so a sixth movie is refused with a message, and the movies already
    // queued keep their places.
    int32_t sixth = 0;
    const std::string log = Logged(name.c_str(), &sixth);
    EXPECT_EQ(sixth, cBackendMovieManager::NO_MOVIE);
    EXPECT_NE(log.find("ERROR: Out of room for movies!\n"), std::string::npos) << log;

    // A stopped id answers stopped and no texture, and its slot is free for the next movie.
    mMovies->StopMovie(2);
    EXPECT_EQ(mMovies->GetMovieState(2), cBackendMovieManager::STATE_STOPPED);
    EXPECT_EQ(mMovies->GetMovieTexture(2), -1);
    EXPECT_EQ(gBackendMovieCount, 4);
    // The ids lie just below the range, just past the last slot and far outside it. Starting or
    // stopping them must do nothing, because callers may still hold an id they were never given a
    // slot for.
    for (int32_t id : {-1, 5, 99}) {
        EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_STOPPED) << id;
        EXPECT_EQ(mMovies->GetMovieTexture(id), -1) << id;
        mMovies->StartMovie(id);
        mMovies->StopMovie(id);
    }
    // Slot 2 is the only free one, so its id is handed out again. Ids carry no generation: an old
    // 2 now means the new movie.
    EXPECT_EQ(Queue(name.c_str()), 2);
    mMovies->StopAllMovies();
    EXPECT_EQ(mMovies->GetActiveCount(), 0);
    EXPECT_EQ(gBackendMovieCount, 0);
}

TEST_F(BackendMovies, ACallersSizeIsHeldToWhatTheDeviceMakes) {
    const std::string name = mStage.Movie("data/movies/screen.bik", 3);
    // The upper limit comes from the device's capabilities and not from a constant, so the case
    // holds on devices with other limits.
    const uint32_t limit = mStage.Render()->GetDeviceCaps().mMaxTextureWidth;
    testing::internal::CaptureStdout();
    // Width 0 and height -5 are raised to 1, and a width 100 over the limit is cut to the limit.
    // Both movies are still queued and get a texture, with the change reported in the log.
    const int32_t small = Queue(name.c_str(), false, 0, -5);
    const int32_t large = Queue(name.c_str(), false, static_cast<int32_t>(limit) + 100, 16);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("movie width 0 held to 1"), std::string::npos) << log;
    EXPECT_NE(log.find("held to " + std::to_string(limit)), std::string::npos) << log;
    ASSERT_NE(mMovies->GetMovieTexture(small), -1);
    ASSERT_NE(mMovies->GetMovieTexture(large), -1);
}

TEST_F(BackendMovies, TheRenderHooksPlayAStartedMovieToItsEndIntoItsTarget) {
    const std::string name = mStage.Movie("data/movies/screen.bik", 3);
    const int32_t id = Queue(name.c_str());
    // This second movie is queued but not started. It takes target 52 and shows that the hooks
    // leave it on its first frame while the other plays.
    const int32_t held = Queue(name.c_str());
    mMovies->StartMovie(id);
    EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_PLAYING);
    Frame();
    // The decoded set is on the target's stages.
    const cBinkMoviePlayer* player = mMovies->GetPlayer(id);
    // The player keeps two sets of decoded planes, and which one is on the stages depends on how
    // far decoding has come, so the Y plane of either is accepted.
    const int32_t y = GetMovieTargetStage(51, 0);
    EXPECT_TRUE(y == player->GetPlaneTexture(0, movie::PLANE_Y) || y == player->GetPlaneTexture(1, movie::PLANE_Y));
    EXPECT_NE(GetMovieTargetStage(51, 1), -1);
    EXPECT_EQ(GetMovieTargetStage(52, 0), -1) << "a queued movie is not presented";
    // The limit of 10 frames is ample for three movie frames and keeps the loop from running
    // forever if the movie does not finish.
    for (int32_t frame = 0; frame < 10 && mMovies->GetMovieState(id) == cBackendMovieManager::STATE_PLAYING; ++frame)
        Frame();
    EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_FINISHED);
    // Frame numbers start at 1, so a movie of three frames ends on 3 and the one not yet started
    // stands on 1.
    EXPECT_EQ(player->GetFrame(), 3);
    EXPECT_EQ(mMovies->GetMovieState(held), cBackendMovieManager::STATE_QUEUED);
    EXPECT_EQ(mMovies->GetPlayer(held)->GetFrame(), 1);

    // Started then held again, a movie stays where it was.
    mMovies->StartMovie(held);
    Frame();
    Frame();
    // Holding puts the movie back to queued but keeps its player and position. The two frames that
    // follow would move it on if the hooks still played it.
    mMovies->HoldMovie(held);
    EXPECT_EQ(mMovies->GetMovieState(held), cBackendMovieManager::STATE_QUEUED);
    const int32_t at = mMovies->GetPlayer(held)->GetFrame();
    Frame();
    Frame();
    EXPECT_EQ(mMovies->GetPlayer(held)->GetFrame(), at);

    // Stopping gives the target's stages back.
    mMovies->StopMovie(id);
    EXPECT_EQ(GetMovieTargetStage(51, 0), -1);
    // The movie's texture is taken off the render target as well as its planes off the stages, so
    // nothing goes on referring to a stopped movie's textures.
    EXPECT_EQ(mStage.Render()->GetRenderTargetValue(51, 0), -2);
}

TEST_F(BackendMovies, WithThePauseSettingOnPlayingMoviesKeepTheirFrameAndNeverFinish) {
    const std::string name = mStage.Movie("data/movies/screen.bik", 3);
    const int32_t id = Queue(name.c_str());
    mMovies->StartMovie(id);
    Frame();
    gPauseBackendMovies = true;
    const int32_t at = mMovies->GetPlayer(id)->GetFrame();
    // Six frames are more than the movie needs, as the same six frames finish it once the setting
    // is off. Staying on one frame is therefore due to the setting alone.
    for (int32_t frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_PLAYING);
    EXPECT_EQ(mMovies->GetPlayer(id)->GetFrame(), at);
    gPauseBackendMovies = false;
    for (int32_t frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_FINISHED);
}

TEST_F(BackendMovies, PausingAllReachesOnlyStartedMovies) {
    const std::string name = mStage.Movie("data/movies/screen.bik", 3);
    const int32_t playing = Queue(name.c_str());
    const int32_t queued = Queue(name.c_str());
    mMovies->StartMovie(playing);
    Frame();
    // Only the started movie is paused. The queued one is started after this call and plays to its
    // end, so the pause is not remembered for movies that start later.
    mMovies->PauseAll();
    // The cast is needed because GetPlayer gives a const player, while Wait takes a movie it may
    // change.
    EXPECT_TRUE(movie::Wait(const_cast<movie::cMovie*>(mMovies->GetPlayer(playing)->GetMovie())));
    mMovies->StartMovie(queued);
    // Both movies have three frames, so six are enough for either. The paused one still says
    // playing, because a pause does not change its state.
    for (int32_t frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(mMovies->GetMovieState(playing), cBackendMovieManager::STATE_PLAYING);
    EXPECT_EQ(mMovies->GetMovieState(queued), cBackendMovieManager::STATE_FINISHED);
    mMovies->ResumeAll();
    for (int32_t frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(mMovies->GetMovieState(playing), cBackendMovieManager::STATE_FINISHED);
}

TEST_F(BackendMovies, ASlotWhosePlayerDidNotOpenIsFinishedAtOnceAndKeptUntilStopped) {
    // A file that is no movie of ours, with no placeholder; then a back-end movie while a front-end
    // one plays, which the player refuses.
    mStage.Movie("data/movies/front.bik", 50);
    // Writing the file creates no folders, so data/movies has to exist by now.
    std::FILE* foreign = std::fopen("data/movies/game.bik", "wb");
    ASSERT_NE(foreign, nullptr);
    std::fputs("not a raw movie", foreign);
    std::fclose(foreign);
    const int32_t unreadable = Queue("data/movies/game.bik");
    // The file exists, so queueing succeeds and gives an id. That it cannot be played shows only
    // in the slot's state.
    ASSERT_NE(unreadable, cBackendMovieManager::NO_MOVIE);

    cBinkMoviePlayer* front = cBinkMoviePlayer::Create(0, 0);
    ASSERT_TRUE(front->Open("data/movies/front.bik", false, {-1.0f, -1.0f}, {1.0f, 1.0f}, false, 1.0f, false, 1));
    // The front-end player must be open during this call, as the refusal happens while queueing.
    // Deleting it right afterwards does not revive the slot, which stays finished.
    const int32_t refused = Queue("data/movies/front.bik");
    delete front;
    ASSERT_NE(refused, cBackendMovieManager::NO_MOVIE);

    for (int32_t id : {unreadable, refused}) {
        EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_FINISHED) << id;
        EXPECT_NE(mMovies->GetMovieTexture(id), -1) << id;
        // Starting, running the hooks and drawing must all pass over a slot without an open
        // player: its state stays finished and nothing is put on its target's stages.
        mMovies->StartMovie(id);
        Frame();
        mMovies->Render();
        EXPECT_EQ(mMovies->GetMovieState(id), cBackendMovieManager::STATE_FINISHED) << id;
        EXPECT_EQ(GetMovieTargetStage(51 + id, 0), -1) << id;
    }
    // This count leaves out slots whose player did not open, while GetActiveCount still includes
    // them until StopMovie is called. A caller therefore has to stop such movies too, or their
    // slots stay taken.
    EXPECT_EQ(gBackendMovieCount, 0);
    mMovies->StopMovie(unreadable);
    mMovies->StopMovie(refused);
    EXPECT_EQ(mMovies->GetActiveCount(), 0);
}

TEST_F(BackendMovies, RenderDrawsEveryStartedMovieIntoItsTargetAndTheManagerTakesItsHooksAway) {
    const std::string name = mStage.Movie("data/movies/screen.bik", 3);
    const int32_t started = Queue(name.c_str());
    const int32_t queued = Queue(name.c_str());
    mMovies->StartMovie(started);
    // The frame is opened by hand because Render has to be called between its beginning and its
    // end, which Frame() leaves no room for.
    mStage.Render()->BeginFrame(0.1f);
    // Drawing switches to each movie's target in turn. The number is kept to check that the target
    // that was current is put back afterwards.
    const int32_t target = mStage.Render()->GetCurrentRenderTargetNumber();
    mMovies->Render();
    EXPECT_EQ(mStage.Render()->GetCurrentRenderTargetNumber(), target) << "the render state is restored";
    EXPECT_EQ(mStage.Render()->GetRenderTargetValue(51 + started, 0), mMovies->GetMovieTexture(started));
    EXPECT_NE(mStage.Render()->GetRenderTargetValue(51 + queued, 0), mMovies->GetMovieTexture(queued));
    mStage.Render()->EndFrame();

    EXPECT_EQ(cSubmitRender::Instance().mMovieHookContext, mMovies);
    delete mMovies;
    // Set to null so that the delete in TearDown does not free the manager a second time.
    mMovies = nullptr;
    // The hook context is a plain pointer to the manager. If it stayed, the next frame's hooks
    // would call into freed memory.
    EXPECT_EQ(cSubmitRender::Instance().mMovieHookContext, nullptr);
    EXPECT_EQ(gBackendMovieCount, 0);
}

}  // namespace
