// The movie player over the video layer and the render object's textures and quads.
#include "library/movielib/common/binkmovieplayer.h"

#include <cmath>
#include <cstring>
#include <new>

#include "library/movielib/common/frontendmoviemanager.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

// The number of open movies of each kind. Open raises the count once a movie is ready and refuses
// a movie of one kind while the other kind's count is not 0.
int32_t gFrontendMovieCount = 0;
int32_t gBackendMovieCount = 0;
int32_t cBinkMoviePlayer::sMovieHeap = 0;
// Set by Create and read by Open, which loads archived movies into this heap.
int32_t cBinkMoviePlayer::sOpenHeap = 0;

namespace {

constexpr int32_t NUM_TARGETS = 64;
constexpr int32_t NUM_STAGES = 3;
// The texture each render target shows on each of its three stages. The table starts as zeros,
// while -1 is the value for no texture, so it has to be filled before its first use.
int32_t gTargetStages[NUM_TARGETS][NUM_STAGES] = {};
bool gTargetStagesSet = false;

void ClearTargetStages() {
    // Filling runs once. Both accessors call this function first, and without the flag each call
    // would wipe what was stored before.
    if (gTargetStagesSet) return;
    for (auto& target : gTargetStages)
        for (int32_t& texture : target) texture = -1;
    gTargetStagesSet = true;
}

constexpr float WIDE_ASPECT = 16.0f / 9.0f;
// The layer's number for a volume of 1, so 0.5 becomes 16384.
constexpr float FULL_VOLUME = 32768.0f;
// The quad's two draw modes as the draw-state words the device takes: over what the screen shows, no
// depth test nor write; opaque, or blended by the picture's alpha.
struct tQuadDrawState {
    uint32_t mA, mB;
};
constexpr tQuadDrawState OPAQUE_QUAD{OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B};
constexpr tQuadDrawState BLENDED_QUAD{
    MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA, false, 0xF, CULL_NONE),
    OVERLAY_DRAW_STATE_B};
// Any mode other than 0 blends; the value itself is not looked at further.
tQuadDrawState QuadDrawState(int32_t blendMode) { return blendMode != 0 ? BLENDED_QUAD : OPAQUE_QUAD; }
constexpr COORD4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// Whether the front-end movie queue is muted: its new players open silent then.
bool IsFrontendQueueMuted() {
    const cFrontendMovieManager* queue = cFrontendMovieManager::Instance();
    return queue != nullptr && queue->IsMuted();
}

// Can be null, so the users here test the result before they draw or release anything.
cSubmitRender* Render() { return cDrawRender::DrawInstance(); }

cDynamicRenderer* Dynamic() {
    cSubmitRender* render = Render();
    return render != nullptr ? render->GetDynamicRenderer() : nullptr;
}

MATRIX44 Identity() { return MATRIX44{}; }

// The quad draws through the "Movie" program, which reads the transparency parameters: the colour goes
// with it, as every overlay draw's does.
void DrawQuad(cDynamicRenderer& dynamic, int32_t quad, int32_t texture) {
    cSubmitRender* render = Render();
    // The result is remembered because the pop below must match a push that took place. Without
    // that test it could take an entry off the stack that this draw did not put there.
    const bool pushed = render != nullptr && PushedOnto(render->GetShaderConstantSetStack(),
                                                        [&] { render->PushTransparencyParameters(WHITE); });
    dynamic.DrawWithMatrixAndColour(quad, texture, WHITE, Identity());
    if (pushed) render->PopAndReleaseTransparency();
}

}  // namespace

int32_t GetMovieTargetStage(int32_t renderTarget, int32_t stage) {
    ClearTargetStages();
    // A target or stage outside the table reads as -1, the same answer as an empty stage. The
    // setter ignores such a pair.
    if (renderTarget < 0 || renderTarget >= NUM_TARGETS || stage < 0 || stage >= NUM_STAGES) return -1;
    return gTargetStages[renderTarget][stage];
}

