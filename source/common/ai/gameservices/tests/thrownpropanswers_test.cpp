// What a thrown weapon asks of combat, answered by the game in a started game scene with nothing faked:
// a throw that found its zombie flies on as thrown until it falls, then bends towards the zombie's head at
// its own speed and lets go when near, when the zombie goes or is down, and on any contact; a weapon stuck
// into a zombie that names a stuck part puts that part on the zombie in its place.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/gameservices/weaponattackworld.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

constexpr float STEP = 1.0f / 30.0f;

// A metre crate whose main collision mesh gives the prop its body.
struct tCrateModel {
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel = [this] {
        mBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.25f, 0.0f, -0.25f), COORD3(0.25f, 0.5f, 0.25f), 1, 0);
        return mBuilder.Build();
    }();
    cTransModel mInstance{&mModel};
};

float AngleBetween(const COORD3& a, const COORD3& b) {
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(a, b) / (a.Length() * b.Length()))));
}

class ThrownPropAnswersTest : public gametest::cStartedSceneTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        StartScene();
        mItem = testsupport::MakeItem<cPortableItem>("Spear");
    }
    void TearDown() override {
        for (cDynamicProp* prop : mProps) {
            prop->ReleasePhysicsAndEffects(&Scene(), true);
            prop->mModelInstance = nullptr;
        }
        StopScene();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cHandlerServices& Handlers() { return AI()->GetHandlerServices(); }
    // A standing zombie at the point.
    cZombieInfo* MakeZombie(const COORD3& at) {
        cZombieInfo* zombie = cStartedSceneTest::MakeZombie(at);
        if (zombie != nullptr) zombie->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
        return zombie;
    }
    // A ready prop of the spear item at the point, with a body when asked.
    cDynamicProp* Make(const COORD3& at, bool body) {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = "Spear";
        params.mPosition = at;
        params.mInstanceId = MakePropInstanceId(0, mNextRaw++);
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        if (body) {
            prop->mModelInstance = &mCrateModel.mInstance;
            if (prop->CreateDynamicPhysics(&Scene(), "Spear", 0, false) == nullptr) return nullptr;
            prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        }
        return prop;
    }
    // One frame of the prop's flight: the physics step, then the prop's own step after it.
    void Fly(cDynamicProp& prop) {
        gLibPhysics->Update(STEP);
        prop.PostPhysicsUpdate(STEP);
    }
    void Throw(cDynamicProp& prop, const COORD3& velocity) {
        tEventObjectRef thrower;
        thrower.mKind = tEventObjectRef::KIND_ACTOR;
        thrower.mActor = Scene().GetPlayer(0);
        Handlers().ThrowProp(&prop, thrower, velocity, COORD3(0.0f, 0.0f, 0.0f));
    }

    std::unique_ptr<cPortableItem> mItem;
    tCrateModel mCrateModel;
    std::vector<cDynamicProp*> mProps;
    int32_t mNextRaw = 1;
};

// The whole flight of a homing throw: it rises as thrown, then each step turns it three tenths of the way
// towards the zombie's head at its own speed, and it lets go within 1.5 of it.
TEST_F(ThrownPropAnswersTest, AHomingThrowBendsTowardsTheZombieOnceItFallsAndLetsGoNearIt) {
    ASSERT_NE(dynamic_cast<cGameWeaponAttackWorld*>(&WeaponAttackWorld()), nullptr);
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 12.0f));
    ASSERT_NE(zombie, nullptr);
    const COORD3 head = zombie->GetPosition() + COORD3(0.0f, cDynamicProp::HOMING_AIM_HEIGHT, 0.0f);
    cDynamicProp* spear = Make(COORD3(0.0f, 2.0f, 0.0f), true);
    ASSERT_NE(spear, nullptr);
    ASSERT_NE(spear->GetPhysicsObject(), nullptr);

    WeaponAttackWorld().SetHomingTarget(spear, zombie);
    // Thrown up and off to the side of the zombie.
    Throw(*spear, COORD3(4.0f, 6.0f, 3.0f));
    EXPECT_EQ(spear->mHomingState, cDynamicProp::HOMING_ARMED) << "the throw keeps the target";

    int32_t risingSteps = 0, steeringSteps = 0;
    float nearest = 1e9f;
    for (int32_t frame = 0; frame < 240 && spear->mHomingState != 0; ++frame) {
        gLibPhysics->Update(STEP);
        const COORD3 before = spear->GetLinearVelocity();
        const COORD3 toHead = head - spear->mTransform->mPosition;
        spear->PostPhysicsUpdate(STEP);
        const COORD3 after = spear->GetLinearVelocity();
        if (before.y >= 0.0f) {
            ++risingSteps;
            EXPECT_EQ(spear->mHomingState, cDynamicProp::HOMING_ARMED) << frame;
            EXPECT_EQ(after, before) << "a rising throw flies as thrown, frame " << frame;
            continue;
        }
        if (spear->mHomingState == 0) {
            EXPECT_LT(toHead.Length(), cDynamicProp::HOMING_NEAR) << "it lets go only near the head";
            EXPECT_EQ(after, before) << "the last step leaves the flight alone";
            break;
        }
        ++steeringSteps;
        nearest = std::fmin(nearest, toHead.Length());
        ASSERT_EQ(spear->mHomingState, cDynamicProp::HOMING_STEERING) << frame;
        EXPECT_GT(toHead.Length(), cDynamicProp::HOMING_NEAR) << frame;
        EXPECT_NEAR(after.Length(), before.Length(), 1e-3f * before.Length()) << "the speed is kept, frame " << frame;
        COORD3 expected = toHead * (0.3f / toHead.Length()) + before * (0.7f / before.Length());
        expected = expected * (before.Length() / expected.Length());
        EXPECT_NEAR(after.x, expected.x, 1e-3f) << frame;
        EXPECT_NEAR(after.y, expected.y, 1e-3f) << frame;
        EXPECT_NEAR(after.z, expected.z, 1e-3f) << frame;
        EXPECT_LT(AngleBetween(after, toHead), AngleBetween(before, toHead) + 1e-4f) << frame;
    }
    EXPECT_GT(risingSteps, 5);
    EXPECT_GT(steeringSteps, 5);
    EXPECT_EQ(spear->mHomingState, 0) << "it came near the zombie's head";
    EXPECT_LT(nearest, 12.0f);
}

