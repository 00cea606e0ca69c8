// The front-end movie queue over one movie player at a time.
#include "library/movielib/common/frontendmoviemanager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"

// Plays queued full-screen movies in turn from a fixed ring, with one player alive at a time.
// Queue copies a request into the write slot. Update, run once a frame, moves the current slot
// from loading to playing and later clears it and steps on, while UpdatePlayer runs the movie
// between those points. Skipping, stopping and a movie's natural end only raise a stop flag, and
// Update destroys the player when it sees it. The movie memory region is entered before a player
// is made and ended after it is deleted, so the two must stay paired.
void (*cFEMovieHooks::sQueueState)(int32_t) = nullptr;
bool (*cFEMovieHooks::sMayStart)() = nullptr;
bool cFEMovieHooks::sHold = false;

// The timer runs since the last log line and is added to the total only when that line is printed,
// so the total grows in steps.
float gMovieWaitTimer = 0.0f;
float gMovieWaitTotal = 0.0f;

cFrontendMovieManager* cFrontendMovieManager::sInstance = nullptr;

namespace {

constexpr int32_t MOVIE_LAYER = 1;

// A negative index means no region was registered; Start makes the same check before entering one.
void EndMovieRegion(int32_t region) {
    if (region >= 0) cMemoryNanny::EndRegion(region, 0);
}

void ResetWait() {
    gMovieWaitTimer = 0.0f;
    gMovieWaitTotal = 0.0f;
}

}  // namespace

cFrontendMovieManager::cFrontendMovieManager(int32_t drawMode) : mDrawMode(drawMode) {
    // The region outlives the queue: a queue made again (the game is made once a process, tests
    // make it again) watches the same one.
    mRegion = cMemoryNanny::FindRegion(REGION_NAME);
    if (mRegion < 0) mRegion = cMemoryNanny::RegisterRegion(REGION_NAME, false);
}

// The region is ended only if a player exists, because between calls it is open just while there
// is one.
cFrontendMovieManager::~cFrontendMovieManager() {
    if (mPlayer != nullptr) {
        cDrawRender::WaitForAllDrawsFinished();
        delete mPlayer;
        mPlayer = nullptr;
        EndMovieRegion(mRegion);
    }
}

// Once a queue exists the draw mode passed here is ignored; a different one takes effect only
// after Destroy.
cFrontendMovieManager* cFrontendMovieManager::Create(int32_t drawMode) {
    if (sInstance != nullptr) return sInstance;
    sInstance = new (MAP_RENDER, 0, MEM_PERM) cFrontendMovieManager(drawMode);
    return sInstance;
}

void cFrontendMovieManager::Destroy() {
    delete sInstance;
    sInstance = nullptr;
}

void cFrontendMovieManager::TellQueueState(int32_t queued) const {
    if (cFEMovieHooks::sQueueState != nullptr) cFEMovieHooks::sQueueState(queued);
}

bool cFrontendMovieManager::Queue(const tMovieRequest& request) {
    // A path that does not fit the entry would name another file once cut: refused whole.
    const size_t length = request.mPath != nullptr ? std::strlen(request.mPath) : 0;
    if (length == 0 || length >= tMovieQueueEntry::PATH_LENGTH) {
        dbPrintf("*** BINK MOVIE request refused: %s path\n", length == 0 ? "no" : "too long a");
        return false;
    }
    tMovieQueueEntry& entry = mEntries[mWriteIndex];
    // Slots are written in ring order, so a write slot still in use means all five are taken.
    if (entry.mState != tMovieQueueEntry::STATE_EMPTY) {
        dbPrintf("*** BINK MOVIE queue full: %s dropped\n", request.mPath);
        return false;
    }
    entry = tMovieQueueEntry{};
    // The path is copied with its terminator, so the caller's string need not outlive the call. At
    // most 255 characters fit.
    std::memcpy(entry.mPath, request.mPath, length + 1);
    for (char* c = entry.mPath; *c != '\0'; ++c)
        if (*c == '/') *c = '\\';
    for (int32_t i = 0; i < 4; ++i) entry.mColour[i] = request.mColour[i];
    entry.mFromArchive = request.mFromArchive;
    entry.mRectMin = request.mRectMin;
    entry.mRectMax = request.mRectMax;
    entry.mVolume = request.mVolume;
    entry.mSkippable = request.mSkippable;
    entry.mLoop = request.mLoop;
    entry.mLoopStart = request.mLoopStart;
    entry.mLoopEnd = request.mLoopEnd;
    entry.mBlendMode = request.mBlendMode;
    entry.mHeapA = request.mHeapA;
    entry.mHeapB = request.mHeapB;
    entry.mState = tMovieQueueEntry::STATE_LOADING;
    mWriteIndex = (mWriteIndex + 1) % NUM_ENTRIES;
    return true;
}

