// The bounty hunter minigame: every player snipes at the waves of zombies that walk from six spawn
// points to the pit in the middle of the arena, more for those carrying a flower. Zombies that reach the
// pit fill the shared jackpot meter; once it is full the jackpot target rides on its mechanism, and its
// hitter scores 1000 and raises every other player's shields for a while. The host (or the lone machine)
// decides the waves, the pit arrivals and the meter and announces them as MinigameBountyHunterEvents;
// each machine scores its own player's kills and jackpot hit. What the bounty hunter asks of the arena
// goes through the bounty hunter world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// What the bounty hunter needs of the arena. Zombies are named by their index in the zombie manager's
// array and props by their instance ids, -1 for none; players 0..3, spawn points 1..6, barriers 1..3.
class cBountyHunterWorld {
public:
    virtual ~cBountyHunterWorld() = default;
    // The volume "thepit": false without one, else its centre.
    virtual bool FindPit(cScene* scene, COORD3* centre) = 0;
    // The local player leaves the zombie attraction list and the pit joins it once, so zombies walk to it.
    virtual void AttractToPit(cScene* scene) = 0;
    // The volume "spawn_point%d": false without one, else its position.
    virtual bool FindSpawnPoint(cScene* scene, int32_t point, COORD3* position) = 0;
    // The player's human status blend value is 0 and held there.
    virtual void HoldPlayerBlend(cScene* scene, int32_t player) = 0;
    // The prop "p%d_blocker_%d".
    virtual bool FindBarrier(cScene* scene, int32_t player, int32_t barrier) = 0;
    virtual void SetBarrierHeight(cScene* scene, int32_t player, int32_t barrier, float height) = 0;
    virtual void PlayBarrierSound(cScene* scene, int32_t player, int32_t barrier, const char* name) = 0;
    // "JackpotTarget" hidden and "JackpotTargetMechanism" and "grinder" playing their animation: false
    // without the target or the mechanism.
    virtual bool PrepareJackpot(cScene* scene) = 0;
    // The mechanism switched on (the target shown) or off (hidden again).
    virtual void SwitchMechanism(cScene* scene, bool on) = 0;
    // The target takes the place of the mechanism's node.
    virtual void FollowMechanism(cScene* scene) = 0;
    virtual bool IsJackpotTarget(cScene* scene, int32_t propId) = 0;
    // The local player's "MinigameSniper" in the colour; false without the item.
    virtual bool ArmPlayer(cScene* scene, int32_t colour) = 0;
    virtual void SpawnSurvivor(cScene* scene, const char* name, const COORD3& position, float heading) = 0;
    // The zombie manager's current count.
    virtual int32_t GetZombieCount(cScene* scene) = 0;
    // A zombie made on this machine only; -1 when none comes back.
    virtual int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) = 0;
    // A new "lwn_flower" attached to the zombie, on this machine only.
    virtual void AttachFlower(cScene* scene, int32_t zombie) = 0;
    virtual void SetZombieHeld(cScene* scene, int32_t zombie, bool held) = 0;
    // The zombies alive and not ragdolled by a minigame whose position lies in the pit; their count.
    virtual int32_t CollectPitArrivals(cScene* scene, int32_t* out, int32_t capacity) = 0;
    // The flower the zombie carries: false without one.
    virtual bool HasFlower(cScene* scene, int32_t zombie) = 0;
    // The flower pops in the killer's colour (effect 135 + killer, its prop action of kind 8).
    virtual void PopFlower(cScene* scene, int32_t zombie, int32_t killer) = 0;
    // The zombie carrying the flower of that instance id; -1 for none.
    virtual int32_t FlowerCarrier(cScene* scene, int32_t propId) = 0;
    // The zombie is killed by the attacker with a hit equal to its health.
    virtual void KillZombie(cScene* scene, int32_t zombie, cGameActor* attacker) = 0;
    // A sound at the zombie's flower.
    virtual void PlayFlowerSound(cScene* scene, int32_t zombie, const char* name) = 0;
    // A prop stuck to a zombie: its body's flag 0x80 and the quality 9 of bodies riding on zombies.
    virtual void MarkStuckProp(cScene* scene, cProp* prop) = 0;
    // The AV manager's event, with the player for the jackpot hit.
    virtual void PostAVEvent(cScene* scene, int32_t id, int32_t player) = 0;
};
void SetBountyHunterWorld(cBountyHunterWorld* world);
cBountyHunterWorld* GetBountyHunterWorld();

