// The wheelbarrow minigame: each player pushes a wheelbarrow whose seats carry zombies into the burning
// scoring area. A load seen on a pushed wheelbarrow arms its pusher's batch, which burns what lies in the
// area from 0.5 s to 2.0 s after it was armed and pays by the count burned in one step; only the
// burner's machine scores. The boost meter drains while the player boosts and refills after a pause,
// and carries over from one game to the next. What the wheelbarrow asks of the arena goes through the
// wheelbarrow world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// What the wheelbarrow needs of the arena. Zombies are named by their index in the zombie manager's
// array, the gates and the scoring area by handles the world gives (-1 for none).
class cWheelbarrowWorld {
public:
    static constexpr int32_t MAX_LOAD = 8;
    // A pushed wheelbarrow's load: its pusher's player index and its seated zombies, in seat order.
    struct tLoad {
        int32_t mPusher = -1;
        int32_t mCount = 0;
        int32_t mZombies[MAX_LOAD] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };
    // What a batch's zombie is to the burn: gone (no record), excluded by its flags, burning, or ready.
    enum eZombie : int32_t { ZOMBIE_GONE = 0, ZOMBIE_EXCLUDED = 1, ZOMBIE_BURNING = 2, ZOMBIE_READY = 3 };
    virtual ~cWheelbarrowWorld() = default;
    virtual void CreateZombies(cScene* scene, const char* warehouse, int32_t count) = 0;
    // This machine hosts a connected network game and no peer holds the player slot.
    virtual bool IsSlotEmptyOnHost(cScene* scene, int32_t player) = 0;
    virtual void RemoveWheelbarrow(cScene* scene, const char* name) = 0;
    virtual int32_t FindGate(cScene* scene, const char* name) = 0;
    virtual void SetGateRotation(cScene* scene, int32_t gate, const QUAT& rotation) = 0;
    // The gate's move ends (its operation with the values 1 and 1).
    virtual void FinishGate(cScene* scene, int32_t gate) = 0;
    virtual int32_t FindScoringArea(cScene* scene, const char* name) = 0;
    virtual bool InScoringArea(cScene* scene, int32_t area, const COORD3& point) = 0;
    // An effect spawned for the local player at a place, upright.
    virtual void SpawnEffect(cScene* scene, int32_t effect, const COORD3& position) = 0;
    // The local player takes the named wheelbarrow: false without it or when it refuses him.
    virtual bool SeatLocalPlayer(cScene* scene, const char* name) = 0;
    // The wheelbarrow the actor pushes with its first seat taken: false without one.
    virtual bool GetLoad(cScene* scene, cGameActor* actor, tLoad* load) = 0;
    // The actor's forward vector has a positive z.
    virtual bool FacesForward(const cGameActor* actor) = 0;
    virtual eZombie GetZombie(cScene* scene, int32_t zombie, COORD3* position) = 0;
    virtual void SetOnFire(cScene* scene, int32_t zombie, float value) = 0;
    // The player's attribute record counts a burned zombie.
    virtual void CountBurn(cScene* scene, int32_t player) = 0;
    // The local player's actor runs in the boost movement state.
    virtual bool LocalPlayerBoosts(cScene* scene) = 0;
    // The local player pushes a wheelbarrow that is boosting.
    virtual bool LocalPushesBoostingWheelbarrow(cScene* scene) = 0;
};
void SetWheelbarrowWorld(cWheelbarrowWorld* world);
cWheelbarrowWorld* GetWheelbarrowWorld();

class cMiniGameWheelbarrow : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 8;
    static constexpr int32_t POPULATION = 150;
    static constexpr int32_t TRACKER_VALUE = 1;
    static constexpr int32_t NUM_BATCH_SLOTS = cWheelbarrowWorld::MAX_LOAD;
    static constexpr int32_t NUM_CARRIED = 40;
    static constexpr float CARRIED_SECONDS = 0.2f;
    static constexpr float TIP_SECONDS = 0.9f;
    static constexpr float BURN_FROM = 0.5f;
    static constexpr float BURN_UNTIL = 2.0f;
    static constexpr float BURN_VALUE = 10.0f;
    static constexpr int32_t POINTS_PER_ZOMBIE = 200;
    static constexpr float SWING_SECONDS = 0.25f;
    static constexpr int32_t FIRE_EFFECT = 177;
    static constexpr int32_t NUM_FIRES = 10;
    static constexpr float BOOST_DRAIN = 0.5f;
    static constexpr float BOOST_REFILL = 0.25f;
    static constexpr float BOOST_DELAY = 1.0f;
    static constexpr float BOOST_START_ABOVE = 0.3f;
    static constexpr int32_t BOOST_STATE = 599;

    struct tBatch {
        int32_t mZombies[NUM_BATCH_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
        float mTime = 0.0f;
        uint8_t mActive = 0;
    };
    struct tCarried {
        int32_t mZombie = -1;
        float mTimeLeft = 0.0f;
    };

    cMiniGameWheelbarrow(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashWheelBarrow"); }
    int32_t GetTitleStringId() const override { return 13046; }
    int32_t PickZombieBodyType() override;
    void Reset() override;
    void Setup() override;
    void Cleanup() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    void OnActorUpdate(cGameActor* actor, tAIWord) override;

    // The zombie logic's questions: whether a zombie was not seen in a wheelbarrow in the last 0.2 s, and
    // whether a pusher faced forward with a load in the last 0.9 s.
    bool IsZombieNotCarried(int32_t zombie) const;
    bool IsTipping() const { return mTipTime > 0.0f; }
    // The game-show screen's "%d = %d" line.
    bool HasScored() const { return mScored != 0; }
    static int32_t GetPointsForZombies(int32_t count);
    static int32_t GetBonus(int32_t count);
    // The player logic's boost: a running boost goes on while the meter is not empty, a new one needs it
    // above 0.3.
    bool CanBoost() const;
    void StartBoost();
    void StopBoost() { mBoosting = 0; }
    bool IsBoosting() const { return mBoosting != 0; }
    float GetBoostMeter() const { return mBoostMeter; }
    float GetBoostDelay() const { return mBoostDelay; }
    const tBatch& GetBatch(int32_t player) const { return mBatches[player >= 0 && player < NUM_PLAYERS ? player : 0]; }
    void BurnLoad(int32_t player);

    tBatch mBatches[NUM_PLAYERS];
    int32_t mScoringArea = -1;
    uint8_t mScored = 0;
    float mTipTime = 0.0f;
    int32_t mGates[NUM_PLAYERS] = {-1, -1, -1, -1};
    QUAT mSwingFrom;
    QUAT mSwingTo;
    float mSwingTime = 0.0f;
    tCarried mCarried[NUM_CARRIED];
    // Not reset between games: the meter starts empty in the first game only.
    uint8_t mBoosting = 0;
    float mBoostDelay = 0.0f;
    float mBoostMeter = 0.0f;
    uint8_t mSavedAttackDisabled = 0;

private:
    void ResetOwn();
    void RecordLoad(const cWheelbarrowWorld::tLoad& load);
    void UpdateGates(float dt);
    void UpdateBoost(float dt);
    int32_t LocalPlayer() const;
};