void cFrontendMovieManager::Update(float frameTime) {
    // A pause freezes the whole queue: nothing starts, and a requested stop stays pending until
    // the queue is resumed.
    if (mPaused != 0) {
        gMovieWaitTimer += frameTime;
        if (gMovieWaitTimer >= 2.0f * WAIT_INTERVAL) {
            gMovieWaitTotal += gMovieWaitTimer;
            gMovieWaitTimer = 0.0f;
            dbPrintf("*** BINK MOVIE waiting to be resumed...\n");
        }
        return;
    }
    // The stop is handled before the current entry is looked up, since FinishCurrent moves the
    // index. The next queued movie can thus start in this same call.
    if (mStopRequested != 0) {
        mStopRequested = 0;
        FinishCurrent();
    }
    tMovieQueueEntry& entry = mEntries[mCurrentIndex];
    if (entry.mState != tMovieQueueEntry::STATE_LOADING) {
        if (entry.mState == tMovieQueueEntry::STATE_EMPTY) TellQueueState(0);
        ResetWait();
        return;
    }
    TellQueueState(1);
    // Without a callback the answer is yes, but the hold flag blocks the start whatever the
    // callback says.
    const bool mayStart =
        (cFEMovieHooks::sMayStart == nullptr || cFEMovieHooks::sMayStart()) && !cFEMovieHooks::sHold;
    if (!mayStart) {
        gMovieWaitTimer += frameTime;
        if (gMovieWaitTimer > WAIT_INTERVAL) {
            gMovieWaitTotal += gMovieWaitTimer;
            gMovieWaitTimer = 0.0f;
            dbPrintf("*** BINK MOVIE waiting for heap to free up: %3.2f secs have passed...\n", gMovieWaitTotal);
        }
        // With one-second frames the timer passes 5 at 6 seconds, making the total 6, and again at
        // 12, making it 12. That exceeds the limit of 10, so the movie starts even against the
        // callback or the hold flag.
        if (gMovieWaitTotal <= WAIT_LIMIT) return;
        // Waited long enough: what holds the memory goes to the log and the movie starts anyway.
        cMemSystem::DumpHeap(cMemSystem::GetResourceHeap(CURRENT_ALLOCATION_HEAP_STACK));
    }
    Start();
    ResetWait();
}

void cFrontendMovieManager::Start() {
    tMovieQueueEntry& entry = mEntries[mCurrentIndex];
    cDrawRender::WaitForAllDrawsFinished();
    // The file is looked for before the movie's region begins: what the file layer keeps of its search
    // (the folder's listing) is the program's, not the movie's, and outlives it.
    GetFileSizeFromDisk(entry.mPath);
    if (mRegion >= 0) cMemoryNanny::EnterRegion(mRegion, 0);
    mPlayer = cBinkMoviePlayer::Create(entry.mHeapA, entry.mHeapB);
    bool opened = false;
    if (mPlayer != nullptr) {
        mPlayer->SetBlendMode(entry.mBlendMode);
        mPlayer->SetLoopRange(entry.mLoopStart, entry.mLoopEnd);
        const cSubmitRender* render = cDrawRender::DrawInstance();
        mPlayer->Init(render != nullptr ? static_cast<int32_t>(render->mMovieQuadShader) : 0,
                      render != nullptr ? render->mMovieQuadPass : 0, MOVIE_LAYER);
        opened = mPlayer->Open(entry.mPath, entry.mFromArchive != 0, entry.mRectMin, entry.mRectMax, entry.mLoop != 0,
                               entry.mVolume, false, mDrawMode);
    } else {
        // No player to destroy: the region ends here.
        EndMovieRegion(mRegion);
    }
    // A failed entry is cleared and stepped over, so it is not retried. If no player was made its
    // region has already ended, and FinishCurrent ends it only along with a player.
    if (!opened) {
        dbPrintf("*** BINK MOVIE failed to start... early exit!\n");
        FinishCurrent();
        return;
    }
    entry.mState = tMovieQueueEntry::STATE_PLAYING;
}

void cFrontendMovieManager::FinishCurrent() {
    tMovieQueueEntry& entry = mEntries[mCurrentIndex];
    // A stop of an entry already cleared (a loading one StopAll took away) has nothing to finish: the
    // current index stays where the next request is written.
    if (mPlayer == nullptr && entry.mState == tMovieQueueEntry::STATE_EMPTY) return;
    if (mPlayer != nullptr) {
        // Draws already submitted may still use the movie's textures, so they must finish before
        // the player goes.
        cDrawRender::WaitForAllDrawsFinished();
        delete mPlayer;
        mPlayer = nullptr;
        EndMovieRegion(mRegion);
    }
    entry = tMovieQueueEntry{};
    // A reason of 2 or more given to Skip survives, so 3 stays 3, while 0 or 1 becomes 2.
    if (mEndReason < 2) mEndReason = 2;
    mCurrentIndex = (mCurrentIndex + 1) % NUM_ENTRIES;
    if (!IsPlaying()) TellQueueState(0);
}

