// The lawnmower minigame: every player rides a chainsaw bike out of a gated pen and mows zombies, 20
// points a zombie and 500 for one that carries a flower. A hundred zombies stand at the start; at the
// midgame the bonus round's 36 droppers come down one at a time, away from the players, and set down
// groups of nine, some with flowers. Every machine makes the same zombies from the random streams the
// host's events carry; the host chooses the droppers and each machine scores its own player's kills.
// What the mower asks of the arena goes through the lawnmower world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// What the lawnmower needs of the arena. Zombies are named by their index in the zombie manager's array
// and props by their instance ids, -1 for none.
class cLawnmowerWorld {
public:
    virtual ~cLawnmowerWorld() = default;
    // The population of the warehouse, made on this machine for the creating player.
    virtual void CreatePopulation(cScene* scene, int32_t player, const char* warehouse, int32_t count) = 0;
    // A prop of the level by its name; -1 without one.
    virtual int32_t FindProp(cScene* scene, const char* name) = 0;
    virtual bool GetPropPosition(cScene* scene, int32_t prop, COORD3* position) = 0;
    virtual void SetPropPosition(cScene* scene, int32_t prop, const COORD3& position) = 0;
    virtual void SetPropRotation(cScene* scene, int32_t prop, const QUAT& rotation) = 0;
    virtual void SetPropHidden(cScene* scene, int32_t prop, bool hidden) = 0;
    virtual void SetPropFlag(cScene* scene, int32_t prop, uint32_t flag, bool on) = 0;
    // The prop's alternate texture set of a player colour.
    virtual void SetPropColour(cScene* scene, int32_t prop, int32_t colour) = 0;
    // The prop is gone from the environment.
    virtual void RemoveProp(cScene* scene, int32_t prop) = 0;
    // A prop action of the kind on the prop, on this machine.
    virtual void ActOnProp(cScene* scene, int32_t prop, int32_t kind) = 0;
    // The flowers' physics filter, taken from the prop "preload_flower".
    virtual void PrepareFlowers(cScene* scene) = 0;
    // The player's actor exists; is controlled by another machine.
    virtual bool HasPlayer(cScene* scene, int32_t player) = 0;
    virtual bool IsRemotePlayer(cScene* scene, int32_t player) = 0;
    virtual bool GetPlayer(cScene* scene, int32_t player, COORD3* position, float* heading) = 0;
    // The speed of the vehicle the player rides; false on foot.
    virtual bool GetRiddenSpeed(cScene* scene, int32_t player, float* speed) = 0;
    // The bike the player rides, where it is and its heading; false without one or while its check fails.
    virtual bool GetRiddenBike(cScene* scene, int32_t player, COORD3* position, float* heading) = 0;
    // The player enters or leaves a vehicle (the enter-exit kinds); prop -1 takes the vehicle of his status.
    virtual void EnterExitVehicle(cScene* scene, int32_t player, int32_t prop, int32_t kind) = 0;
    // The player stands where he is with no animation, and his actor's request 62 is 3.
    virtual void StandPlayer(cScene* scene, int32_t player) = 0;
    // The zombies of the zombie manager; those without record flag 0x2000 within range on x and z.
    virtual int32_t CountZombies(cScene* scene) = 0;
    virtual int32_t CountZombiesNear(cScene* scene, const COORD3& position, float range) = 0;
    // A zombie made on this machine; -1 when none was made.
    virtual int32_t CreateZombie(cScene* scene, const COORD3& position, float heading, int32_t bodyType) = 0;
    // A "lwn_flower" made on the zombie, on this machine.
    virtual bool AttachFlower(cScene* scene, int32_t zombie) = 0;
    // The zombie's flower prop; -1 without one.
    virtual int32_t FindFlower(cScene* scene, int32_t zombie) = 0;
    // The zombie still lies as a corpse (record flag 0x100).
    virtual bool IsCorpse(cScene* scene, int32_t zombie) = 0;
    virtual void FadeOut(cScene* scene, int32_t zombie) = 0;
    // The flower's pop: the effect at the flower and its sounds.
    virtual void PopFlower(cScene* scene, int32_t flower, int32_t effect) = 0;
    // The AV manager hears of a group with a flower.
    virtual void TellFlowerGroup(cScene* scene) = 0;
    // The streaming world's current zone mask.
    virtual void SetZoneMask(cScene* scene, uint32_t mask) = 0;
};
void SetLawnmowerWorld(cLawnmowerWorld* world);
cLawnmowerWorld* GetLawnmowerWorld();

