// The game's side of the bulk actors' senses: the sight phantom and its rays, and the zombie records'
// answers (bodies in a sphere, tuning, built, home). The rest keeps the scene's own answers.
#pragma once

#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"

class cPhysicsPhantomObject;

class cGameBulkActorWorld : public cBulkActorWorld {
public:
    static constexpr uint32_t PHANTOM_TYPE = 16;         // a zombie's
    static constexpr uint32_t PHANTOM_MASK = 0x229B9FB;  // the zombie manager's collision filter

    ~cGameBulkActorWorld() override;
    // The updating zombies whose bodies (an upright cylinder round each) reach into the sphere.
    int32_t QuerySphere(const COORD3& centre, float radius, cZombieInfo** out, int32_t max) override;
    const cZombieBehaviourItem* GetBehaviour(const cZombieInfo* zombie) override;
    // The battle manager's state of the battle of that index.
    int32_t GetBattleState(int32_t index) override;
    // The post the enemy keeps, where it started to update; its position before then.
    COORD3 GetHomePoint(const cZombieInfo* zombie) override;
    // The actor's hold bone where its last pose put it; the actor's position before it has a pose or
    // when its skeleton has no such bone.
    COORD3 GetHoldBonePosition(const cGameActor* actor) override;
    // A zombie is built while it is on its manager's updating list (and holds what updating lends).
    bool IsBuilt(const cZombieInfo* zombie) override;
    bool CreatePhantom() override;
    void DestroyPhantom() override;
    void SetPhantomBox(const COORD3& low, const COORD3& high) override;
    // A ray is clear when nothing in the phantom's box stops it short of its end.
    void CastRays(tRay* rays, int32_t count) override;
    // The mission mode is the module the mission manager plays.
    int32_t GetMissionMode() override;
    // A member of the scene's NPC party.
    bool IsPartyMember(const cGameActor* actor) override;
    // The actor's render-hidden flag, which its render state takes from its inactive flag each frame.
    bool IsHidden(const cGameActor* actor) override;
    // The story clock's day count.
    int32_t GetDay() override;
    // The state of the mission manager's mission of that name (-1 for none); its flag is its
    // definition's "REMOVE_BEFORE_SHIP" switch.
    int32_t GetMissionState(const char* name) override;
    bool GetMissionFlag(const char* name) override;
    // The local player is taken by the looters: the clothing manager's capture moves him to the
    // "LooterTeleport" locator, strips and resets him.
    void TeleportLooters() override;

private:
    cPhysicsPhantomObject* mPhantom = nullptr;
};
