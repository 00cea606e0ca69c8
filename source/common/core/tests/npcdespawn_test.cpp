// An NPC that leaves the world lets go of the props it holds, and no prop keeps its physics proxy.
#include <gtest/gtest.h>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/testcharacter.h"

namespace {

TEST(NPCDespawn, TheNPCsPropsAreReleasedAndForgetItsProxy) {
    gametest::cGameWorld world;
    cActorManager& actors = *world.Scene().GetActorManager();
    cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
    ASSERT_NE(environment, nullptr);
    gametest::cTestCharacter alice("cast_alice");
    tSpawnNPCRequest request;
    request.mCharacter = &alice;
    cNPCActor* npc = actors.SpawnNPC(request);
    ASSERT_NE(npc, nullptr);
    // The despawn releases the proxy, so it is made as the factory makes one.
    auto* proxy = new cActorProxyObject{8, 0x131F9DB, 0};
    npc->mProxy = proxy;

    tDynamicPropParams params;
    params.mName = "Pan";
    cDynamicProp* held = environment->CreateDynamicProp(params);
    cDynamicProp* touching = environment->CreateDynamicProp(params);
    ASSERT_NE(held, nullptr);
    testsupport::cTestGameObject object(held, GAMEOBJECT_PORTABLE_PROP);
    object.mParentLink.mParent.SetActor(npc);
    held->SetExtension(&object);
    touching->mPhysicsObject = proxy;

    EXPECT_TRUE(actors.DespawnNPC(npc, 0));
    EXPECT_EQ(npc->mProxy, nullptr);
    EXPECT_EQ(held->GetParentAsActor(), nullptr);
    EXPECT_EQ(touching->mPhysicsObject, nullptr);
    held->SetExtension(nullptr);
}

}  // namespace