// The player is not deleted here when its movie ends; the flag leaves that to the next Update, and
// no further frame is run meanwhile.
void cFrontendMovieManager::UpdatePlayer() {
    if (mEntries[mCurrentIndex].mState != tMovieQueueEntry::STATE_PLAYING || mStopRequested != 0) return;
    if (mPlayer != nullptr && !mPlayer->Update()) mStopRequested = 1;
}

// An unskippable movie ignores the call and keeps the old end reason. A loading entry can be
// skipped too, and is then cleared without a player having been made.
void cFrontendMovieManager::Skip(int32_t reason) {
    const tMovieQueueEntry& entry = mEntries[mCurrentIndex];
    if (entry.mSkippable == 0) return;
    if (entry.mState == tMovieQueueEntry::STATE_LOADING || entry.mState == tMovieQueueEntry::STATE_PLAYING)
        mStopRequested = 1;
    mEndReason = reason;
}

// Telling the present player is enough, as Update makes no new one while paused.
void cFrontendMovieManager::Pause() {
    mPaused = 1;
    if (mPlayer != nullptr) mPlayer->Pause();
}

void cFrontendMovieManager::Resume() {
    mPaused = 0;
    if (mPlayer != nullptr) mPlayer->Resume();
}

void cFrontendMovieManager::Mute() {
    mMuted = 1;
    if (mPlayer != nullptr) mPlayer->Mute();
}

void cFrontendMovieManager::Unmute() {
    mMuted = 0;
    if (mPlayer != nullptr) mPlayer->Unmute();
}

// A playing entry is kept so that Update can still destroy its player, and new requests go in the
// slot after it. With slot 4 playing, writing resumes at 0, where FinishCurrent will move the
// current index. A loading entry has no player and is cleared at once, so its own slot is written
// next.
void cFrontendMovieManager::StopAll() {
    if (IsPlaying()) mStopRequested = 1;
    mEndReason = 0;
    for (int32_t i = 0; i < NUM_ENTRIES; ++i)
        if (i != mCurrentIndex) mEntries[i] = tMovieQueueEntry{};
    tMovieQueueEntry& current = mEntries[mCurrentIndex];
    if (current.mState == tMovieQueueEntry::STATE_LOADING) current = tMovieQueueEntry{};
    mWriteIndex =
        current.mState == tMovieQueueEntry::STATE_EMPTY ? mCurrentIndex : (mCurrentIndex + 1) % NUM_ENTRIES;
}

void cFrontendMovieManager::StopAllNow(bool resume) {
    StopAll();
    cDrawRender::WaitForAllDrawsFinished();
    // The pause must be lifted before Update, which otherwise returns without acting on the stop.
    if (resume) mPaused = 0;
    Update(0.0f);
}

// A movie still waiting to start counts as playing here; HasStarted tells the two apart.
bool cFrontendMovieManager::IsPlaying() const {
    const int32_t state = mEntries[mCurrentIndex].mState;
    return state == tMovieQueueEntry::STATE_LOADING || state == tMovieQueueEntry::STATE_PLAYING;
}

bool cFrontendMovieManager::HasStarted() const {
    return mEntries[mCurrentIndex].mState == tMovieQueueEntry::STATE_PLAYING;
}

bool cFrontendMovieManager::IsSkippable() const { return mEntries[mCurrentIndex].mSkippable != 0; }

int32_t cFrontendMovieManager::GetBlendMode() const { return mEntries[mCurrentIndex].mBlendMode; }

const char* cFrontendMovieManager::GetName() const { return mEntries[mCurrentIndex].mPath; }

int32_t cFrontendMovieManager::GetFrame() const { return mPlayer != nullptr ? mPlayer->GetFrame() : -1; }

bool cFrontendMovieManager::IsKnownMovie(const char* name) {
    if (!name || !name[0] || std::strpbrk(name, "*?")) return false;
    char path[tMovieQueueEntry::PATH_LENGTH];
    // snprintf returns the length the whole path needs, so a cut path is refused rather than
    // looked up. The folder takes 12 characters, leaving 243 for the name.
    if (std::snprintf(path, sizeof(path), "%s%s", MOVIE_FOLDER, name) >= static_cast<int>(sizeof(path))) return false;
    return FileExistsOnDisk(path);
}
