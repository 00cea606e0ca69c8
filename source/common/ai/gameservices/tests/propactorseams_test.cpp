// What the props ask of the actors, zombies and players around them, answered by the game in a started
// game scene with nothing faked: each test makes the real objects and reads the effect on the prop.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class PropActorSeamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        Environment().DestroyAllObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager& Environment() { return *Scene().GetAIManager()->GetEnvironmentManager(); }
    static int32_t ThrowKind(const cDynamicProp& prop) {
        int32_t kind = 0, b = 0;
        float a = 0.0f, c = 0.0f;
        bool flag = false;
        cGameActor* target = nullptr;
        prop.GetThrowState(kind, a, b, flag, c, target);
        return kind;
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
};

TEST_F(PropActorSeamsTest, AUsedUpPropStaysInTheHandsOfAnIdleHolderAndIsLetGoByABusyOne) {
    auto crate = testsupport::MakeItem<cPortableItem>("Crate");
    cPlayerActor* player = mWorld->ActivePlayer(0);
    const struct {
        int32_t mState;
        bool mReleased;
    } cases[] = {{37, false}, {298, true}};
    for (const auto& c : cases) {
        cDynamicProp* prop = mWorld->MakeProp("Crate", crate.get());
        ASSERT_NE(prop, nullptr);
        auto* portable = static_cast<cPortableProp*>(prop->GetExtension());
        ASSERT_NE(portable, nullptr);
        portable->mParentLink.mParent.SetActor(player);
        PutInAnimState(player, c.mState);
        portable->Expire();
        EXPECT_EQ(ThrowKind(*prop) == cEnvironmentManager::RELEASED_STATE, c.mReleased) << c.mState;
    }
}

}  // namespace