void SetMovieTargetStage(int32_t renderTarget, int32_t stage, int32_t texture) {
    ClearTargetStages();
    if (renderTarget < 0 || renderTarget >= NUM_TARGETS || stage < 0 || stage >= NUM_STAGES) return;
    gTargetStages[renderTarget][stage] = texture;
}

// ---- The base player ----

cMoviePlayer::~cMoviePlayer() = default;

// Can run more than once: every handle is set to -1 as it is given up, so a second call finds
// nothing to release.
void cMoviePlayer::Release() {
    cSubmitRender* render = Render();
    for (int32_t& texture : mFrameTextures) {
        if (texture != -1 && render != nullptr) {
            // Stage 0 is emptied first, since it may still be bound to the texture about to be
            // released.
            render->SetTexture(0, -1);
            render->ReleaseTexture(&texture, 0);
        }
        texture = -1;
    }
    if (mQuad != -1)
        if (cDynamicRenderer* dynamic = Dynamic()) dynamic->ReleaseDynamicModel(mQuad);
    mQuad = -1;
}

// The values are handed to the renderer when a quad is built. A quad that already exists keeps its
// old ones until BuildQuad runs again.
void cMoviePlayer::Init(int32_t value0, int32_t value1, int32_t value2) {
    mQuadParam0 = value0;
    mQuadParam1 = value1;
    mQuadParam2 = value2;
}

bool cMoviePlayer::SetLoop(bool loop) {
    mLoop = loop;
    return false;
}

bool cMoviePlayer::Update() {
    const bool decoded = DecodeInto(mFrameTextures[mCurrentBuffer]);
    if (mDrawAfterDecode) DrawCurrent();
    // Swaps between buffers 0 and 1. This comes after the draw, because DrawCurrent reads the same
    // index and must show the buffer just decoded.
    mCurrentBuffer ^= 1;
    return decoded;
}

void cMoviePlayer::SetLoopRange(int32_t start, int32_t end) {
    // Negative frames become 0.
    mLoopStart = start < 0 ? 0 : start;
    mLoopEnd = end < 0 ? 0 : end;
}

void cMoviePlayer::DrawFirstSet() { DrawCurrent(); }
// Without a video layer there is nothing to seek or to present, and false is the answer a finished
// movie gives too.
bool cMoviePlayer::UpdateAt(float) { return false; }
bool cMoviePlayer::PresentTo(int32_t, float) { return false; }
void cMoviePlayer::DetachFrom(int32_t) {}

void cMoviePlayer::DrawCurrent() {
    cDynamicRenderer* dynamic = Dynamic();
    // Without a quad there is nothing to draw on, as before BuildQuad or after Release.
    if (dynamic == nullptr || mQuad == -1) return;
    DrawQuad(*dynamic, mQuad, mFrameTextures[mCurrentBuffer]);
}

// Draws the current picture into any rectangle through a quad made for this one call. The whole
// texture is used and mQuad stays as it is.
void cMoviePlayer::DrawRect(const tMoviePoint& rectMin, const tMoviePoint& rectMax) {
    cDynamicRenderer* dynamic = Dynamic();
    if (dynamic == nullptr) return;
    const tQuadDrawState state = QuadDrawState(mBlendMode);
    const int32_t quad = dynamic->AddDynamic2DModel(
        rectMin.x, rectMin.y, rectMax.x, rectMax.y, 0.0f, 0.0f, 1.0f, 1.0f, static_cast<uint32_t>(mQuadParam0),
        mQuadParam1, cDynamicRenderer::VERTEX_POSITION_UV, mQuadParam2, 0, state.mA, state.mB);
    if (quad == -1) return;
    DrawQuad(*dynamic, quad, mFrameTextures[mCurrentBuffer]);
    // The last release waits until the draw side has read the model.
    dynamic->ReleaseDynamicModel(quad);
}

