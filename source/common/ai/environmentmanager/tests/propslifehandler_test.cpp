// The props life handler: the fade of a dying prop, its removal request (retried while it cannot be
// sent, held while a bullet targets it) and the bound on loose props.
#include <gtest/gtest.h>

#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

// Replaces the clock, the sending of removals and the bullet test, so a test can step time by hand
// and make a removal fail or wait. No scene is needed.
class cLifeEnvironment : public cEnvironmentManager {
public:
    cLifeEnvironment() : cEnvironmentManager(nullptr) {}
    float GetLifeClock() const override { return mNow; }
    // A slot is recorded only when the request goes out. Returning false tells the handler that
    // the prop is still its concern and must be asked for again.
    bool SendPropRemoval(cDynamicProp& prop) override {
        if (!mCanSend) return false;
        mRemoved.push_back(prop.GetSlot());
        return true;
    }
    // With mTargeted null no real prop matches, so by default nothing is held back.
    bool IsPropTargetedByBullet(const cDynamicProp* prop) const override { return prop == mTargeted; }
    float mNow = 10.0f;
    bool mCanSend = true;
    const cDynamicProp* mTargeted = nullptr;
    std::vector<int32_t> mRemoved;
};

class PropsLifeHandlerTest : public ::testing::Test {
protected:
    cDynamicProp* Make() {
        tDynamicPropParams params;
        params.mName = "Plank";
        return mManager.CreateDynamicProp(params);
    }
    // The clock is moved before the update because the handler reads it during the update.
    void At(float now) {
        mManager.mNow = now;
        mManager.UpdatePropLives();
    }
    cLifeEnvironment mManager;
    cPropsLifeHandler& Life() { return mManager.GetLifeHandler(); }
};

TEST_F(PropsLifeHandlerTest, ADyingPropFadesOverAtMostThreeQuartersOfASecondThenIsRemoved) {
    cDynamicProp* prop = Make();
    // The delay of 1 second puts the end at 11. The fade takes the last 0.75 of it, so it starts
    // at 10.25.
    Life().ScheduleDeath(nullptr, *prop, 1.0f, true, 10.0f);
    EXPECT_EQ(prop->mLifeState, cPropsLifeHandler::LIFE_DYING);
    EXPECT_NE(prop->mTransform->mFlag2 & cPropsLifeHandler::FLAG2_DYING, 0u);
    EXPECT_FLOAT_EQ(Life().GetLife(prop->GetSlot())->mFadeDuration, 0.75f);
    At(10.2f);
    EXPECT_FLOAT_EQ(prop->mFadeAlpha, 1.0f);  // the first quarter second shows it whole
    At(10.625f);
    // 0.375 seconds of the 0.75 are left, which makes the alpha 0.5.
    EXPECT_NEAR(prop->mFadeAlpha, 0.5f, 1e-4f);
    EXPECT_TRUE(mManager.mRemoved.empty());
    At(11.0f);
    EXPECT_EQ(mManager.mRemoved, std::vector<int32_t>{prop->GetSlot()});
    EXPECT_EQ(prop->mLifeState, cPropsLifeHandler::LIFE_REMOVAL_REQUESTED);
    // The dying bit goes once the request is out, and the state remembers that it was made. The
    // prop still exists here, so the update at 12 shows that a second request is not sent.
    EXPECT_EQ(prop->mTransform->mFlag2 & cPropsLifeHandler::FLAG2_DYING, 0u);
    At(12.0f);
    EXPECT_EQ(mManager.mRemoved.size(), 1u);

    // Half a second fades all the way.
    cDynamicProp* quick = Make();
    // A delay shorter than 0.75 becomes the whole fade: from 20 to 20.5, with 0.25 of 0.5 seconds
    // left at the check.
    Life().ScheduleDeath(nullptr, *quick, 0.5f, true, 20.0f);
    At(20.25f);
    EXPECT_NEAR(quick->mFadeAlpha, 0.5f, 1e-4f);
}