// A posed zombie is aimed at by its head bone, not at the height of a standing one.
TEST_F(ThrownPropAnswersTest, AHomingThrowAimsAtTheHeadBoneOfAPosedZombie) {
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 12.0f));
    ASSERT_NE(zombie, nullptr);
    cAnimationPoseBuffer pose;
    ASSERT_TRUE(pose.AllocateMatrices(cDynamicProp::HOMING_AIM_BONE + 1));
    // Lying to the side: the head bone is far from five feet above the feet.
    const COORD3 head(6.0f, 0.3f, 12.0f);
    pose.GetMatrices()[cDynamicProp::HOMING_AIM_BONE] = MATRIX44::MakeTranslation(head);
    zombie->mPoseBuffer = &pose;
    zombie->mSharedPoseBuffer = true;

    cDynamicProp* spear = Make(COORD3(0.0f, 5.0f, 0.0f), true);
    ASSERT_NE(spear, nullptr);
    WeaponAttackWorld().SetHomingTarget(spear, zombie);
    Throw(*spear, COORD3(0.0f, -1.0f, 8.0f));
    Fly(*spear);
    EXPECT_EQ(spear->mHomingState, cDynamicProp::HOMING_STEERING);
    const COORD3 flight = spear->GetLinearVelocity();
    EXPECT_GT(flight.x, 0.5f) << "turned towards the head bone";
    zombie->mPoseBuffer = nullptr;
    zombie->mSharedPoseBuffer = false;
}

// What ends a homing throw before it arrives: the zombie gone, dead or held, and any contact. A prop made
// afresh keeps neither a target nor a stuck part, and a throw without a zombie arms nothing.
TEST_F(ThrownPropAnswersTest, AHomingThrowEndsWhenTheZombieGoesOrIsDownOrOnContact) {
    enum class eEnd { GONE, DEAD, HELD, CONTACT };
    const eEnd ends[] = {eEnd::GONE, eEnd::DEAD, eEnd::HELD, eEnd::CONTACT};
    for (const eEnd end : ends) {
        const int32_t i = static_cast<int32_t>(end);
        // Each throw in its own lane, clear of the others' bodies.
        const float lane = 10.0f * static_cast<float>(i);
        cZombieInfo* zombie = MakeZombie(COORD3(lane, 0.0f, 20.0f));
        ASSERT_NE(zombie, nullptr) << i;
        cDynamicProp* spear = Make(COORD3(lane, 5.0f, 0.0f), true);
        ASSERT_NE(spear, nullptr) << i;
        WeaponAttackWorld().SetHomingTarget(spear, zombie);
        Throw(*spear, COORD3(1.0f, -1.0f, 8.0f));
        Fly(*spear);
        ASSERT_EQ(spear->mHomingState, cDynamicProp::HOMING_STEERING) << i;
        switch (end) {
            case eEnd::GONE: Zombies().DestroyZombieNow(zombie->GetZombieIndex()); break;
            case eEnd::DEAD: zombie->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_DEAD); break;
            case eEnd::HELD: zombie->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_HELDBYACTOR); break;
            case eEnd::CONTACT: spear->OnContact(nullptr, nullptr); break;
        }
        gLibPhysics->Update(STEP);
        const COORD3 before = spear->GetLinearVelocity();
        spear->PostPhysicsUpdate(STEP);
        EXPECT_EQ(spear->mHomingState, 0) << i;
        EXPECT_EQ(spear->GetLinearVelocity(), before) << "no longer bent, " << i;
        if (end == eEnd::CONTACT) {
            EXPECT_FALSE(spear->mHomingZombie.IsSet());
        }
        if (end != eEnd::GONE) Zombies().DestroyZombieNow(zombie->GetZombieIndex());
    }
    cZombieInfo* zombie = MakeZombie(COORD3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(zombie, nullptr);
    cDynamicProp* stone = Make(COORD3(0.0f, 1.0f, 0.0f), false);
    ASSERT_NE(stone, nullptr);
    WeaponAttackWorld().SetHomingTarget(stone, nullptr);
    EXPECT_EQ(stone->mHomingState, 0) << "no zombie, nothing armed";
    WeaponAttackWorld().SetHomingTarget(stone, zombie);
    stone->mStuckPartInstanceId = 77;
    stone->ResetState();
    EXPECT_EQ(stone->mHomingState, 0);
    EXPECT_FALSE(stone->mHomingZombie.IsSet());
    EXPECT_EQ(stone->mStuckPartInstanceId, -1);
}

