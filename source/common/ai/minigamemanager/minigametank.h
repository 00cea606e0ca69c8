// The tank minigame: every player drives a tank in his colour. Four zombie statues stand round the arena,
// two of them open at a time, and every shot of the local player's tank that strikes an open statue scores
// 40. Twelve droppers set down groups of nine zombies away from the players, and tanks that ram each other
// bounce apart while the crowd cheers. The host decides which statue opens and which dropper comes down
// and says so with the tank's action event; every machine animates the statues and droppers in the
// handlers and makes the groups from the random-stream states the event carries; each machine scores its
// own player's hits. What the tank asks of the arena goes through the tank world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

class cDynamicProp;
class cProp;
class cZombieInfo;

// A player as the dropper choice sees him.
struct tTankPlayer {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    // The speed of the vehicle he rides (km/h), 0 on foot.
    float mVehicleSpeed = 0.0f;
};

// What the tank needs of the arena. Its props go by part and number: statues and their bodies 0..3
// ("target_%i" and "target_body_%i", 1..4), droppers 0..11 ("zombiedropper%02d") and tanks by display slot
// 0..3 ("Tank_%s" with the slot's colour name).
class cTankWorld {
public:
    enum ePart : int32_t { PART_STATUE = 0, PART_STATUE_BODY = 1, PART_DROPPER = 2, PART_TANK = 3 };
    virtual ~cTankWorld() = default;
    // The arena's prop of the part: false without it.
    virtual bool HasProp(cScene* scene, ePart part, int32_t n) = 0;
    // Its physics objects take the flag; its prop flag is set or cleared.
    virtual void SetPhysicsFlag(cScene* scene, ePart part, int32_t n, uint32_t flag) = 0;
    virtual void SetPropFlag(cScene* scene, ePart part, int32_t n, uint32_t flag, bool on) = 0;
    virtual void LoadTextureSet(cScene* scene, ePart part, int32_t n, int32_t set) = 0;
    // Its model animation of key 3 with the value and mode.
    virtual void PlayAnimation(cScene* scene, ePart part, int32_t n, int32_t value, int32_t mode) = 0;
    // Its keyed timer 1 restarts, or is cleared.
    virtual void RestartKeyedTimer(cScene* scene, ePart part, int32_t n, bool restart) = 0;
    virtual bool GetPosition(cScene* scene, ePart part, int32_t n, COORD3* position) = 0;
    virtual void SetHeight(cScene* scene, ePart part, int32_t n, float height) = 0;
    virtual void ApplyImpulse(cScene* scene, ePart part, int32_t n, const COORD3& impulse) = 0;
    // The tank goes through the environment manager's removal.
    virtual void RemoveProp(cScene* scene, ePart part, int32_t n) = 0;
    // The object the tank reports as its shooter, and the one the game object of a prop instance id reports
    // (null for none).
    virtual const void* TankShooter(cScene* scene, int32_t slot) = 0;
    virtual const void* ShooterOf(cScene* scene, int32_t propId) = 0;
    // The tank slot of an object of a vehicle contact, and the statue of a struck prop; -1 for none.
    virtual int32_t TankOf(cScene* scene, tAIWord object) = 0;
    virtual int32_t StatueOf(cScene* scene, const cDynamicProp* prop) = 0;
    // The larger of the two bodies' speeds of a contact record.
    virtual float ContactSpeed(tAIWord contact) = 0;
    // The player: false while his actor does not exist.
    virtual bool GetPlayer(cScene* scene, int32_t player, tTankPlayer* out) = 0;
    // The player boards the tank (kind 5), or leaves his (kinds 1 and 3, no animation at his place, request 62
    // with value 3).
    virtual void BoardTank(cScene* scene, int32_t player, int32_t slot) = 0;
    virtual void LeaveTank(cScene* scene, int32_t player) = 0;
    // The zombies the zombie manager holds, and those without record flag 0x2000 within the range on x and z.
    virtual int32_t CountZombies(cScene* scene) = 0;
    virtual int32_t CountZombiesNear(cScene* scene, const COORD3& position, float range) = 0;
    // The factory's population of the warehouse for creating player 0, on this machine.
    virtual void CreateZombies(cScene* scene, const char* warehouse, int32_t population) = 0;
    // One zombie of the body type, on this machine.
    virtual void CreateZombie(cScene* scene, const COORD3& position, float heading, int32_t bodyType) = 0;
    // The zombie's record is held by the minigame.
    virtual void HoldZombie(cScene* scene, cZombieInfo* zombie) = 0;
    // The zombie manager's minigame flag.
    virtual void SetZombieMinigameFlag(cScene* scene) = 0;
    // The two zombie range values of the zombie tunables.
    virtual float GetZombieRange(int32_t which) = 0;
    virtual void SetZombieRange(int32_t which, float value) = 0;
};
void SetTankWorld(cTankWorld* world);
cTankWorld* GetTankWorld();

