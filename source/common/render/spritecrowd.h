// The arena stands' spectators: four animated figures seen from eight directions and an empty seat,
// drawn every frame into two sprite sheets that the stands' geometry samples, so that thousands of seats
// show a living crowd for forty small model draws. The figures cheer, boo and sit down on cue.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/core/sceneobject.h"

class cAnimationPoseBuffer;
class cAnimationPoser;
class cModel;
class cReplayPacket;
class cSceneBase;

// Where the crowd finds its models and texture sets: by the asset manager's shared indices (models
// 98 to 114, texture sets 15 to 19). Either hook may be null; the crowd then has nothing to draw.
struct tSpriteCrowdAssets {
    void* mContext = nullptr;
    cModel* (*mModel)(void* context, int32_t index) = nullptr;
    int32_t (*mTextureSet)(void* context, int32_t index) = nullptr;
};

// One figure's replay state as written: its animations, its poser's time and frame, its animation's length.
struct tCrowdFigureReplay {
    int32_t mCurrent = 0;
    int32_t mRequested = 0;
    float mTime = 0.0f;
    float mFrame = 0.0f;
    float mLength = 0.0f;
};

class cSpriteCrowd : public cSceneObject {
public:
    static constexpr int32_t SCENE_KIND = 4;
    static constexpr int32_t FIRST_RENDER_TARGET = 5;
    static constexpr int32_t NUM_VIEWS = 1;
    static constexpr int32_t SERVED_VIEW = 14;  // the main view
    static constexpr int32_t NUM_FIGURES = 4;
    static constexpr int32_t NUM_ROWS = 4;
    static constexpr int32_t NUM_COLUMNS = 8;
    static constexpr int32_t NUM_CELLS = NUM_ROWS * NUM_COLUMNS;
    static constexpr int32_t NUM_SEAT_CELLS = NUM_COLUMNS;
    static constexpr int32_t NUM_ANIMATIONS = 11;
    static constexpr int32_t SHEET_WIDTH = 1024;
    static constexpr int32_t SHEET_HEIGHT = 512;
    static constexpr int32_t SEAT_SHEET_HEIGHT = 128;
    static constexpr int32_t DEPTH_STENCIL_FORMAT = 25;
    static constexpr int32_t SKELETON_ASSET = 103;
    static constexpr int32_t SEAT_ASSET = 102;
    static constexpr int32_t SEAT_TEXTURE_SET = 19;
    static constexpr int32_t START_ANIMATION = 2;  // asset 106
    static constexpr uint32_t REPLAY_BYTES = 80;
    static constexpr int32_t FIGURE_DRAW_FLAGS = 2;
    static constexpr int32_t FIGURE_PASS = 5;
    static constexpr const char* FIGURE_SHEET_TEXTURE_NAME = "crowdsprite";
    static constexpr const char* SEAT_SHEET_TEXTURE_NAME = "seatsprite";

    // Index 0..10 to its animation asset, and whether it loops.
    static const int32_t ANIMATION_ASSETS[NUM_ANIMATIONS];
    static const uint8_t ANIMATION_LOOPS[NUM_ANIMATIONS];
    static const int32_t FIGURE_ASSETS[NUM_FIGURES];
    static const int32_t FIGURE_TEXTURE_SETS[NUM_FIGURES];
    // The share of animation 106's length each figure starts at, so that the four never move in step.
    static const float START_OFFSETS[NUM_FIGURES];

    // ---- The rules, on their own ----
    static bool IsAnimation(int32_t index) { return index >= 0 && index < NUM_ANIMATIONS; }
    // The next animation once the current one has run through: a forced one (force 1 or more plays force
    // - 1; one outside the table changes nothing), the way into or out of a loop, the sit-down out of a
    // cheer, or the request, which then falls back to its follow-up.
    static void ChooseNextAnimation(int32_t force, int32_t& current, int32_t& requested);
    // A crowd mood on one figure: 2 cheers or settles by the draw's parity, 3 and 4 ask for the two
    // one-shots; other ids change nothing.
    static void ApplyMood(int32_t mood, int32_t current, int32_t& requested, uint32_t draw);
    // The animator whose pose the figure of sheet cell (row, column) shows.
    static int32_t CellAnimator(int32_t row, int32_t column) { return ((column & 1) * 2 + row + column / 2) % 4; }
    // The time after a step, wrapping at the length: a step longer than the length is reduced first, a
    // negative time restarts the loop, and a length of 0 (or not a number) holds the time at 0.
    static float AdvanceTime(float time, float step, float length);
    // A figure between two recorded frames: the newer indices with the time interpolated when both play
    // the same animation; else the time runs on from the older animation into the newer one, which takes
    // over once the interpolated time passes the older animation's end. Indices outside the table and
    // times that are not finite numbers leave the figure as it was.
    static void InterpolateFigure(const tCrowdFigureReplay& older, const tCrowdFigureReplay& newer, float fraction,
                                  int32_t& current, int32_t& requested, float& time);

    // Its animators come from the heap (the level's).
    cSpriteCrowd(cSceneBase* scene, const tSpriteCrowdAssets& assets, int32_t heap = 0);
    ~cSpriteCrowd() override;