void cMoviePlayer::BuildQuad(bool frontend) {
    mQuadMin = mRectMin;
    mQuadMax = mRectMax;
    cSubmitRender* render = Render();
    if (frontend && render != nullptr) {
        // Kept at 16:9: bars above and below on narrower screens, cropped on wider ones.
        const float r = render->GetAspectRatio() / WIDE_ASPECT;
        // The share of the height cut from each end. On a 4:3 screen r is 0.75 and s is 0.125, so
        // a full-height picture runs from 0.125 to 0.875. On a screen wider than 16:9 r is above 1
        // and s is negative, which pushes both edges outwards.
        const float s = (1.0f - r) * 0.5f;
        const float height = mRectMax.y - mRectMin.y;
        mQuadMin.y = mRectMin.y + height * s;
        mQuadMax.y = mRectMax.y - height * s;
    }
    cDynamicRenderer* dynamic = Dynamic();
    if (dynamic == nullptr) return;
    // The old quad is released before its handle is overwritten.
    if (mQuad != -1) dynamic->ReleaseDynamicModel(mQuad);
    const tQuadDrawState state = QuadDrawState(mBlendMode);
    mQuad = dynamic->AddDynamic2DModel(mQuadMin.x, mQuadMin.y, mQuadMax.x, mQuadMax.y, 0.0f, 0.0f, 1.0f, 1.0f,
                                       static_cast<uint32_t>(mQuadParam0), mQuadParam1,
                                       cDynamicRenderer::VERTEX_POSITION_UV, mQuadParam2, 0, state.mA, state.mB);
}

// ---- The player over the video layer ----

cBinkMoviePlayer* cBinkMoviePlayer::Create(int32_t heapA, int32_t heapB) {
    // A player is made for each movie, also while a level plays: a top-end block, freed with the movie.
    auto* player = new (MAP_RENDER, heapA, MEM_TEMP) cBinkMoviePlayer();
    // The heaps are recorded only for a player that was really made.
    if (player == nullptr) return nullptr;
    sMovieHeap = heapA;
    sOpenHeap = heapB;
    return player;
}

// The base destructor does nothing of its own, so the release has to happen here, where the call
// still reaches this class's version and, through it, the base's.
cBinkMoviePlayer::~cBinkMoviePlayer() {
    Release();
    sMovieHeap = 0;
    sOpenHeap = 0;
}

void cBinkMoviePlayer::Release() {
    if (mBink != nullptr) {
        if (mIsBackend) {
            --gBackendMovieCount;
        } else {
            --gFrontendMovieCount;
        }
        // The decoder's buffers are locked texture memory, so they are unlocked while the movie
        // and its textures still exist. The movie is closed next, and its textures go last.
        UnlockBuffers();
        movie::Close(mBink);
        mBink = nullptr;
        cSubmitRender* render = Render();
        for (auto& set : mBuffers.mPlanes)
            for (movie::tPlaneBuffer& plane : set) {
                if (plane.mTexture != -1 && render != nullptr) render->ReleaseTexture(&plane.mTexture, 0);
                plane.mTexture = -1;
            }
        mBuffers = movie::tFrameBuffers{};
    }
    // The frame textures name plane textures, released above.
    mFrameTextures[0] = mFrameTextures[1] = -1;
    // With both frame textures at -1 the base's loop has nothing to release, and what remains for
    // it is the quad.
    cMoviePlayer::Release();
    // Freed after the close, because a movie opened from memory may still read from this block
    // until then.
    if (mFileData != nullptr) cMemSystem::Free(mFileData);
    mFileData = nullptr;
}

