// The states of a zombie that is hit, knocked down or killed, and what they ask of the world around
// them. The game's answers are the defaults; tests hand in their own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/animation/zombieanimnodes.h"

class cBroadcastEvent;
class cGameActor;
class cScene;
class cZombieInfo;
struct tHitInfo;

// The random draws and the current minigame are the shared state rules' (cZombieStateServices).
class cZombieDownStateServices {
public:
    virtual ~cZombieDownStateServices() = default;
    virtual float RandomFloat(float maximum);
    virtual float RandomFloatRange(float minimum, float maximum);
    virtual int32_t GetCurrentMiniGame(cScene* scene);
    virtual bool IsArenaMinigamesLevel(cScene* scene);
    // Battle 18 in mode 1.
    virtual bool IsTrainBattleActive(cScene* scene);
    virtual bool CanCreateDebris(cScene* scene);
    // The local player and, in co-op, the other one; none without them.
    virtual cGameActor* GetLocalPlayer(cScene* scene);
    virtual cGameActor* GetOtherPlayer(cScene* scene);
    virtual void Broadcast(cScene* scene, cBroadcastEvent& event, const char* file, int32_t line);
    // The key of a landing hit: the combat manager's hit reaction choice for its type.
    virtual uint32_t ChooseReactionKey(cZombieInfo* zombie, const tHitInfo& hit);
    // The AI manager's OnZombieShedProps to its managers; the environment manager sheds the props.
    virtual void ShedProps(cZombieInfo* zombie, bool all);
    // The effect slots let go of the effects the zombie owns (the AI manager's effect spawner).
    virtual void ReleaseOwnedEffects(cZombieInfo* zombie);
    // The zombie manager's dead-updating count and this frame's fade-started byte.
    virtual int32_t GetDeadBodyCount(cScene* scene);
    virtual bool IsFadeStarted(cScene* scene);
    virtual void MarkFadeStarted(cScene* scene);
    // Whether this frame picks the zombie in the low-frequency pool.
    virtual bool IsPickedInPool(cScene* scene, cZombieInfo* zombie, int32_t pool);
};
void SetZombieDownStateServices(cZombieDownStateServices* services);
cZombieDownStateServices& GetZombieDownStateServices();

// Ragdolls are not started for dead bodies: the train battle, a minigame, no debris or the setting.
bool AreRagdollsBlocked(cScene* scene);
// Unless the body rests on even ground, a ragdoll; with one the zombie is lifted 0.01 and asks for
// the ragdoll state. Whether the zombie has a ragdoll.
bool StartDeathRagdoll(cZombieInfo* zombie);

// The constants of the down states.
namespace zombiedown {
constexpr float SQUIRM_PLAYER_DISTANCE = 1.7f;
constexpr float GAS_DEATH_CHANCE = 0.5f;
constexpr float FADE_AT_ONCE_DISTANCE = 100.0f;
constexpr float KEEP_NEAR_HORIZONTAL = 5.0f;
constexpr float KEEP_NEAR_VERTICAL = 1.0f;
constexpr int32_t FADE_ABOVE_BODIES = 20;
constexpr float FADE_FAR_DISTANCE = 15.0f;
constexpr int32_t FADE_FAR_ABOVE_BODIES = 10;
constexpr float FADE_FAR_DEAD_TIME = 2.0f;
constexpr float RAGDOLL_LIFT = 0.01f;
constexpr float RAGDOLL_POSE_STEP = 0.016f;
constexpr float CRAWL_STOP_SQ = 2.25f;
constexpr float CRAWL_START_SQ = 1.0f;
constexpr float SQUIRM_ACTOR_DISTANCE = 1.0f;
constexpr float SQUIRM_OFFSET_STEP = 0.005f;
constexpr float SQUIRM_OFFSET_MAX = 0.1f;
constexpr float SLIP_AGAIN_CHANCE = 0.05f;
constexpr float GETUP_MINIGAME_SPEED = 2.0f;
constexpr int32_t GETUP_FAST_MINIGAME = 2;
constexpr uint32_t FILTER_RAGDOLL_BODY = 0x003801B3;
constexpr uint32_t FILTER_HAMSTROBALL_DEAD = 0x0229B9FB;
constexpr uint32_t RAGDOLL_DEAD_KEY = 0xBEA396BA;
constexpr uint32_t DEATH_KEYS[4] = {0xBEA396BA, 0xAB0DC5C1, 0x6C2642A6, 0xCE366C31};
inline constexpr const auto& FALL_DOWN_KEYS = ZOMBIE_KEY_FALLS;
constexpr uint32_t CRAWL_KEY = 0xBF9D1312;
constexpr uint32_t SQUIRM_FALL_KEY = 0x99C8FE37;
constexpr uint32_t SQUIRM_OTHER_KEY = 0xD2533DA2;
constexpr uint32_t SQUIRM_FALL_EVENT = 0x3AAAE6FF;
constexpr uint32_t SQUIRM_OTHER_EVENT = 0xBBF5984A;
constexpr uint32_t SLIP_KEYS[2] = {0x6A826478, 0x2D76564D};
constexpr uint32_t SLIP_BACK_KEY = 0x7B3A169B;
constexpr uint32_t SLIP_OTHER_KEY = 0x8CBE5D6E;
constexpr uint32_t FALL_KEY = 0x98FE5180;
constexpr uint32_t DEAD_REACTION_KEY = 0xD5226CD7;
constexpr uint32_t NEXT_REACTION_EVENT = 0xE66014AD;
constexpr int32_t LANDING_HIT_TYPE = 54;
constexpr int32_t TRAIN_BATTLE = 18;
}  // namespace zombiedown