class cMiniGameTank : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 7;
    static constexpr int32_t NUM_STATUES = 4;
    static constexpr int32_t NUM_DROPPERS = 12;
    static constexpr int32_t NUM_PAIRS = 6;
    static constexpr int32_t STATUE_POINTS = 40;
    static constexpr int32_t POPULATION = 40;
    static constexpr int32_t GROUP_SIZE = 9;
    // The dropper's states.
    static constexpr int32_t DROPPER_UP = 0;
    static constexpr int32_t DROPPER_GOING_DOWN = 1;
    static constexpr int32_t DROPPER_DOWN = 2;
    static constexpr int32_t DROPPER_GOING_UP = 3;
    static constexpr float DROPPER_FALL_SECONDS = 0.25f;
    static constexpr float DROPPER_DOWN_SECONDS = 0.1f;
    static constexpr float DROPPER_RISE_SECONDS = 0.4f;
    static constexpr float DROPPER_COOLDOWN = 15.0f;
    static constexpr float DROPPER_CHOICE_PERIOD = 1.0f;
    static constexpr float DROPPER_TOP = 8.0f;
    static constexpr float DROPPER_TRAVEL = 12.5f;
    static constexpr float DROPPER_BOTTOM = DROPPER_TOP - DROPPER_TRAVEL;
    static constexpr float COLLISION_COOLDOWN = 0.1f;
    static constexpr float ZOMBIE_RANGE = 3.5f;
    // The tank's actions.
    static constexpr int32_t ACTION_STATUE = 0;
    static constexpr int32_t ACTION_DROPPER_DOWN = 1;
    static constexpr int32_t ACTION_GROUP = 2;

    struct tStatue {
        bool mOpen = false;
        float mTimeLeft = 0.0f;
        // The texture set both props show, -1 before the first.
        int32_t mTextureSet = -1;
    };
    struct tDropper {
        int32_t mState = DROPPER_UP;
        float mTimer = -1.0f;
        float mCooldown = -1.0f;
    };

    cMiniGameTank(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashTank"); }
    int32_t GetTitleStringId() const override { return 13048; }
    bool KeepsPlayerInVehicle() const override { return true; }
    void Reset() override;
    void StartIntro() override;
    void Stop() override;
    void Setup() override;
    void Cleanup() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    void RemovePlayer(int32_t player) override;
    void OnZombieCreated(cZombieInfo* zombie) override;
    // The record is a tPropStruckRecord.
    void OnPropStruck(tAIWord record) override;
    // The objects are the vehicles of a contact, the record its tPhysicsContact (or none).
    void OnObjectsImpact(tAIWord object, tAIWord other, tAIWord record) override;

    // The handlers' steps, on every machine.
    void OnStatueAction(int32_t newStatue, int32_t oldStatue);
    void OnDropperDown(int32_t dropper);
    void OnDropperGroup(int32_t dropper);

    // The pair of two display slots (a below b), 0..5.
    static int32_t PairIndex(int32_t a, int32_t b) { return a * 3 + b - a * (a + 1) / 2 - 1; }
    // The seconds a player needs to reach the point: 0 within the square root of 5 m, the distance over his
    // vehicle's speed when it lies ahead of him and he rides at a positive speed, else 8.
    static float TimeToReach(const tTankPlayer& player, const COORD3& point);
    // The dropper the host sends down now, -1 for none.
    int32_t ChooseDropper();
    int32_t CountOpenStatues() const;

    const void* mLocalShooter = nullptr;
    tStatue mStatues[NUM_STATUES];
    tDropper mDroppers[NUM_DROPPERS];
    float mDropperChoiceTimer = DROPPER_CHOICE_PERIOD;
    float mSavedZombieRanges[2] = {};
    bool mZombieRangesSaved = false;
    float mCollisionCooldowns[NUM_PAIRS] = {};

private:
    void UpdateDroppers(float dt);
    void UpdateStatues(float dt);
    void SetStatueTexture(int32_t statue, int32_t set);
    void SetDropperHeight(int32_t dropper, float height);
    int32_t DrawStatue(int32_t excluded);
    void SendStatue(int32_t newStatue, int32_t oldStatue);
    void SendDropper(int32_t action, int32_t dropper);
    int32_t LocalPlayer() const;
};
