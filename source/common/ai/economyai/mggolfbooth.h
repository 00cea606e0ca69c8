// The golf booth: three timed swings with a spawned club. The progress of the swing animation at the
// second press grades each shot against the golf level's timing row; a hole in one in any of the three
// pays money, prestige by level and raises the level. The booth shows its own embedded screen.
#pragma once

#include <cstdint>

#include "source/common/ai/economyai/microgamehandler.h"

class cFEScreen;

class cGolfBoothHandler final : public cMicroGameHandler {
public:
    enum eSwingState : int32_t { SWING_READY = 1, SWING_SWINGING = 2, SWING_TAKEN = 3 };
    enum eGrade : int32_t { GRADE_BAD = 0, GRADE_OK = 1, GRADE_GOOD = 2, GRADE_HOLE_IN_ONE = 3 };
    static constexpr int32_t NUM_SHOTS = 3;
    static constexpr int32_t NUM_LEVELS = 4;
    static constexpr int32_t TOP_LEVEL = 3;
    static constexpr int32_t NUM_BOUNDS = 13;
    // One row of bounds per level; level 3 grades by level 2's row and has no bands.
    static constexpr float TIMING[3][NUM_BOUNDS] = {
        {0.0f, 0.2f, 0.23f, 0.27f, 0.29f, 0.32f, 0.325f, 0.33f, 0.34f, 0.355f, 0.38f, 0.41f, 1.0f},
        {0.0f, 0.23f, 0.26f, 0.285f, 0.3f, 0.31f, 0.315f, 0.32f, 0.333f, 0.33f, 0.35f, 0.37f, 1.0f},
        {0.0f, 0.25f, 0.27f, 0.29f, 0.31f, 0.3125f, 0.315f, 0.3175f, 0.32f, 0.325f, 0.335f, 0.35f, 1.0f},
    };
    static constexpr int32_t GRADES[NUM_BOUNDS - 1] = {0, 0, 1, 1, 3, 3, 3, 3, 2, 2, 0, 0};
    static constexpr int32_t HOLE_IN_ONE_MONEY = 10000;
    static constexpr int32_t PRESTIGE_BY_LEVEL[NUM_LEVELS] = {1000, 5000, 10000, 0};
    static constexpr const char* CLUB_ITEM = "NineIron";
    static constexpr uint32_t CLUB_REQUEST_FLAGS = 32772;
    static constexpr const char* PACK = "golfbooth";
    static constexpr const char* SCREEN_LAYOUT = "mgem_golfbooth.txt";
    static constexpr int32_t SCREEN_LAYER = 21;
    // The booth's node the actor is put at when the game is over.
    static constexpr int32_t EXIT_NODE = 3;

    // The grade and the distance band of a meter value at a level; a level outside 0..3 counts as the
    // nearest of them.
    static int32_t GradeOf(int32_t level, float meter);
    static int32_t BandOf(int32_t level, float meter);

    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void Finish(cDynamicProp* prop) override;
    // The embedded screen goes with the booth prop.
    void Close() override { ReleaseScreen(); }
    void Reset() override;

    int32_t GetShot() const { return mShot; }
    float GetMeter(int32_t shot) const { return IsShot(shot) ? mMeter[shot] : 0.0f; }
    int32_t GetGrade(int32_t shot) const { return IsShot(shot) ? mGrade[shot] : 0; }
    int32_t GetBand(int32_t shot) const { return IsShot(shot) ? mBand[shot] : 0; }
    const cFEScreen* GetScreen() const { return mScreen; }
    cDynamicProp* GetClub() const { return mClub.Get(); }
    bool IsClubPending() const { return mClubPending; }

private:
    static bool IsShot(int32_t shot) { return shot >= 0 && shot < NUM_SHOTS; }
    // The player's golf level from the kept values, within 0..3.
    int32_t GetLevel() const;
    void SpawnClub(cGameActor& actor);
    void StartGame(cDynamicProp* prop, bool secondForm);
    void TakeShot(cDynamicProp* prop);
    void Score(cDynamicProp* prop);
    void SendScreen(const char* name, int32_t value) const;
    void LoadScreen(cDynamicProp* prop);
    // Waits for the draw thread before the screen goes: it may still be drawing it.
    void ReleaseScreen();

    tPropHandle mClub;
    int32_t mClubId = -1;
    cFEScreen* mScreen = nullptr;
    int32_t mSwingState = SWING_READY;
    bool mClubPending = false;
    int32_t mShot = 0;
    float mMeter[NUM_SHOTS] = {};
    int32_t mGrade[NUM_SHOTS] = {};
    int32_t mBand[NUM_SHOTS] = {};
    bool mFirstStart = false;
    bool mPromptShown = false;
    bool mPackLoaded = false;
};
