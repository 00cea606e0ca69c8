// The battle manager: the 22 boss battles at their fixed indices for the whole run, the scan for the
// running one, the events it hands on, the test interpreter's pending start and the battles' result.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/placeholdermanager.h"

class cBossBattleActionBroadcastEvent;
class cCinematic;
class cGameActor;
struct tHitInfo;

// Set by the game-reload path around the AI manager's re-initialisation: the battles keep their state.
extern uint8_t gBattleReloading;

// The AI events the battles take from the game, with their argument types as the slot table lists them.
#define BATTLE_FORWARDED_EVENTS(X)                                                         \
    X(OnPlayerKnockedA, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)              \
    X(OnBossDamagedNPC, cGameActor*, cGameActor*, cProp*, int32_t, float, const COORD3*)   \
    X(OnWeaponHitObjectB, cGameActor*, cGameActor*, cProp*, int32_t, float, const COORD3*) \
    X(OnBossHitByBoss, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)               \
    X(OnKCStarted, cGameActor*)                                                            \
    X(OnKCStopped, cGameActor*)                                                            \
    X(OnKCTimeLeft, cGameActor*, int32_t)                                                  \
    X(OnKCPairStarted, cGameActor*, cGameActor*)                                           \
    X(OnKCPairEnded, cGameActor*, cGameActor*, int32_t)                                    \
    X(OnKCPairResult, cGameActor*, cGameActor*, int32_t)                                   \
    X(OnFireworks, tAIWord, tAIWord)                                                       \
    X(OnDivaMinigameAction0, tAIWord, tAIWord)                                             \
    X(OnDivaMinigameAction2, tAIWord, tAIWord)                                             \
    X(OnDivaMinigameAction1, tAIWord, tAIWord)                                             \
    X(OnBossGrappleStart, tAIWord, tAIWord)                                                \
    X(OnBossGrappleEnd, tAIWord, tAIWord, tAIWord)                                         \
    X(OnNotify77, tAIWord, tAIWord, tAIWord)                                               \
    X(OnPropThrown, tAIWord, tAIWord)                                                      \
    X(OnNotify132, tAIWord, tAIWord)                                                       \
    X(OnStaticPropDestroyed, tAIWord, tAIWord, tAIWord)                                    \
    X(OnVehiclePropHit, tAIWord, tAIWord, tAIWord, tAIWord)                                \
    X(OnPropHitStatic, cVehicle*, cVehicle*, const tPhysicsContact*)                       \
    X(OnVehicleHitActor, cVehicle*, cGameActor*, tAIWord)                                  \
    X(OnBulletHitProp, tAIWord, tAIWord)                                                   \
    X(OnNotify186, tAIWord)                                                                \
    X(OnTriggerVolumeEntered, tAIWord, tAIWord)

class cBattleManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_BATTLE_SLOTS = 22;
    static constexpr int32_t NO_BATTLE = NUM_BATTLE_SLOTS;
    // The battles by their index in the table.
    static constexpr int32_t BATTLE_ARMY = 1;
    static constexpr int32_t BATTLE_HANGMAN = 5;
    static constexpr int32_t BATTLE_HELICOPTER = 6;
    static constexpr int32_t BATTLE_HOTEL = 7;
    static constexpr int32_t BATTLE_KC = 16;
    static constexpr int32_t BATTLE_TRAIN_CHASE = 18;
    static constexpr int32_t OUTCOME_UNDECIDED = cBattleInterface::OUTCOME_UNDECIDED;

    // The table row of an index: name, level, file stem and bank stem ("nil": no bank); null outside it.
    struct tTableRow {
        const char* mName;
        int32_t mLevelId;
        const char* mFileStem;
        const char* mBankStem;
    };

    explicit cBattleManager(cScene* scene);
    ~cBattleManager() override;

    void Init() override;
    // Only the running battle steps, and only it takes the late step after the frame (its own step
    // after the update, then its debug displays).
    void Update(float dt) override;
    void Render(int32_t value) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // The world is ready (the level's ready step): the pending start, then every battle of the level
    // resumes; the world unloads and the game resets for a reload: the running battle is suspended.
    void OnLevelReady() override;
    void OnProfileReset() override;
    void OnLevelTransitionFinishing() override;
    void OnCinematicStart(const cCinematic* cinematic) override;
    void OnCinematicEnd(const cCinematic* cinematic) override;
    void OnSinglePlayerToMultiPlayer(int32_t value) override;
    // The running battle scores the players: a zombie's damage event (the struck zombie) and an actor
    // brought down.
    void OnNotify61(cGameActor* attacker, cZombieInfo* attackingZombie, cProp* prop, cZombieInfo* zombie,
                    tAIWord event) override;
    void OnActorKilled(cGameActor* attacker, cProp* prop, cGameActor* victim) override;
    // The game's events the battles take reach the running battle only, their arguments unchanged.