// Killing a prop hung on another lets it go from its parent's slot, and it dies on its own delay.
TEST_F(PropsLifeHandlerTest, AKilledChildLeavesItsParentAndDiesAfterItsDelay) {
    cDynamicProp* parent = Make();
    cDynamicProp* child = Make();
    testsupport::cTestGameObject holder(parent, GAMEOBJECT_NONE, 2);
    testsupport::cTestGameObject hung(child, GAMEOBJECT_PORTABLE_PROP);
    parent->SetExtension(&holder);
    child->SetExtension(&hung);
    // The link has two ends, the parent's attach slot and the child's parent link. The test sets
    // both, and the kill has to undo both, or one object would go on naming the other.
    holder.AttachProp(1, child);
    hung.mParentLink.mParent.SetProp(parent);
    // The end is counted from the manager's clock, still at 10, so the child is due at 10.5.
    mManager.RequestKillProp(child, 0.5f, false, false);
    EXPECT_EQ(holder.GetAttachSlots()[1].mChild.GetProp(), nullptr);
    EXPECT_EQ(hung.mParentLink.mParent.GetProp(), nullptr);
    EXPECT_EQ(child->mLifeState, cPropsLifeHandler::LIFE_DYING);
    At(10.4f);
    EXPECT_TRUE(mManager.mRemoved.empty());
    EXPECT_FLOAT_EQ(child->mFadeAlpha, 1.0f) << "no fade was asked for";
    At(10.5f);
    EXPECT_EQ(mManager.mRemoved, std::vector<int32_t>{child->GetSlot()});
    // The two game objects are locals and die before the fixture's manager, so its props must stop
    // pointing at them first.
    parent->SetExtension(nullptr);
    child->SetExtension(nullptr);
}

// The prop a weapon carries dies with it, on the same delay, unless an actor owns the weapon and it
// is not attached.
TEST_F(PropsLifeHandlerTest, AKilledWeaponTakesItsCompanionAlongUnlessItIsOwnedAndLoose) {
    cGameActor owner(nullptr);
    const struct {
        bool mOwned;
        bool mAttached;
        bool mCompanionDies;
    } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const auto& c : cases) {
        cDynamicProp* prop = Make();
        cDynamicProp* companion = Make();
        cPlayerWeapon weapon(prop);
        prop->SetExtension(&weapon);
        weapon.SetLinkedPropA(companion);
        if (c.mOwned) prop->SetOwnerActor(&owner);
        // An owned weapon still takes its companion along when this bit is set. Only the last row,
        // owned without the bit, spares it.
        if (c.mAttached) weapon.mStateFlags |= cDynamicPropExtension::STATE_ATTACHED;
        mManager.RequestKillProp(prop, 0.5f, true, false);
        EXPECT_EQ(companion->mLifeState == cPropsLifeHandler::LIFE_DYING, c.mCompanionDies) << c.mOwned << c.mAttached;
        if (c.mCompanionDies) {
            // The companion gets the weapon's delay and its fade, not just the dying state.
            EXPECT_FLOAT_EQ(Life().GetLife(companion->GetSlot())->mEndTime, mManager.mNow + 0.5f);
            EXPECT_TRUE(Life().GetLife(companion->GetSlot())->mFade);
        }
        // The weapon ends with this pass of the loop, but its prop stays in the manager through
        // the later ones.
        prop->SetExtension(nullptr);
    }
}

TEST_F(PropsLifeHandlerTest, AnUnsentRemovalIsAskedAgainAndABulletTargetWaits) {
    cDynamicProp* prop = Make();
    Life().ScheduleDeath(nullptr, *prop, 0.0f, false, 10.0f);
    mManager.mCanSend = false;
    At(10.0f);
    // The prop stays in the dying state when the request could not be sent, and that state is what
    // makes the next update try again.
    EXPECT_EQ(prop->mLifeState, cPropsLifeHandler::LIFE_DYING);
    mManager.mCanSend = true;
    mManager.mTargeted = prop;
    // Sending works again, but the bullet's target is held until the bullet no longer names it.
    // The death stays due and needs no new schedule.
    At(10.1f);
    EXPECT_TRUE(mManager.mRemoved.empty());
    mManager.mTargeted = nullptr;
    At(10.2f);
    EXPECT_EQ(mManager.mRemoved.size(), 1u);
}