// On success the movie is open, its textures exist and its volume is set. On false there is no
// movie, and Update, UpdateAt and PresentTo simply return false.
bool cBinkMoviePlayer::Open(const char* path, bool fromArchive, const tMoviePoint& rectMin, const tMoviePoint& rectMax,
                            bool loop, float volume, bool backend, int32_t drawMode) {
    mRectMin = rectMin;
    mRectMax = rectMax;
    mLoop = loop;
    mIsBackend = backend;
    mDrawMode = drawMode;
    mDrawAfterDecode = true;
    mLoopCount = 0;
    for (int32_t& texture : mPreviousTextures) texture = -1;
    mPreviousSaved = false;
    Release();
    // A front-end and a back-end movie together would hang the game: the second kind is refused.
    if (backend ? gFrontendMovieCount != 0 : gBackendMovieCount != 0) {
        dbPrintf("%s\n", backend ? BACKEND_WHILE_FRONTEND : FRONTEND_WHILE_BACKEND);
        return false;
    }
    // A front-end movie is fitted to 16:9, while a back-end movie keeps the rectangle it was
    // given.
    BuildQuad(!backend);
    // A null path skips both ways of opening and goes straight on to the placeholder.
    if (path != nullptr && fromArchive) {
        uint32_t size = 0;
        // The whole file is loaded, and the player owns the block until Release frees it after the
        // movie is closed.
        mFileData = cFileSystem::LoadFile(path, MAP_RENDER, sOpenHeap, MEM_PERM, 32, &size);
        if (mFileData != nullptr) mBink = movie::OpenFromMemory(mFileData, size, ARCHIVE_OPEN_FLAGS);
    } else if (path != nullptr) {
        mBink = movie::Open(path, PATH_OPEN_FLAGS);
    }
    // A movie that cannot be opened is replaced by the placeholder, and Open fails only if that is
    // not found either. The block of the failed movie is freed first, since the placeholder is
    // opened by its path.
    if (mBink == nullptr) {
        if (mFileData != nullptr) cMemSystem::Free(mFileData);
        mFileData = nullptr;
        char placeholder[64];
        std::strncpy(placeholder, PLACEHOLDER_PATH, sizeof(placeholder) - 1);
        // strncpy writes no terminator when the source fills the space, so the last byte is set by
        // hand. The loop below relies on it to stop.
        placeholder[sizeof(placeholder) - 1] = '\0';
        for (char* c = placeholder; *c != '\0'; ++c)
            if (*c == '/') *c = '\\';
        mBink = movie::Open(placeholder, PATH_OPEN_FLAGS);
        // The file system here names folders with '/': the placeholder is looked for under that name too.
        if (mBink == nullptr) mBink = movie::Open(PLACEHOLDER_PATH, PATH_OPEN_FLAGS);
        if (mBink == nullptr) return false;
    }
    // Routing and volume are both set per track, so they wait until a movie, real or placeholder,
    // is open.
    SetupMixBins();
    if (!MakePlaneTextures()) {
        dbPrintf("*** BINK MOVIE has no picture plane: %s\n", path != nullptr ? path : "(none)");
        movie::Close(mBink);
        mBink = nullptr;
        Release();
        return false;
    }
    // The asked volume is kept even when the queue is muted and the tracks start at 0, so that
    // Unmute can bring it back.
    mVolume = volume;
    SetTrackVolumes(static_cast<int32_t>(volume * (IsFrontendQueueMuted() ? 0.0f : 1.0f) * FULL_VOLUME));
    // The layer is given the address of mBuffers, where LockBuffers later puts the pointers to
    // write to. The textures must exist by now.
    movie::RegisterFrameBuffers(mBink, &mBuffers);
    // The counts rise here, after the last step that can fail, so a refused or failed movie is not
    // counted.
    if (backend) {
        ++gBackendMovieCount;
    } else {
        LockBuffers();
        // The first frame is decoded at once, so a front-end movie has a picture before its first
        // Update. A back-end movie gets its first one from UpdateAt.
        DecodeFrame();
        UnlockBuffers();
        ++gFrontendMovieCount;
    }
    return mBink != nullptr;
}