class cMiniGameLawnmower : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 1;
    static constexpr int32_t NUM_DROPPERS = 36;
    static constexpr int32_t NUM_PENS = 4;
    static constexpr int32_t NUM_CORPSES = 100;
    static constexpr int32_t POPULATION = 100;
    static constexpr int32_t GROUP_SIZE = 9;
    static constexpr int32_t MAX_FLOWERS = 4;
    static constexpr int32_t ZOMBIE_POINTS = 20;
    static constexpr int32_t FLOWER_POINTS = 500;
    static constexpr int32_t EARLY_MIDGAME_ZOMBIES = 7;
    static constexpr int32_t CROWDED_DROPPER = 9;
    static constexpr float TIME_LIMIT = 120.0f;
    static constexpr float MIDGAME_MARK = 60.0f;
    static constexpr float EXTRA_TIME = 3.0f;
    static constexpr float CHOICE_PERIOD = 0.4f;
    static constexpr float DROPPER_COOLDOWN = 15.0f;
    static constexpr float DROP_SECONDS = 0.25f;
    static constexpr float DOWN_SECONDS = 0.1f;
    static constexpr float RISE_SECONDS = 0.4f;
    static constexpr float UP_HEIGHT = 4.0f;
    static constexpr float DROP_DEPTH = 8.5f;
    static constexpr float DOWN_HEIGHT = -4.5f;
    static constexpr float STORED_RAISE = 30.0f;
    static constexpr float GATE_SECONDS = 0.2f;
    static constexpr float GATE_OPENS_AT = 1.0f;
    static constexpr float CORPSE_SECONDS = 2.0f;
    static constexpr float FLOWER_GROUP_CHANCE = 0.35f;
    static constexpr float FIRST_FLOWER_CHANCE = 0.5f;
    static constexpr float FLOWER_CHANCE_STEP = 0.1f;
    static constexpr float NEAR_PLAYER_SQ = 324.0f;
    static constexpr float AT_PLAYER_SQ = 5.0f;
    static constexpr float REACH_SECONDS = 2.0f;
    static constexpr float NO_REACH_SECONDS = 8.0f;
    static constexpr float CROWD_RANGE = 2.0f;
    static constexpr float GROUP_HEIGHT = -2.3f;
    static constexpr float GROUP_JITTER = 0.3f;
    static constexpr float KILL_DAMAGE = 5000.0f;
    // The kinds of the lawnmower event.
    static constexpr int32_t EVENT_DROPPER_DOWN = 0;
    static constexpr int32_t EVENT_LOWER_DROPPER = 1;
    static constexpr int32_t EVENT_JOIN = 2;
    enum eDropper : int32_t { DROPPER_UP = 0, DROPPER_GOING_DOWN = 1, DROPPER_DOWN = 2, DROPPER_GOING_UP = 3 };
    enum eGate : int32_t { GATE_CLOSED = 0, GATE_OPENING = 1, GATE_OPEN = 2 };

    struct tDropper {
        int32_t mProp = -1;
        int32_t mState = DROPPER_UP;
        float mTimer = -1.0f;
        float mCooldown = -1.0f;
    };
    struct tPen {
        int32_t mGate = -1;
        float mOpening = 0.0f;
        float mStartDelay = 0.0f;
        int32_t mState = GATE_CLOSED;
    };
    struct tCorpse {
        int32_t mZombie = -1;
        float mFade = 0.0f;
    };

    cMiniGameLawnmower(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashLawnmower"); }
    int32_t GetTitleStringId() const override { return 13036; }
    const char* GetIntroMovieName() const override { return "gsintro_three.bik"; }
    bool KeepsPlayerInVehicle() const override { return true; }
    void SetExtraTime() override { mExtraTime = EXTRA_TIME; }
    void Reset() override;
    void Setup() override;
    void StartPlay() override;
    void Stop() override;
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    void OnRestart() override;
    void RemovePlayer(int32_t player) override;
    bool OnHit(tHitInfo& hit) override;
    void OnZombieKilled(cGameActor* killer, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) override;
    // The points of a kill before they are scored; the lawnmower keeps them.
    virtual int32_t AdjustKillPoints(int32_t player, int32_t points);

    // The lawnmower event's kinds 0 (the dropper is down: its group) and 1 (lower it).
    void OnLawnmowerEvent(int32_t kind, int32_t index);
    void LowerDropper(int32_t index);
    void CreateGroup(int32_t index);
    // The host's choice among the droppers, -1 for none.
    int32_t ChooseDropper();
    // Every dropper back at its height and shown: the bonus round's droppers are armed.
    void ResetMiniGameObjects();
    void SetBikesVisible(bool visible);
    // A kill by the player on the zombie (index), already inside the minigame's state check.
    void ScoreKill(int32_t killer, int32_t zombie);
    // The height of a dropper going down or up with its timer t.
    static float DropHeight(float t);
    static float RiseHeight(float t);
    // The player's time to reach a point (squared horizontal distance given), as the dropper choice takes it.
    float TimeToReach(int32_t player, const COORD3& point) const;

    float mStartDelay = 0.0f;
    tDropper mDroppers[NUM_DROPPERS];
    tPen mPens[NUM_PENS];
    QUAT mGateClosed;
    QUAT mGateOpen;
    float mChoiceTimer = 0.0f;
    bool mBonusRoundStarted = false;
    bool mDroppersArmed = false;
    int32_t mBikes[NUM_PENS] = {-1, -1, -1, -1};
    tCorpse mCorpses[NUM_CORPSES];
    int32_t mNextCorpse = 0;
    float mFlowerChance = FIRST_FLOWER_CHANCE;

protected:
    bool IsBikeTutorialMode() const;
    int32_t LocalPlayer() const;
    // Each bike gets its player's colour and marking flag; a bike without a player hides.
    void PrepareBikes(bool boardAll);
    void FindDroppers();
    void FindGates();
    void UpdateCorpses();
    void UpdatePens();
    void UpdateDroppers();
    void SendEvent(int32_t kind, int32_t index);

private:
    void AddCorpse(int32_t zombie);
};
