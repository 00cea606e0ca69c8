// The movie player: one movie decoded through the video layer into Y, Cr, Cb and alpha plane textures,
// paced by its frame rate or by a time, looped over a frame range, drawn as a screen quad or handed to
// a render target's texture stages. Front-end (full-screen) and back-end (into textures) movies never
// play together: the second kind's Open is refused.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "platform/movie/movie.h"

// A point of the quad's rectangle in clip space.
struct tMoviePoint {
    float x = 0.0f, y = 0.0f;
};

// Open movies of each kind.
extern int32_t gFrontendMovieCount;
extern int32_t gBackendMovieCount;

// The texture a render target's stage (0 to 2) shows a movie through; -1 for none.
int32_t GetMovieTargetStage(int32_t renderTarget, int32_t stage);
void SetMovieTargetStage(int32_t renderTarget, int32_t stage, int32_t texture);

class cMoviePlayer {
public:
    cMoviePlayer() = default;
    virtual ~cMoviePlayer();
    cMoviePlayer(const cMoviePlayer&) = delete;
    cMoviePlayer& operator=(const cMoviePlayer&) = delete;

    virtual void Release();
    virtual void Init(int32_t value0, int32_t value1, int32_t value2);
    virtual bool Open(const char* path, bool fromArchive, const tMoviePoint& rectMin, const tMoviePoint& rectMax,
                      bool loop, float volume, bool backend, int32_t drawMode) = 0;
    virtual bool SetLoop(bool loop);
    virtual bool Update();
    virtual bool DecodeInto(int32_t texture) = 0;
    virtual void SetBlendMode(int32_t value) { mBlendMode = value; }
    virtual void SetLoopRange(int32_t start, int32_t end);
    virtual void DrawFirstSet();
    virtual bool UpdateAt(float time);
    virtual bool PresentTo(int32_t renderTarget, float time);
    virtual void DetachFrom(int32_t renderTarget);
    virtual void OnPlayStateChanged() = 0;
    virtual void Pause() {}
    virtual void Resume() {}
    virtual int32_t GetFrame() const { return 0; }
    virtual void Mute() {}
    virtual void Unmute() {}
    virtual void DrawCurrent();
    virtual void DrawRect(const tMoviePoint& rectMin, const tMoviePoint& rectMax);

    bool IsLooping() const { return mLoop; }
    int32_t GetLoopCount() const { return mLoopCount; }
    int32_t GetLoopStart() const { return mLoopStart; }
    int32_t GetBlendMode() const { return mBlendMode; }
    // The quad's rectangle in clip space, as built.
    tMoviePoint GetQuadMin() const { return mQuadMin; }
    tMoviePoint GetQuadMax() const { return mQuadMax; }

protected:
    // The quad over the rectangle (a front-end movie kept at 16:9 on the back buffer).
    void BuildQuad(bool frontend);

    int32_t mUnused0 = 2, mUnused1 = 2;
    bool mDrawAfterDecode = false;
    bool mLoop = false;
    int32_t mLoopCount = 0;
    int32_t mUnused2 = 0, mUnused3 = 0;
    tMoviePoint mRectMin{0.0f, 0.0f}, mRectMax{1.0f, 1.0f};
    int32_t mCurrentBuffer = 0;
    int32_t mFrameTextures[2] = {-1, -1};
    bool mDirectDraw = true;
    int32_t mQuad = -1;
    int32_t mQuadParam0 = -1, mQuadParam1 = 0, mQuadParam2 = 4;
    int32_t mBlendMode = 0;
    int32_t mLoopStart = 0, mLoopEnd = 0;
    tMoviePoint mQuadMin{0.0f, 0.0f}, mQuadMax{0.0f, 0.0f};
};

class cBinkMoviePlayer : public cMoviePlayer {
public:
    static constexpr uint32_t ARCHIVE_OPEN_FLAGS = 0x4004400;
    static constexpr uint32_t PATH_OPEN_FLAGS = 0x4400;
    static constexpr const char* PLACEHOLDER_PATH = "data/movies/placeholder.bik";
    static constexpr const char* BACKEND_WHILE_FRONTEND =
        "Queuing up a backend movie while a frontend one is playing will hang your game.";
    static constexpr const char* FRONTEND_WHILE_BACKEND =
        "Queuing up a frontend movie while a backend one is playing will hang your game.";
    static constexpr const char* PLANE_NAMES[movie::NUM_PLANES] = {"MovieY", "MovieCr", "MovieCb", "MovieAlpha"};
    static constexpr int32_t PLANE_FORMAT = 7;  // 8-bit luminance
    static constexpr int32_t NUM_TRACKS = 4;

    // A player from heap a; heap a and b (the heap movies open on) are remembered program-wide.
    static cBinkMoviePlayer* Create(int32_t heapA, int32_t heapB);
    ~cBinkMoviePlayer() override;

    void Release() override;
    bool Open(const char* path, bool fromArchive, const tMoviePoint& rectMin, const tMoviePoint& rectMax, bool loop,
              float volume, bool backend, int32_t drawMode) override;
    bool SetLoop(bool loop) override;
    bool Update() override;
    bool DecodeInto(int32_t) override { return false; }
    void DrawFirstSet() override;
    bool UpdateAt(float time) override;
    bool PresentTo(int32_t renderTarget, float time) override;
    void DetachFrom(int32_t renderTarget) override;
    void OnPlayStateChanged() override {}
    void Pause() override;
    void Resume() override;
    int32_t GetFrame() const override;
    void Mute() override;
    void Unmute() override;
    void DrawCurrent() override;

    bool IsOpen() const { return mBink != nullptr; }
    bool IsBackend() const { return mIsBackend; }
    int32_t GetDrawMode() const { return mDrawMode; }
    const movie::cMovie* GetMovie() const { return mBink; }
    // A plane's texture in a set; -1 when absent.
    int32_t GetPlaneTexture(int32_t set, int32_t plane) const;
    // The frame a time shows (time-driven playback); the loop count follows a looping movie's wraps.
    uint32_t FrameAtTime(float time);

private:
    cBinkMoviePlayer() = default;
    void SetupMixBins();
    void SetTrackVolumes(int32_t volume);
    bool MakePlaneTextures();
    void LockBuffers();
    void UnlockBuffers();
    void DecodeFrame();
    void Advance();
    bool GoesOn() const;

    movie::cMovie* mBink = nullptr;
    movie::tFrameBuffers mBuffers;
    void* mFileData = nullptr;
    int32_t mPreviousTextures[3] = {-1, -1, -1};
    bool mPreviousSaved = false;
    bool mIsBackend = false;
    int32_t mDrawMode = 0;
    float mVolume = 1.0f;
    bool mLocked = false;

    static int32_t sMovieHeap;
    static int32_t sOpenHeap;
};