TEST_F(PropsLifeHandlerTest, AboveSeventyLoosePropsTheOldestDiesEachFrame) {
    std::vector<cDynamicProp*> props;
    for (int32_t i = 0; i < 71; ++i) {
        props.push_back(Make());
        // Bit 0x2 marks a prop as loose, and the highlight time serves as its age: the lowest
        // stamp is the oldest.
        props.back()->mTransform->mFlag |= 0x2;
        props.back()->mHighlightTime = 100.0f + static_cast<float>(i);
    }
    // The other stamps run from 100 to 170, so this one is the oldest although five props were
    // made before it. The choice goes by stamp, not by slot.
    props[5]->mHighlightTime = 1.0f;
    At(200.0f);
    EXPECT_EQ(props[5]->mLifeState, cPropsLifeHandler::LIFE_DYING);
    EXPECT_EQ(Life().GetLooseCount(), 71);
    // Debris does not count as loose.
    props[0]->GetDynamicTransform()->mFlag3 |= cDebrisLimiter::FLAG3_DEBRIS;
    mManager.mCanSend = false;  // the victim stays and is picked again
    for (int32_t frame = 0; frame < 3; ++frame) At(200.0f);
    // Without the debris prop the count is 70, which is not above the bound, so these three frames
    // have nothing to choose.
    EXPECT_EQ(Life().GetLooseCount(), 70);
    props[0]->GetDynamicTransform()->mFlag3 = 0;
    // Picked eleven times in a row, the prop gets a fresh stamp and another is picked.
    for (int32_t frame = 0; frame < 11; ++frame) At(200.0f);
    // The fresh stamp moves the stuck victim to the young end. props[0], with its stamp of 100, is
    // then the oldest and goes next.
    EXPECT_FLOAT_EQ(props[5]->mHighlightTime, 200.0f);
    At(200.0f);
    EXPECT_EQ(props[0]->mLifeState, cPropsLifeHandler::LIFE_DYING);
}

}  // namespace

namespace {

TEST(AnimTimeLeft, NoControllerOrNoLayersLeaveNoTime) {
    EXPECT_EQ(GetAnimTimeLeft(nullptr), 0.0f);
    cGameActor actor(nullptr);
    EXPECT_EQ(GetAnimTimeLeft(actor.GetAnimController(0)), 0.0f);
}

TEST_F(PropsLifeHandlerTest, AKillerHoldingThePropKeepsItAliveUntilItsMoveEnds) {
    cGameActor killer(nullptr);
    cAnimStateController* controller = killer.GetAnimController(0);
    controller->SetCurrentWorkspace(1);
    cAnimStateWorkspace* move = controller->GetCurrentWorkspace();
    // A move of 120 frames at 30 a second, a quarter played: 3 seconds left.
    cAnimRef ref;
    tAnimation clip;
    clip.mNumFrames = 120;
    // A reference to the workspace's own pointer, so the assignment below puts the poser into the
    // workspace.
    cAnimationPoser*& poser = move->mLayers[0].mPosers[POSE_CHANNEL_ROOT];  // the workspace keeps it
    poser = CreateAnimationPoser(nullptr);
    poser->SetAnimationKeepTime(&clip);
    move->mLayerCount = 1;
    move->mLayers[0].mAnimRef = &ref;
    move->mLayerRequests[0].mAnimRef = &ref;
    move->mTime = 0.25f;
    cDynamicProp* held = Make();
    testsupport::cTestGameObject part(held, GAMEOBJECT_PORTABLE_PROP);
    part.mParentLink.mParent.SetActor(&killer);
    held->SetExtension(&part);
    cDynamicProp* dropped = Make();
    // The end is 10 plus the longer of the delay and the 3 seconds left in the move: 13 for a
    // delay of 1 and 15 for a delay of 5. States 62 and 891 ignore the move and give 11, state 136
    // does not, and the prop the killer does not hold gets its plain delay.
    const struct {
        cDynamicProp* mProp;
        float mDelay;
        int32_t mState;
        float mEnd;
    } cases[] = {{held, 1.0f, 0, 13.0f},   {held, 5.0f, 0, 15.0f},   {held, 1.0f, 62, 11.0f},
                 {held, 1.0f, 891, 11.0f}, {held, 1.0f, 136, 13.0f}, {dropped, 1.0f, 0, 11.0f}};
    for (const auto& c : cases) {
        PutInAnimState(killer, c.mState);
        Life().ScheduleDeath(&killer, *c.mProp, c.mDelay, false, 10.0f);
        EXPECT_FLOAT_EQ(Life().GetLife(c.mProp->GetSlot())->mEndTime, c.mEnd) << c.mDelay << " " << c.mState;
    }
    held->SetExtension(nullptr);
    // The animation reference and the clip are destroyed before the killer, whose workspace still
    // points at them, so the workspace is emptied first.
    move->Reset();
}

}  // namespace