// A spear stuck into a zombie that names its tip as its stuck part puts the tip on the zombie; the spear
// stays off. A prop naming no part, or an id no prop has, sticks as itself.
TEST_F(ThrownPropAnswersTest, AWeaponStuckIntoAZombieBecomesTheStuckPartItNames) {
    cZombieInfo* zombie = MakeZombie(COORD3(2.0f, 0.0f, 2.0f));
    ASSERT_NE(zombie, nullptr);
    // The zombies' skeleton: a small rig whose bones the attachment counts.
    testsupport::cPropModelBuilder rig;
    for (int32_t bone = 0; bone < 16; ++bone) rig.Bone("bone", bone - 1, COORD3(0.0f, 0.1f, 0.0f));
    cModel skeleton = rig.Build();
    cZombieAssetAnimManager* anims = Zombies().GetAnimManager();
    ASSERT_NE(anims, nullptr);
    const cModel* previous = anims->GetSkeleton();
    anims->SetSkeleton(&skeleton);

    cDynamicProp* spear = Make(COORD3(0.0f, 1.0f, 0.0f), false);
    cDynamicProp* tip = Make(COORD3(0.0f, 1.0f, 0.0f), false);
    ASSERT_NE(spear, nullptr);
    ASSERT_NE(tip, nullptr);
    // A portable prop sticks into a zombie: the props get that game object when the factory gave none.
    std::vector<std::unique_ptr<cPortableProp>> own;
    for (cDynamicProp* prop : {spear, tip}) {
        prop->mDurability = 10.0f;
        if (prop->GetExtension() == nullptr || prop->GetExtension()->AsPortableProp() == nullptr) {
            own.push_back(std::make_unique<cPortableProp>(prop));
            prop->SetExtension(own.back().get());
        }
    }
    const auto onZombie = [&](cDynamicProp* prop) {
        return prop->GetExtension()->AsPortableProp()->IsAttachedToZombie();
    };
    cHandlerServices& services = Handlers();
    EXPECT_EQ(services.GetStuckPart(spear), nullptr) << "it names no part";
    spear->mStuckPartInstanceId = tip->GetInstanceId();
    EXPECT_EQ(services.GetStuckPart(spear), tip);

    cAttachPropToZombieBroadcastEvent attach(Scene().GetPlayer(0), zombie, spear, 14, 2, QUAT(),
                                             COORD3(0.0f, 0.0f, 0.0f), false);
    attach.mRoutingMode = BROADCAST_LOCAL_ONLY;
    AI()->GetBroadcastManager()->Broadcast(attach, __FILE__, __LINE__);
    EXPECT_TRUE(onZombie(tip)) << "the stuck part goes on the zombie";
    EXPECT_FALSE(onZombie(spear));
    tip->GetExtension()->AsPortableProp()->DetachFromZombie();

    // An id that names no prop: the spear sticks as itself.
    spear->mStuckPartInstanceId = MakePropInstanceId(0, 999);
    EXPECT_EQ(services.GetStuckPart(spear), nullptr);
    AI()->GetBroadcastManager()->Broadcast(attach, __FILE__, __LINE__);
    EXPECT_TRUE(onZombie(spear));
    EXPECT_FALSE(onZombie(tip));
    spear->GetExtension()->AsPortableProp()->DetachFromZombie();

    anims->SetSkeleton(previous);
    for (const auto& mine : own) mine->GetOwner()->SetExtension(nullptr);
}

}  // namespace