#define BATTLE_FORWARD_DECLARE(name, ...) void name(AI_PARAMETERS(__VA_ARGS__)) override;
    BATTLE_FORWARDED_EVENTS(BATTLE_FORWARD_DECLARE)
#undef BATTLE_FORWARD_DECLARE
    void OnWorldReady();
    void OnResetForReload();

    // Whether the running battle takes an actor of that name; without a battle every name is taken.
    virtual bool AcceptsActorName(const char* name) const;
    // The boss of the running battle spawned under that name, or null.
    virtual cGameActor* FindSpawnedActor(const char* name) const;
    // The battles' step after the physics step, the last of the AI manager's late frame step.
    virtual void PostPhysicsStep(float dt);
    void OnTriggerVolume(tAIWord a, tAIWord b);
    void OnBossContact(cGameActor* actor, tAIWord contact, const COORD3* position, const COORD3* normal);
    // The running battle judges the hit; false when none runs.
    bool ProcessHit(tHitInfo& hit);

    // The battle of an index; null outside the table or for a slot without a battle.
    cBattleInterface* GetBattle(int32_t index) const {
        return index >= 0 && index < NUM_BATTLE_SLOTS ? mBattles[index] : nullptr;
    }
    // The first battle in index order that runs, or null.
    cBattleInterface* GetActiveBattle() const;
    cBattleInterface* GetFirstActiveBattle() const { return GetActiveBattle(); }
    // Whether the battle of that index runs.
    bool IsBattleRunning(int32_t index) const;
    // The battle's state (0 for an index outside the table).
    int32_t GetBattleState(int32_t index) const;
    // Ends the battle of that index when it runs or is suspended; true when it did.
    bool EndBattleByIndex(int32_t index);
    // The handler of a battle's result: ends the battle and raises the completion once per end.
    void HandleBattleResult(int32_t index, int32_t completionStatus, int32_t playerId);

    // The index of the battle of that exact name among the 22; -1 for none (an empty name names none).
    int32_t FindBattleByName(const char* name) const;
    virtual void StartBattle(int32_t index, int32_t missionStarted);
    virtual void BroadcastBattleAction(int32_t index, int32_t status, int32_t player);

    // The battle's index in the table; -1 for none.
    int32_t GetBattleIndex(const cBattleInterface* battle) const;

    // The battles that report their data loaded (the scene's battle registration).
    void RegisterBattle(cBattleInterface* battle);
    void UnregisterBattle(cBattleInterface* battle);
    bool IsBattleRegistered(const cBattleInterface* battle) const;

    // The running boss battle's button minigame: the seconds it has left, 0 when none runs. The boss
    // battles' minigames keep it; none runs until they land.
    float GetButtonMiniGameTimeLeft() const { return mButtonMiniGameTimeLeft; }
    float mButtonMiniGameTimeLeft = 0.0f;

    cBattleInterface* mBattles[NUM_BATTLE_SLOTS] = {};

private:
    void SuspendAll();
    void ResumeAll();
    void UnloadWorldData();
    int32_t CurrentLevelId() const;

    std::unique_ptr<cBattleInterface> mOwned[NUM_BATTLE_SLOTS];
    cBattleInterface* mRegistered[NUM_BATTLE_SLOTS] = {};
};