// Makes a texture for each plane the movie reports, in every buffer set. A plane that is missing
// or cannot be made stays at -1 and is passed over later. Only a missing Y plane makes the whole
// call fail.
bool cBinkMoviePlayer::MakePlaneTextures() {
    movie::GetFrameBuffers(mBink, &mBuffers);
    cSubmitRender* render = Render();
    for (int32_t set = 0; set < mBuffers.mSetCount; ++set)
        for (int32_t plane = 0; plane < movie::NUM_PLANES; ++plane) {
            movie::tPlaneBuffer& buffer = mBuffers.mPlanes[set][plane];
            // Set before the tests below, so that every way out of this turn of the loop leaves a
            // handle that reads as no texture.
            buffer.mTexture = -1;
            if (!buffer.mPresent) continue;
            // A plane of no size, or larger than the device takes, is left out.
            if (buffer.mWidth == 0 || buffer.mHeight == 0 || render == nullptr ||
                buffer.mWidth > render->GetDeviceCaps().mMaxTextureWidth ||
                buffer.mHeight > render->GetDeviceCaps().mMaxTextureHeight) {
                dbPrintf("*** BINK MOVIE plane %s of size %ux%u left out\n", PLANE_NAMES[plane], buffer.mWidth,
                         buffer.mHeight);
                buffer.mPresent = false;
                continue;
            }
            buffer.mTexture =
                render->CreateTexture(static_cast<int32_t>(buffer.mWidth), static_cast<int32_t>(buffer.mHeight), 1,
                                      PLANE_FORMAT, 0, 0, PLANE_NAMES[plane], 0);
            if (buffer.mTexture == -1) {
                dbPrintf("*** BINK MOVIE plane %s of size %ux%u could not be made\n", PLANE_NAMES[plane], buffer.mWidth,
                         buffer.mHeight);
                buffer.mPresent = false;
            }
        }
    // Without a picture in every set there is nothing to show.
    for (int32_t set = 0; set < mBuffers.mSetCount; ++set)
        if (mBuffers.mPlanes[set][movie::PLANE_Y].mTexture == -1) return false;
    // With no sets at all the loop above finds no fault, so that case is refused here.
    return mBuffers.mSetCount > 0;
}

void cBinkMoviePlayer::LockBuffers() {
    cSubmitRender* render = Render();
    // A second lock is ignored. UpdateAt relies on this, as it leaves the buffers locked and may
    // run again before PresentTo.
    if (mLocked || render == nullptr) return;
    for (int32_t set = 0; set < mBuffers.mSetCount; ++set)
        for (movie::tPlaneBuffer& buffer : mBuffers.mPlanes[set]) {
            if (buffer.mTexture == -1) continue;
            // Rows are tight on both devices.
            buffer.mLocked = static_cast<uint8_t*>(render->LockTexture(buffer.mTexture, 0, 0));
            buffer.mPitch = buffer.mWidth;
        }
    mLocked = true;
}

void cBinkMoviePlayer::UnlockBuffers() {
    cSubmitRender* render = Render();
    // Nothing to do unless a lock came first, so PresentTo and Release can call this without
    // knowing the state.
    if (!mLocked) return;
    for (int32_t set = 0; set < mBuffers.mSetCount; ++set)
        for (movie::tPlaneBuffer& buffer : mBuffers.mPlanes[set]) {
            if (buffer.mTexture == -1) continue;
            // Only a texture whose lock gave a pointer is unlocked.
            if (buffer.mLocked != nullptr && render != nullptr) render->UnlockTexture(buffer.mTexture);
            buffer.mLocked = nullptr;
        }
    mLocked = false;
}

// Writes into the locked planes, so each caller locks the buffers first.
void cBinkMoviePlayer::DecodeFrame() { movie::DoFrame(mBink); }

void cBinkMoviePlayer::Advance() {
    const uint32_t frame = movie::GetCurrentFrame(mBink);
    if (mLoop) {
        // The end is tested for equality, not for being passed. With a range of 10 to 50, frame 50
        // goes back to 10, while frame 51 simply plays on.
        if (frame == static_cast<uint32_t>(mLoopEnd)) {
            movie::GoTo(mBink, static_cast<uint32_t>(mLoopStart));
        } else {
            movie::NextFrame(mBink);
        }
    } else if (frame < movie::GetFrameCount(mBink)) {
        movie::NextFrame(mBink);
    }
}

// A looping movie goes on for ever. Otherwise the answer turns false when the last frame is
// reached: of 100 frames, 99 goes on and 100 does not.
bool cBinkMoviePlayer::GoesOn() const { return mLoop || movie::GetCurrentFrame(mBink) < movie::GetFrameCount(mBink); }

bool cBinkMoviePlayer::SetLoop(bool loop) {
    mLoop = loop;
    return false;
}

