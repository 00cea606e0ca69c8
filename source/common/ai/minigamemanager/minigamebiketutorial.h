// The bike tutorial: the lawnmower played as the story's 60-second tutorial, with the bonus round's
// droppers from the start, computer drivers on the other three bikes (steering through the scene's
// vehicle input table on the host) and points shaded so that they keep the race close. It is the only
// minigame a machine can join while it runs.
#pragma once

#include "source/common/ai/minigamemanager/minigamelawnmower.h"

class cMiniGameBikeTutorial : public cMiniGameLawnmower {
public:
    static constexpr int32_t TYPE = 5;
    static constexpr float TIME_LIMIT = 60.0f;
    static constexpr int32_t NUM_DRIVERS = 3;
    static constexpr int32_t UNIFORM_SWAP = 3;
    static constexpr float NO_STEER_ERROR = 0.03f;
    static constexpr float GENTLE_ERROR = 0.3f;
    static constexpr float GENTLE_DISTANCE = 10.0f;
    static constexpr float GENTLE_GAIN = 1.2732395f;
    static constexpr float SHARP_GAIN = 100.0f;
    static constexpr float BRAKE_ERROR = 0.9f;
    static constexpr float BRAKE = 0.5f;
    static constexpr float THROTTLE = 1.0f;
    static constexpr float REACHED = 2.0f;
    static constexpr float SWEEP_STEP = 4.0f;
    static constexpr float SWEEP_EDGE = 10.0f;
    static constexpr float ZIGZAG_EDGE = 20.0f;
    static constexpr float FIRST_ZIGZAG_STEP = 8.0f;
    static constexpr int32_t CLOSE_RACE = 1000;
    enum eRoute : int32_t { ROUTE_BACK_AND_FORTH = 0, ROUTE_ZIGZAG = 1, ROUTE_SWEEP = 2 };

    struct tDriver {
        int32_t mPlayer = 0;
        int32_t mRoute = ROUTE_BACK_AND_FORTH;
        COORD3 mTarget;
        // Its inputs of the current target are in the log.
        bool mLogged = false;
    };
    // What one driver's steering gives the input table.
    struct tSteering {
        float mSteer = 0.0f;
        float mBrake = 0.0f;
    };

    cMiniGameBikeTutorial(cScene* scene, int32_t type, int32_t category) : cMiniGameLawnmower(scene, type, category) {
        MakeDrivers();
    }

    uint32_t GetSplashScreen() const override { return HashName("GSBikeTutorial"); }
    int32_t GetTitleStringId() const override { return 10705; }
    void SetExtraTime() override { mExtraTime = 0.0f; }
    void Reset() override;
    void Setup() override;
    void Stop() override;
    // The end of the game (its finish): the colour setting goes back.
    void Cleanup() override { RestoreUniforms(); }
    // The joining machine takes the running clock and scores; the join data is the four scores.
    bool JoinInProgress(float timeLeft, const void* joinData) override;
    void UpdatePlay() override;
    bool OnHit(tHitInfo& hit) override;
    int32_t AdjustKillPoints(int32_t player, int32_t points) override;
    void OnCinematicStart(const cCinematic*) override;

    // The mission action's start step: the zone mask of the tutorial's ride and the bikes shown.
    void StartRide();
    // The steering towards a target of a bike at a position with a heading.
    static tSteering Steer(const COORD3& bike, float heading, const COORD3& target);
    // The driver's next target once it reached its target.
    static void NextTarget(tDriver& driver);
    const tDriver& GetDriver(int32_t i) const { return mDrivers[i < 0 ? 0 : i >= NUM_DRIVERS ? NUM_DRIVERS - 1 : i]; }

    // The zigzag step all drivers share, kept for the program's life.
    static inline float mZigzagStep = FIRST_ZIGZAG_STEP;

private:
    void MakeDrivers();
    void SwapUniforms();
    void RestoreUniforms();
    void DriveAll();

    tDriver mDrivers[NUM_DRIVERS];
    // The colour setting before the tutorial swapped it, -1 while it is not swapped.
    int32_t mSavedUniform = -1;
};
