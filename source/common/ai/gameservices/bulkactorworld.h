// The physics world's side of the bulk actors' senses: the sight phantom and its rays. The rest of
// what the bulk actor AI asks keeps the scene's own answers.
#pragma once

#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"

class cPhysicsPhantomObject;

class cGameBulkActorWorld : public cBulkActorWorld {
public:
    static constexpr uint32_t PHANTOM_TYPE = 16;         // a zombie's
    static constexpr uint32_t PHANTOM_MASK = 0x229B9FB;  // the zombie manager's collision filter

    ~cGameBulkActorWorld() override;
    // The zombies the sphere holds come with the zombies, which are not built yet: none.
    int32_t QuerySphere(const COORD3&, float, cZombieInfo**, int32_t) override { return 0; }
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

private:
    cPhysicsPhantomObject* mPhantom = nullptr;
};