class cMiniGameBountyHunter : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 6;
    static constexpr int32_t NUM_SPAWN_POINTS = 6;
    static constexpr int32_t MAX_ORDINARY = 20;
    static constexpr int32_t MAX_FLOWERS = 2;
    static constexpr int32_t NUM_BARRIERS = 3;
    static constexpr float WAVE_SECONDS = 1.0f;
    static constexpr float FIRST_BONUS_SECONDS = 5.0f;
    static constexpr float BONUS_SECONDS = 1.5f;
    static constexpr int32_t ZOMBIE_LIMIT = 150;
    static constexpr int32_t BUDGET_MARGIN = 10;
    static constexpr int32_t MAX_BUDGET = 138;
    static constexpr int32_t METER_FULL = 2500;
    static constexpr int32_t ORDINARY_VALUE = 100;
    static constexpr int32_t FLOWER_VALUE = 500;
    static constexpr int32_t JACKPOT_POINTS = 1000;
    static constexpr float BARRIER_BASE = 6.338f;
    static constexpr float BARRIER_RISE = 1.68f;
    static constexpr float BARRIER_UP_SECONDS = 3.0f;
    static constexpr float ANNOUNCER_SECONDS = 8.0f;
    static constexpr float ZOMBIE_RADIUS = 100.0f;
    static constexpr int32_t AV_EVENT_JACKPOT_APPEARS = 85;
    static constexpr int32_t AV_EVENT_JACKPOT_HIT = 88;
    static constexpr int32_t MAX_ARRIVALS = 64;
    // The MinigameBountyHunterEvent kinds.
    enum : int32_t { EVENT_PIT = 0, EVENT_JACKPOT_APPEARS = 2, EVENT_JACKPOT_HIT = 3, EVENT_WAVE = 4 };
    enum : int32_t { BARRIER_DOWN = 0, BARRIER_RISING = 1, BARRIER_UP = 2, BARRIER_FALLING = 3 };

    struct tSpawnPoint {
        bool mFound = false;
        COORD3 mPosition;
        int32_t mNumZombies = 0;
        int32_t mNumFlowers = 0;
        int32_t mZombies[MAX_ORDINARY] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        int32_t mFlowers[MAX_FLOWERS] = {-1, -1};
    };
    struct tBarrier {
        bool mFound = false;
        float mUpTime = 0.0f;
        float mProgress = 0.0f;
        bool mSound = false;
        int32_t mState = BARRIER_DOWN;
    };

    cMiniGameBountyHunter(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashBountyHunter"); }
    int32_t GetTitleStringId() const override { return 13040; }
    void Reset() override;
    void Setup() override;
    void Cleanup() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    bool OnHit(tHitInfo&) override { return false; }
    void OnZombieKilled(cGameActor* killer, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) override;
    void OnZombieSpawned(cZombieInfo* zombie) override;
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override;
    void OnPropStuckToZombie(cGameActor*, cProp* prop, cZombieInfo*) override;

    // ---- What the events of every machine do ----
    // A wave of up to the free budget, one zombie per spawn point, flowers when the wave carries them.
    void SpawnWave(int32_t budget, bool flowers);
    // The zombie reached the pit: it leaves its point, and the host fills the meter with its value.
    void OnPitArrival(int32_t zombie);
    void OnJackpotAppears();
    // False (and nothing done) while no jackpot is up.
    bool OnJackpotHit(int32_t player);

    // The zombie's value from its spawn point's lists, which it leaves; 100 when it is on none.
    int32_t RemoveFromSpawnPoints(int32_t zombie);
    // The meter counts while it is below full and the first barriers of players 0 and 1 are both down.
    bool MeterCounts() const;
    // Whole seconds left above the announcer's last eight.
    bool AnnouncerTime() const;
    int32_t GetBudget() const { return mBudget; }
    const tSpawnPoint& GetSpawnPoint(int32_t n) const { return mSpawnPoints[n]; }
    const tBarrier& GetBarrier(int32_t player, int32_t barrier) const { return mBarriers[player][barrier]; }

    float mWaveTimer = 0.0f;
    float mBonusTimer = 0.0f;
    tSpawnPoint mSpawnPoints[NUM_SPAWN_POINTS];
    tBarrier mBarriers[NUM_PLAYERS][NUM_BARRIERS];
    int32_t mJackpotMeter = 0;
    bool mJackpotActive = false;
    bool mHasJackpot = false;
    bool mHasPit = false;
    COORD3 mPitCentre;
    float mSavedZombieRadius = 0.0f;
    bool mSavedTerrainScan = false;
    int32_t mBudget = -1;
    // The pit arrivals already announced, so a zombie that stays in the pit counts once.
    int32_t mAnnounced[MAX_ARRIVALS] = {};
    int32_t mNumAnnounced = 0;

private:
    void UpdateWaves(float dt);
    void UpdateBarriers(float dt);
    void UpdatePitArrivals();
    void RaiseBarriers(int32_t player);
    void Send(int32_t type, int32_t index);
    int32_t LocalPlayer() const;
};