bool cBinkMoviePlayer::Update() {
    if (mBink == nullptr) return false;
    // The decoder writes into the same textures the draws read, so earlier draws must be finished
    // before the buffers are locked.
    cDrawRender::WaitForAllDrawsFinished();
    // When playback is behind, one frame is decoded and passed without being drawn, and the next
    // one below is shown in its place.
    if (movie::ShouldSkip(mBink)) {
        LockBuffers();
        DecodeFrame();
        UnlockBuffers();
        Advance();
    }
    LockBuffers();
    DecodeFrame();
    UnlockBuffers();
    // While the layer says to wait, the current frame is not over yet and the movie stays on it.
    // The buffers are already unlocked at this point, as the textures are about to be drawn.
    if (!movie::Wait(mBink)) Advance();
    DrawCurrent();
    return GoesOn();
}

uint32_t cBinkMoviePlayer::FrameAtTime(float time) {
    // A debug value above 0 holds every movie at that frame, whatever the time.
    if (gLockMovieFrameNumber > 0) return static_cast<uint32_t>(gLockMovieFrameNumber);
    const uint64_t rate = movie::GetFrameRate(mBink), divisor = movie::GetFrameRateDivisor(mBink);
    const uint64_t count = movie::GetFrameCount(mBink);
    // A file that names no rate or frames shows its first frame; a time that is no number counts as 0.
    if (rate == 0 || divisor == 0 || count == 0) return 1;
    const double seconds = std::isfinite(time) && time > 0.0f ? time : 0.0;
    // Whole frames elapsed. At 30 frames a second, 2 seconds give n = 60 and so frame 61, as
    // frames count from 1.
    const uint64_t n = static_cast<uint64_t>(seconds * static_cast<double>(rate) / static_cast<double>(divisor));
    if (n + 1 <= count) return static_cast<uint32_t>(n + 1);
    if (mLoop) {
        // Past the end of a 100-frame movie, n = 120 has looped once and shows frame 120 % 100 + 1
        // = 21. Without a loop the last frame, 100, stays.
        mLoopCount = static_cast<int32_t>(n / count);
        return static_cast<uint32_t>(n % count + 1);
    }
    return static_cast<uint32_t>(count);
}

// The buffers are left locked on return. PresentTo unlocks them, so the two are called in turn. A
// time of 0 or less does not seek: the current frame is decoded, and PresentTo moves the movie on.
bool cBinkMoviePlayer::UpdateAt(float time) {
    if (mBink == nullptr) return false;
    LockBuffers();
    if (time > 0.0f) movie::GoTo(mBink, FrameAtTime(time));
    DecodeFrame();
    return GoesOn();
}

bool cBinkMoviePlayer::PresentTo(int32_t renderTarget, float time) {
    if (mBink == nullptr) return false;
    // Ends the lock that UpdateAt left, before the textures are put on the target's stages.
    UnlockBuffers();
    // Moves on only when UpdateAt did not seek. Written as a negation so that a time that is no
    // number also lands here, just as it fails the test in UpdateAt.
    if (!(time > 0.0f) && !movie::Wait(mBink)) movie::NextFrame(mBink);
    // The set decoded last. A plane that was left out puts -1 on its stage.
    const int32_t set = mBuffers.mDecodedSet;
    const int32_t textures[3] = {mBuffers.mPlanes[set][movie::PLANE_Y].mTexture,
                                 mBuffers.mPlanes[set][movie::PLANE_CB].mTexture,
                                 mBuffers.mPlanes[set][movie::PLANE_CR].mTexture};
    // What the stages showed before the first present is what detaching gives back, even when that
    // was nothing: the player's own textures must not outlive it there.
    for (int32_t stage = 0; stage < 3; ++stage) {
        if (!mPreviousSaved) mPreviousTextures[stage] = GetMovieTargetStage(renderTarget, stage);
        SetMovieTargetStage(renderTarget, stage, textures[stage]);
    }
    mPreviousSaved = true;
    return GoesOn();
}

// Expects the target that was presented to, because the saved textures belong to that one. It has
// to come before the player is released: Release does not touch the stage table, which would go on
// naming textures that are gone.
void cBinkMoviePlayer::DetachFrom(int32_t renderTarget) {
    for (int32_t stage = 0; stage < 3; ++stage) {
        SetMovieTargetStage(renderTarget, stage, mPreviousTextures[stage]);
        mPreviousTextures[stage] = -1;
    }
    // The next present saves the stages anew.
    mPreviousSaved = false;
}