    // The sheets and their depth-stencil targets on render targets first + view and first + views + view,
    // their cell viewports, the skeleton, animators, figures and seat, and the direction matrices.
    // False when the skeleton or the start animation is missing: the crowd then neither moves nor draws.
    bool Init(int32_t firstRenderTarget);
    bool IsInitialised() const { return mInitialised; }
    // The crowd switch: off, the figures stand still and the sheets are not redrawn.
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    void Update(float elapsedSeconds);
    // Redraws both sheets for the view (any view is served by crowd view 0 unless one serves it).
    void Render(int32_t view);
    void SetMood(int32_t mood);

    int32_t WriteReplay(cReplayPacket& packet, int32_t reason) override;
    void PlayReplay(cReplayPacket& older, cReplayPacket& newer, float fraction) override;
    // Reads one frame's 80 bytes from each packet; false (nothing changed) when either is short.
    bool ReadReplay(cReplayPacket& older, cReplayPacket& newer, float fraction);

    // The stand model's sheets: its texture slots named "crowdsprite" and "seatsprite" take the figure
    // and seat sheets (a loaded model's for all its plain instances). The number of meshes bound.
    int32_t BindSheets(cModel& model) const;

    // ---- What it holds ----
    int32_t GetCurrentAnimation(int32_t figure) const { return mFigures[Figure(figure)].mCurrent; }
    int32_t GetRequestedAnimation(int32_t figure) const { return mFigures[Figure(figure)].mRequested; }
    float GetFigureTime(int32_t figure) const { return mFigures[Figure(figure)].mTime; }
    void SetFigureState(int32_t figure, int32_t current, int32_t requested, float time);
    int32_t GetFirstRenderTarget() const { return mFirstRenderTarget; }
    int32_t GetFigureSheet(int32_t view = 0) const { return mViews[View(view)].mSheet; }
    int32_t GetSeatSheet(int32_t view = 0) const { return mViews[View(view)].mSeatSheet; }
    int32_t GetLastModelDraws() const { return mLastModelDraws; }
    // The seat's placement in a cell: scale 10 and the offset (0, -0.7, -0.4) scaled with it.
    static MATRIX44 SeatPlacement();
    // A cell's camera: the main view's rotation, the cell's direction, and the figure at the distance.
    static MATRIX44 CellViewMatrix(const MATRIX44& mainRotation, const MATRIX44& direction);
    static MATRIX44 CellProjection();

    // The crowd a level made, for the game audio's crowd moods; null without one.
    static cSpriteCrowd* Current() { return sCurrent; }
    // The crowd flag: raised while the sheets are drawn, so that a draw can tell a crowd cell from the
    // world.
    static bool IsDrawingSheets() { return sDrawingSheets; }

private:
    struct tView {
        int32_t mServedView = SERVED_VIEW;
        int32_t mSheet = -1;
        int32_t mSheetDepthStencil = -1;
        int32_t mSeatSheet = -1;
        int32_t mSeatDepthStencil = -1;
    };
    struct tFigure {
        int32_t mCurrent = START_ANIMATION;
        int32_t mRequested = START_ANIMATION;
        float mTime = 0.0f;
        // What the last replay read showed, kept for the next.
        float mReplayFrame = 0.0f;
        float mReplayLength = 0.0f;
        cAnimationPoser* mPoser = nullptr;
        cAnimationPoseBuffer* mPose = nullptr;
        cModel* mInstance = nullptr;
    };

    static int32_t Figure(int32_t figure) { return figure >= 0 && figure < NUM_FIGURES ? figure : 0; }
    static int32_t View(int32_t view) { return view >= 0 && view < NUM_VIEWS ? view : 0; }
    // The animation's encoded bytes from its asset model; null when it has none.
    const uint8_t* AnimationBytes(int32_t index, uint32_t* size) const;
    // The figure's poser set to the animation of its current index; its length (0 without one).
    float PlayCurrent(tFigure& figure);
    float CurrentLength(const tFigure& figure) const;
    void PoseFigure(tFigure& figure);
    void DrawCell(int32_t renderTarget, int32_t cell, const MATRIX44& view, const cModel* figure,
                  const cAnimationPoseBuffer* pose);
    void ReleaseTargets();
    // The figure sheet's 32 cells and the seat sheet's 8 in the viewport table being recorded.
    void SetCellViewports(int32_t view);

    static inline cSpriteCrowd* sCurrent = nullptr;
    static inline bool sDrawingSheets = false;

    tSpriteCrowdAssets mAssets;
    int32_t mHeap = 0;
    int32_t mFirstRenderTarget = FIRST_RENDER_TARGET;
    int32_t mNumViews = NUM_VIEWS;
    tView mViews[NUM_VIEWS];
    const cModel* mSkeleton = nullptr;
    int32_t mNumBones = 0;
    tFigure mFigures[NUM_FIGURES];
    cModel* mSeat = nullptr;
    MATRIX44 mDirections[NUM_CELLS];
    bool mInitialised = false;
    bool mEnabled = true;
    int32_t mPendingMood = -1;
    int32_t mRenderedFrames = 0;
    int32_t mLastModelDraws = 0;
    uint32_t mFirstFrame = 0;
    uint32_t mLastFrame = 0;
};
