// What an AI logic, the combat code or a boss logic is after: an actor, a zombie, the local player or
// an object, with its position and the path it follows. Actors and zombies are held by generation
// handle, so one despawned or reused since reads as none instead of dangling.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"

class cGameActor;
class cPhysicsObject;
class cScene;
class cSceneObject;
class cWorkSpace;

// What CanUse needs to know of a world object; the game's actor services fill it from the prop.
struct tAIUseObject {
    bool mExists = false;
    // Held as an item, and the holder's record: its flags, kind byte and its slot-29 behaviour answer.
    bool mHeldAsItem = false;
    bool mHolderHasRecord = false;
    uint32_t mHolderFlags = 0;
    int32_t mHolderKind = 0;
    bool mHolderAnswersSlot29 = false;
    // Attached to something; the actor it is attached to, when that is an actor.
    bool mAttached = false;
    cGameActor* mAttachedActor = nullptr;
    // The object's own kind, the scene's use check for the asking actor, and the slot-15 mode of its
    // behaviour component (-1 none).
    int32_t mOwnKind = 0;
    bool mSceneRefusesUse = false;
    int32_t mSlot15Mode = -1;
    // A boss battle is running; its member 2 exists, and is this object.
    bool mBattleRunning = false;
    bool mBattleHasMember2 = false;
    bool mIsBattleMember2 = false;
    bool IsLoose() const { return !mAttached && !mHeldAsItem; }
};

struct tAITarget {
    static constexpr int32_t KIND_NONE = 0;
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_ZOMBIE = 2;
    static constexpr int32_t KIND_LOCAL_PLAYER = 3;
    static constexpr int32_t KIND_OBJECT = 4;
    static constexpr uint32_t HOLDER_REFUSES_ZOMBIES = 1u << 13;
    static constexpr int32_t BOSS_TYPE_LOOSE_ONLY = 1;
    static constexpr int32_t BATTLE_OBJECT_KIND = 256;

    int32_t mKind = KIND_NONE;
    tActorHandle mActorRef;
    tGrappleZombieRef mZombieRef;
    // Kind 3: the scene whose local player is meant; kind 4: the object, or the world prop (held by
    // generation handle, so one destroyed since reads as none).
    cScene* mScene = nullptr;
    cSceneObject* mObject = nullptr;
    tPropHandle mProp;
    // What the survivor behaviours keep with their target: how far, which way, and a word the attacks use.
    float mDistance = 0.0f;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    int32_t mExtraValue = 0;

    static tAITarget OfActor(cGameActor* actor);
    static tAITarget OfZombie(cZombieInfo* zombie);
    static tAITarget OfLocalPlayer(cScene* scene);
    static tAITarget OfObject(cSceneObject* object);
    static tAITarget OfProp(cDynamicProp* prop);
    void SetActor(cGameActor* actor);
    void SetZombie(cZombieInfo* zombie);
    // The actor of kind 1 and the local player's actor of kind 3; the zombie of kind 2; null otherwise
    // and for one despawned since.
    cGameActor* GetActor() const;
    cZombieInfo* GetZombie() const;
    bool IsValid() const {
        return GetActor() != nullptr || GetZombie() != nullptr || GetObject() != nullptr || GetProp() != nullptr;
    }
    cSceneObject* GetObject() const { return mKind == KIND_OBJECT ? mObject : nullptr; }
    cDynamicProp* GetProp() const { return mKind == KIND_OBJECT ? mProp.Get() : nullptr; }
    void Clear() { *this = tAITarget(); }

    COORD3 GetPosition() const;
    // The path the target follows: the actor's (the local player's for kind 3), the zombie's, a prop's
    // movement track (its game object's); none for another object.
    tPathRecord* GetTrack() const;
    bool HasTrack() const;
    COORD3 PredictPosition(int32_t mode) const;
    COORD3 GetTrackDirectionFlat() const;
    COORD3 GetTrackDirectionRaised() const;
    bool AdvanceTrack(int32_t mode, float reach);
    // ---- The target as a path agent ----
    // The scene the agent lives in; the work space its searches run in (an NPC's own, the local
    // player's, the NPC AI's shared one for zombies and objects); its own physics object, which its
    // sweeps pass through (none for kind 3 where obstacle avoidance asks, GetOwnObject).
    cScene* GetScene() const;
    cWorkSpace* GetWorkSpace() const;
    cPhysicsObject* GetPhysicsObject() const;
    cPhysicsObject* GetOwnObject() const;
    // A human actor whose mode value is 9.
    bool IsInMode9() const;
    // The agent placed at the point with its present heading (the path follower's off-view jump);
    // false for an agent that cannot be moved.
    bool MoveTo(const COORD3& point) const;
    COORD3 GetTrackEnd() const;
    COORD3 GetPointAhead(float distance) const;
    float GetDistanceAlong(const COORD3& point) const;
    // With "pathfinding_draw_solution" on: a line from the target to its path's end (green while the
    // path has points, red when empty), then the path's own display with its text at the screen place.
    void DrawTrackDebug(float x, float y) const;
    // Whether the target may use the object (rules in order: holder bit 13 for zombies, the loose-object
    // check, the survivor rules, a loose-only boss in a running battle).
    bool CanUse(const tAIUseObject& object) const;
    // Fills a logic's attack record from the target, as seen from the owner's position.
    void SetAttackTarget(tAttackRecord& record, const COORD3& owner) const;
};

// A zombie or an actor: gone when the zombie no longer updates, is dead or flagged gone, or the actor
// is flagged or out of health (or either was despawned since it was taken).
struct tZombieOrActorRef {
    tGrappleZombieRef mZombie;
    tActorHandle mActor;
};
bool ZombieRefIsGone(const tZombieOrActorRef& ref);

class cDebugRender;
// A path's display: its segments as lines and a line of text on its points and cursor at (x, y).
void DrawPathDebug(const tPathRecord& path, float x, float y, cDebugRender& debug);
