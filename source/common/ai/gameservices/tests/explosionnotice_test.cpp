// An explosive going off in a started game scene, with nothing faked: the props' blast reaction tells
// the scene's level of the explosion, at the explosive's place with its item's radius, and the level
// forgets it when it unloads.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"

namespace {

class ExplosionNoticeTest : public gametest::cStartedSceneTest {
protected:
    // The item outlives the scene's props, which the fixture's tear-down destroys.
    std::unique_ptr<cExplosiveItem> mGrenade = testsupport::MakeItem<cExplosiveItem>("Grenade");
};

TEST_F(ExplosionNoticeTest, AnExplosionReachesTheLevelWithItsPointAndRadius) {
    cLevel* level = AI()->GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetExplosionNotice().mCount, 0);
    mGrenade->mExplodeRadius = 6.0f;
    const COORD3 at(3.0f, 1.0f, -2.0f);
    tDynamicPropParams params;
    params.mItem = mGrenade.get();
    params.mPosition = at;
    params.mInstanceId = MakePropInstanceId(1, 1);
    cDynamicProp* prop = Environment().CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->mTransform, nullptr);
    prop->mTransform->mPosition = at;
    cExplosive* explosive = prop->GetExtension() != nullptr ? prop->GetExtension()->AsExplosive() : nullptr;
    ASSERT_NE(explosive, nullptr);

    explosive->Explode();
    const cLevel::tExplosionNotice& notice = level->GetExplosionNotice();
    EXPECT_EQ(notice.mCount, 1);
    EXPECT_EQ(notice.mPoint, at);
    EXPECT_FLOAT_EQ(notice.mRadius, 6.0f);

    level->Unload();
    EXPECT_EQ(level->GetExplosionNotice().mCount, 0) << "the last level's explosion is not the next one's";
}

// A blast that sets off other explosives lights the idle one lying within its reach, but never one an
// actor holds or one whose item does not go off in explosions.
TEST_F(ExplosionNoticeTest, ABlastLightsOnlyTheIdleExplosivesThatGoOffInExplosions) {
    mGrenade->mExplodeRadius = 6.0f;
    mGrenade->mExplosionCausesExplosions = true;
    std::unique_ptr<cExplosiveItem> barrel = testsupport::MakeItem<cExplosiveItem>("Barrel");
    barrel->mCanExplodeInExplosion = true;
    std::unique_ptr<cExplosiveItem> crate = testsupport::MakeItem<cExplosiveItem>("Crate");
    int32_t next = 1;
    const auto make = [&](const cExplosiveItem& item, const COORD3& at) {
        tDynamicPropParams params;
        params.mItem = &item;
        params.mPosition = at;
        params.mInstanceId = MakePropInstanceId(0, next++);
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        EXPECT_TRUE(prop != nullptr && prop->mTransform != nullptr && prop->GetExtension() != nullptr);
        prop->mTransform->mPosition = at;
        prop->mTransform->mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
        return prop->GetExtension()->AsExplosive();
    };
    cExplosive* grenade = make(*mGrenade, COORD3(0.0f, 0.0f, 0.0f));
    cExplosive* lying = make(*barrel, COORD3(2.0f, 0.0f, 0.0f));
    cExplosive* held = make(*barrel, COORD3(0.0f, 0.0f, 2.0f));
    cExplosive* plain = make(*crate, COORD3(-2.0f, 0.0f, 0.0f));
    ASSERT_TRUE(grenade != nullptr && lying != nullptr && held != nullptr && plain != nullptr);
    cGameActor holder(&Scene());
    held->mHolder.SetActor(&holder);

    grenade->Explode();
    EXPECT_EQ(lying->GetFuseState(), cExplosive::FUSE_LIT_HERE);
    EXPECT_EQ(held->GetFuseState(), cExplosive::FUSE_IDLE);
    EXPECT_EQ(plain->GetFuseState(), cExplosive::FUSE_IDLE);
    held->mHolder.Clear();
}

}  // namespace
