// The back-end movie manager: five slots of players over render targets, driven by the render object's
// movie hooks.
#include "source/common/render/backendmoviemanager.h"

#include <cstring>
#include <new>

#include "library/movielib/common/binkmovieplayer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

// Plays movies into textures, each one through a pool slot whose number serves as the movie's id,
// its index in mMovies and its offset from the first render target. QueueMovie claims the slot and
// builds the texture and the player, and StartMovie lets the render object's hooks drive it.
// UpdateMovies and PresentMovies advance the playing movies, while Render draws every open movie
// that is not queued. PresentMovies marks a movie finished but keeps its slot, so each id that
// QueueMovie returns holds its resources until StopMovie or StopAllMovies.
cBackendMovieManager* cBackendMovieManager::sInstance = nullptr;

namespace {

constexpr int32_t RENDER_TARGET_FORMAT = 0;
constexpr int32_t MOVIE_LAYER = 1;
// The texture is released once the frames that may still draw it are through.
constexpr int32_t RELEASE_FRAMES = 1;
const tMoviePoint FULL_MIN{-1.0f, -1.0f}, FULL_MAX{1.0f, 1.0f};

// The context is the manager pointer that the constructor handed to SetMovieHooks, so the cast
// back is exact.
void UpdateHook(void* context) { static_cast<cBackendMovieManager*>(context)->UpdateMovies(); }
void PresentHook(void* context) { static_cast<cBackendMovieManager*>(context)->PresentMovies(); }

cDrawRender* RenderObject() { return cDrawRender::DrawInstance(); }

// A size from a caller, held to what the device makes.
int32_t HoldSide(int32_t side, uint32_t limit, const char* what) {
    // The test for less than 1 comes first, so a negative side never reaches the unsigned
    // comparison, where it would look huge. With a limit of 4096, -5 becomes 1, 5000 becomes 4096
    // and 512 stays.
    const int32_t held = side < 1 ? 1 : static_cast<uint32_t>(side) > limit ? static_cast<int32_t>(limit) : side;
    if (held != side) dbPrintf("cBackendMovieManager: movie %s %d held to %d\n", what, side, held);
    return held;
}

}  // namespace

cBackendMovieManager::cBackendMovieManager(int32_t firstTarget, int32_t lastTarget)
    : mPool(static_cast<int16_t>(lastTarget - firstTarget + 1)), mFirstTarget(firstTarget) {
    // Both ends of the range count: 51 to 55 gives five movies. The pool is built with the same
    // size, so each slot it hands out indexes this array.
    const int32_t count = lastTarget - firstTarget + 1;
    mMovies = new (MAP_RENDER, 0, MEM_PERM) tBackendMovie[count];
    cDrawRender::WaitForAllDrawsFinished();
    cSubmitRender::Instance().SetMovieHooks(UpdateHook, PresentHook, this);
    // The first manager made stays the instance; a later one does not replace it.
    if (sInstance == nullptr) sInstance = this;
}

cBackendMovieManager::~cBackendMovieManager() {
    // Must come before the array is deleted, since StopMovie works on its entries.
    StopAllMovies();
    cSubmitRender& render = cSubmitRender::Instance();
    // Hooks that another manager has installed since are left in place.
    if (render.mMovieHookContext == this) render.SetMovieHooks(nullptr, nullptr, nullptr);
    delete[] mMovies;
    mMovies = nullptr;
    if (sInstance == this) sInstance = nullptr;
}

bool cBackendMovieManager::IsValid(int32_t id) const {
    // The range is checked before the narrowing cast; otherwise an id of 65536 would wrap to slot
    // 0.
    return id >= 0 && id < mPool.GetCapacity() && mPool.IsInUse(static_cast<int16_t>(id));
}

bool cBackendMovieManager::IsOpen(const tBackendMovie& movie) const {
    return movie.mPlayer != nullptr && movie.mPlayer->IsOpen();
}

const cBinkMoviePlayer* cBackendMovieManager::GetPlayer(int32_t id) const {
    return IsValid(id) ? mMovies[id].mPlayer : nullptr;
}