void cBinkMoviePlayer::Pause() {
    if (mBink != nullptr) movie::Pause(mBink, true);
}

void cBinkMoviePlayer::Resume() {
    if (mBink != nullptr) movie::Pause(mBink, false);
}

int32_t cBinkMoviePlayer::GetFrame() const {
    // Frames count from 1, so 0 cannot be mistaken for a real one.
    return mBink != nullptr ? static_cast<int32_t>(movie::GetCurrentFrame(mBink)) : 0;
}

// Expects an open movie and sets every track to the same volume, on the layer's scale up to 32768.
void cBinkMoviePlayer::SetTrackVolumes(int32_t volume) {
    const uint32_t tracks = movie::GetTrackCount(mBink);
    for (uint32_t track = 0; track < tracks; ++track) movie::SetVolume(mBink, track, volume);
}

// mVolume is not touched, and Unmute works the volume out from it again.
void cBinkMoviePlayer::Mute() { SetTrackVolumes(0); }

void cBinkMoviePlayer::Unmute() { SetTrackVolumes(static_cast<int32_t>(mVolume * FULL_VOLUME)); }

// One track goes to the front pair. Four tracks are spread over six outputs: front pair, centre,
// low and rear pair. Any other number keeps the layer's own routing.
void cBinkMoviePlayer::SetupMixBins() {
    const uint32_t tracks = movie::GetTrackCount(mBink);
    if (tracks == 1) {
        const uint32_t front[] = {0, 1};
        movie::SetMixBins(mBink, 0, front, 2);
    } else if (tracks == 4) {
        const uint32_t front[] = {0, 1}, centre[] = {2}, low[] = {3}, rear[] = {4, 5};
        movie::SetMixBins(mBink, 0, front, 2);
        movie::SetMixBins(mBink, 1, centre, 1);
        movie::SetMixBins(mBink, 2, low, 1);
        movie::SetMixBins(mBink, 3, rear, 2);
    }
}

int32_t cBinkMoviePlayer::GetPlaneTexture(int32_t set, int32_t plane) const {
    // Anything out of range gives -1, so the draws can ask for a set or plane the movie does not
    // have.
    if (set < 0 || set >= mBuffers.mSetCount || plane < 0 || plane >= movie::NUM_PLANES) return -1;
    return mBuffers.mPlanes[set][plane].mTexture;
}

// Shows set 0, whichever set was decoded last.
void cBinkMoviePlayer::DrawFirstSet() {
    cSubmitRender* render = Render();
    mFrameTextures[mCurrentBuffer] = GetPlaneTexture(0, movie::PLANE_Y);
    if (render != nullptr) {
        render->SetTexture(1, GetPlaneTexture(0, movie::PLANE_CB));
        render->SetTextureState(1, 0);
        render->SetTexture(2, GetPlaneTexture(0, movie::PLANE_CR));
        render->SetTextureState(2, 0);
    }
    // The base version is named outright. A plain DrawCurrent would reach this class's override,
    // which puts the last decoded set in place of the first.
    cMoviePlayer::DrawCurrent();
}

void cBinkMoviePlayer::DrawCurrent() {
    cSubmitRender* render = Render();
    const int32_t set = mBuffers.mDecodedSet;
    // Update in this class does not swap mCurrentBuffer, so the slot just holds the Y texture for
    // the base to draw. The two colour planes go to stages 1 and 2 and must be bound before that
    // draw.
    mFrameTextures[mCurrentBuffer] = GetPlaneTexture(set, movie::PLANE_Y);
    if (render != nullptr) {
        render->SetTexture(1, GetPlaneTexture(set, movie::PLANE_CB));
        render->SetTextureState(1, 0);
        render->SetTexture(2, GetPlaneTexture(set, movie::PLANE_CR));
        render->SetTextureState(2, 0);
    }
    // Named outright because an unqualified call would come back to this function without end.
    cMoviePlayer::DrawCurrent();
}