int32_t cBackendMovieManager::QueueMovie(const char* name, int32_t heapA, int32_t heapB, int32_t width, int32_t height,
                                         bool loop, bool fromArchive) {
    if (name == nullptr) {
        dbPrintf("ERROR: Invalid movie file name.\n");
        return NO_MOVIE;
    }
    // A wildcard would let the existence search match some other file.
    if (std::strpbrk(name, "*?") != nullptr || !FileExistsOnDisk(name)) {
        dbPrintf("ERROR: Movie does not exist!\n");
        return NO_MOVIE;
    }
    // The checks up to here run before a slot is taken, so their early returns have nothing to
    // give back.
    if (mPool.GetCount() >= mPool.GetCapacity()) {
        dbPrintf("ERROR: Out of room for movies!\n");
        return NO_MOVIE;
    }
    const int16_t slot = mPool.Allocate();
    if (slot < 0) {
        dbPrintf("ERROR: Queued up too many movies.\n");
        return NO_MOVIE;
    }
    cDrawRender* render = RenderObject();
    tBackendMovie& movie = mMovies[slot];
    // Clears what the slot's previous movie left. Without a render object the texture therefore
    // stays -1, which StopMovie takes as nothing to release.
    movie = tBackendMovie{};
    movie.mRenderTarget = mFirstTarget + slot;
    if (render != nullptr) {
        const graphics::tCaps& caps = render->GetDeviceCaps();
        width = HoldSide(width, caps.mMaxTextureWidth, "width");
        height = HoldSide(height, caps.mMaxTextureHeight, "height");
        movie.mTexture = render->CreateRenderTarget(width, height, RENDER_TARGET_FORMAT, 0, 0, 0);
    }
    movie.mState = STATE_QUEUED;

    // Pushed in reverse, so heapA is on top while the player is created and opened. Both pops
    // below run even when no player was made, which keeps the stack balanced.
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, heapB, MEM_PERM);
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, heapA, MEM_PERM);
    movie.mPlayer = cBinkMoviePlayer::Create(heapA, heapB);
    if (movie.mPlayer != nullptr) {
        movie.mPlayer->Init(render != nullptr ? static_cast<int32_t>(render->mMovieQuadShader) : 0,
                            render != nullptr ? render->mMovieQuadPass : 0, MOVIE_LAYER);
        cDrawRender::WaitForAllDrawsFinished();
        char path[PATH_LENGTH];
        SafeStrCopy(path, name, sizeof(path));
        // Only the local copy is changed; the caller's name keeps its slashes.
        for (char* c = path; *c != '\0'; ++c)
            if (*c == '/') *c = '\\';
        // Back-end movies are silent.
        movie.mPlayer->Open(path, fromArchive, FULL_MIN, FULL_MAX, loop, 0.0f, true, DRAW_MODE);
    }
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    // A movie that did not open (nor the placeholder) is finished at once: the hooks never drive it, and
    // its cleared texture stays until it is stopped.
    if (!IsOpen(movie)) {
        dbPrintf("cBackendMovieManager: %s did not open\n", name);
        movie.mState = STATE_FINISHED;
        if (render != nullptr && movie.mTexture != -1) render->ClearTexture(movie.mTexture);
    }
    // A movie that failed to open still returns its id and holds its slot, so the caller has to
    // stop it like any other.
    return slot;
}

void cBackendMovieManager::StartMovie(int32_t id) {
    if (!IsValid(id)) return;
    tBackendMovie& movie = mMovies[id];
    // A movie that never opened keeps its finished state here. One that opened and ran out can be
    // set playing again.
    if (!IsOpen(movie)) return;
    movie.mState = STATE_PLAYING;
    movie.mPlayer->OnPlayStateChanged();
}

void cBackendMovieManager::HoldMovie(int32_t id) {
    if (!IsValid(id)) return;
    tBackendMovie& movie = mMovies[id];
    if (!IsOpen(movie)) return;
    // Back in the queued state, the movie is passed over by the hooks, Render, PauseAll and
    // ResumeAll, but keeps its player and texture.
    movie.mState = STATE_QUEUED;
    movie.mPlayer->OnPlayStateChanged();
}

void cBackendMovieManager::StopMovie(int32_t id) {
    if (!IsValid(id)) return;
    tBackendMovie& movie = mMovies[id];
    // Draws are finished before anything is torn down, as they may still use the player or its
    // target. The player is detached before it is deleted, and the slot is freed last, once its
    // entry holds no resources.
    cDrawRender::WaitForAllDrawsFinished();
    if (movie.mPlayer != nullptr) movie.mPlayer->DetachFrom(movie.mRenderTarget);
    movie.mState = STATE_STOPPED;
    delete movie.mPlayer;
    movie.mPlayer = nullptr;
    if (cDrawRender* render = RenderObject()) {
        // No texture: the target is not drawn at all.
        render->SetRenderTargetInfo(movie.mRenderTarget, 0, NO_RENDER_TARGET);
        if (movie.mTexture != -1) render->ReleaseTexture(&movie.mTexture, RELEASE_FRAMES);
    }
    movie.mTexture = -1;
    mPool.Free(static_cast<int16_t>(id));
}

// StopMovie frees the slot, which shrinks the in-use list, so the loop takes entry 0 afresh each
// time; a rising index would skip movies.
void cBackendMovieManager::StopAllMovies() {
    while (mPool.GetCount() > 0) StopMovie(mPool.GetInUse(0));
}

int32_t cBackendMovieManager::GetMovieTexture(int32_t id) const { return IsValid(id) ? mMovies[id].mTexture : -1; }

int32_t cBackendMovieManager::GetMovieState(int32_t id) const {
    return IsValid(id) ? mMovies[id].mState : STATE_STOPPED;
}

void cBackendMovieManager::PauseAll() {
    for (int16_t n = 0; n < mPool.GetCount(); ++n) {
        tBackendMovie& movie = mMovies[mPool.GetInUse(n)];
        // Queued movies have not been started, or are held, so there is no playback to pause.
        if (movie.mState != STATE_QUEUED && movie.mPlayer != nullptr) movie.mPlayer->Pause();
    }
}

void cBackendMovieManager::ResumeAll() {
    for (int16_t n = 0; n < mPool.GetCount(); ++n) {
        tBackendMovie& movie = mMovies[mPool.GetInUse(n)];
        if (movie.mState != STATE_QUEUED && movie.mPlayer != nullptr) movie.mPlayer->Resume();
    }
}

void cBackendMovieManager::UpdateMovies() {
    // This flag stops decoding and presenting only; Render does not test it and goes on drawing
    // the started movies.
    if (gPauseBackendMovies) return;
    for (int16_t n = 0; n < mPool.GetCount(); ++n) {
        tBackendMovie& movie = mMovies[mPool.GetInUse(n)];
        if (movie.mState == STATE_PLAYING && IsOpen(movie)) movie.mPlayer->UpdateAt(static_cast<float>(mHookValue));
    }
}

void cBackendMovieManager::PresentMovies() {
    if (gPauseBackendMovies) return;
    for (int16_t n = 0; n < mPool.GetCount(); ++n) {
        tBackendMovie& movie = mMovies[mPool.GetInUse(n)];
        if (movie.mState != STATE_PLAYING || !IsOpen(movie)) continue;
        // A false result ends the playback: from the next frame both hooks skip the movie. No slot
        // is freed here, so the in-use list stays stable during the loop.
        if (!movie.mPlayer->PresentTo(movie.mRenderTarget, static_cast<float>(mHookValue)))
            movie.mState = STATE_FINISHED;
    }
}

void cBackendMovieManager::Render() {
    cDrawRender* render = RenderObject();
    // Returning before the push keeps the render state push and pop paired.
    if (render == nullptr || mPool.GetCount() == 0) return;
    render->PushRenderState();
    for (int16_t n = 0; n < mPool.GetCount(); ++n) {
        tBackendMovie& movie = mMovies[mPool.GetInUse(n)];
        // Finished movies pass this test, so they are still drawn into their targets until they
        // are held or stopped.
        if (movie.mState == STATE_QUEUED || !IsOpen(movie)) continue;
        render->SetRenderTargetInfo(movie.mRenderTarget, 0, movie.mTexture);
        render->SetCurrentRenderTarget(movie.mRenderTarget, 0);
        movie.mPlayer->DrawFirstSet();
    }
    render->PopRenderState();
}

cBackendMovieManager* GetBackendMovieManager() { return cBackendMovieManager::Instance(); }
