// The automated player's fighting and interaction steps over a player actor of a game test world: the
// attack spacing and ranges, the presses and log lines of the regular and charge attacks, the gun's
// bursts, swings and throws, the strike at a named prop with its draws on a scripted generator, and
// the pick-ups, uses, doors, survivors and party walks. Broadcasts go to a recording sink.
#include "source/common/ai/playerai/playeraiautovardo.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/clothingprops.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

struct tSent {
    int32_t mType;
    int32_t mDetail;  // the drop flag, the attach type, the engagement's action
};
std::vector<tSent> gSent;

void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t) {
    int32_t detail = 0;
    switch (event.mBroadcastType) {
        case cPrepForPlayerPropAttachmentBroadcastEvent::TYPE:
            detail = static_cast<cPrepForPlayerPropAttachmentBroadcastEvent&>(event).mFlag ? 1 : 0;
            break;
        case 20:
            detail = static_cast<cAttachPropToPlayerBroadcastEvent&>(event).mAttachType;
            break;
        case cPropEngagmentBroadcastEvent::TYPE:
            detail = static_cast<cPropEngagmentBroadcastEvent&>(event).mAction;
            break;
        default: break;
    }
    gSent.push_back({event.mBroadcastType, detail});
}

int32_t SentOf(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : gSent) count += sent.mType == type ? 1 : 0;
    return count;
}

// The automated player with the clock, the melee selection, the item's proposal, the held prop's
// kinds, the presses, the generator and the logs in the test's hands.
class cTestAutoVardo : public AutoVardo {
public:
    cTestAutoVardo(cScene* scene) : AutoVardo(scene, LOGIC_ID) { mContext.mSend = RecordSend; }
    using AutoVardo::Execute;
    using AutoVardo::tHeldPropKinds;
    float mNow = 10.0f;
    bool mMelee = false;
    int32_t mMeleeCalls = 0;
    const tItemAction* mProposal = nullptr;
    int32_t mProposalIndex = -1;
    tHeldPropKinds mKinds;
    bool mSpecialInput = false;
    bool mPickUpTransition = true;
    bool mWeaponMode = false;
    int32_t mMiniGame = -1;
    bool mHost = true;
    bool mJoinPrompt = false;
    bool mSilenced = false;
    std::vector<int32_t> mPresses;
    std::deque<int32_t> mDraws;
    int32_t mDrawCount = 0;
    float mPause = 1.51f;
    std::vector<float> mPauseRange;
    std::vector<float> mCleared;
    std::vector<std::string> mLogged;

protected:
    float Now() const override { return mNow; }
    bool IsLoggingSilenced() const override { return mSilenced; }
    void Log(const char* text) override { mLogged.push_back(text); }
    bool MeleeMove(cGameActor&, tActorCommand& command) override {
        ++mMeleeCalls;
        if (mMelee) command.mType = GOAL_ATTACK;
        return mMelee;
    }
    const tItemAction* ProposedItemAction(cGameActor&, int32_t& index) override {
        index = mProposalIndex;
        return mProposal;
    }
    tHeldPropKinds HeldPropKinds(const cDynamicProp&) const override { return mKinds; }
    bool CanUseSpecialInput(const cGameActor&) const override { return mSpecialInput; }
    bool UpperBodyHasTransition(const cGameActor&, int32_t key) const override {
        return key == 458 && mPickUpTransition;
    }
    bool IsWeaponModeSet() const override { return mWeaponMode; }
    int32_t CurrentMiniGame() const override { return mMiniGame; }
    bool IsHostOrOfflineHere() const override { return mHost; }
    bool TakeJoinPrompt(cGameActor&) override {
        const bool prompt = mJoinPrompt;
        mJoinPrompt = false;
        return prompt;
    }
    void PressAction(cGameActor& actor, int32_t action) override {
        mPresses.push_back(action);
        AutoVardo::PressAction(actor, action);
    }
    int32_t RandomInt(int32_t n) override {
        ++mDrawCount;
        if (mDraws.empty()) return 0;
        const int32_t draw = mDraws.front();
        mDraws.pop_front();
        return draw < n ? draw : 0;
    }
    float RandomFloatRange(float low, float high) override {
        mPauseRange = {low, high};
        return mPause;
    }
    void DestroyZombiesInRadius(const COORD3&, float radius) override { mCleared.push_back(radius); }
};

class AutoVardoSteps : public ::testing::Test {
protected:
    AutoVardoSteps() {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->mControllerIndex = 0;
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        Status().SetHealth(100.0f);
        mOther = mWorld.ActivePlayer(1);
        PutInAnimState(mPlayer, 891);
        mLogic.Reset();
        mLogic.mLastAttackTime = 0.0f;
        gSent.clear();
        mWeaponItem = testsupport::MakeItem<cPlayerWeaponItem>("Bat");
        mPortable = testsupport::MakeItem<cPortableItem>("Crate");
    }
    ~AutoVardoSteps() override {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mObjects.clear();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cDynamicProp* MakeProp(const char* name, const COORD3& at, const cBaseItem* item) {
        cDynamicProp* prop = testsupport::MakeNamedProp(Environment(), name, at);
        if (item != nullptr) prop->SetItemDefinition(item);
        mProps.push_back(prop);
        return prop;
    }
    template <typename T>
    T* MakeObject(const char* name, const cBaseItem* item) {
        cDynamicProp* prop = MakeProp(name, COORD3(0.0f, 0.0f, 1.0f), item);
        auto object = std::make_unique<T>(prop);
        T* raw = object.get();
        prop->SetExtension(raw);
        mObjects.push_back(std::move(object));
        return raw;
    }
    cDynamicProp* MakePortable(const char* name, const COORD3& at) {
        cDynamicProp* prop = MakeProp(name, at, mPortable.get());
        prop->mTransform->mFlag |= cDynamicProp::FLAG_INTERACTIVE | cDynamicProp::FLAG_MAY_BE_PICKED_UP;
        return prop;
    }
    void Hold(cDynamicProp* prop) { Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop); }
    // A held weapon whose definition offers item action records.
    cDynamicProp* HoldWeapon() {
        cDynamicProp* prop = MakeProp("Bat", COORD3(0.0f, 1.0f, 0.0f), mWeaponItem.get());
        prop->mDurability = 50.0f;
        Hold(prop);
        return prop;
    }
    // The other player as the current target, at the distance straight ahead.
    void TargetActorAt(float distance) {
        mOther->SetPosition(COORD3(0.0f, 0.0f, distance));
        mLogic.mTarget.Clear();
        mLogic.mTarget.mActor = tActorHandle::Of(mOther);
        mLogic.mTarget.mDistance = distance;
        mLogic.mTarget.mOffset = COORD3(0.0f, 0.0f, distance);
    }
    bool Attack(tActorCommand& command) { return mLogic.AttackZombie(*mPlayer, command); }

    cGameWorld mWorld;
    bool mOwnFactory = false;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mOther = nullptr;
    cTestAutoVardo mLogic{&mWorld.Scene()};
    std::unique_ptr<cPlayerWeaponItem> mWeaponItem;
    std::unique_ptr<cPortableItem> mPortable;
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cDynamicPropExtension>> mObjects;
};

// ---- Fighting ----

// Two attacks lie at least 0.55 s of scene time apart, however often the step is asked.
TEST_F(AutoVardoSteps, AttacksAreAtLeastAFiftyFiveHundredthsOfASecondApart) {
    TargetActorAt(0.5f);
    const struct {
        float mNow;
        bool mAttacks;
    } frames[] = {{10.0f, true}, {10.3f, false}, {10.54f, false}, {10.56f, true}, {10.6f, false}, {11.2f, true}};
    for (const auto& frame : frames) {
        mLogic.mNow = frame.mNow;
        tActorCommand command;
        EXPECT_EQ(Attack(command), frame.mAttacks) << frame.mNow;
        EXPECT_EQ(command.mType == GOAL_ATTACK, frame.mAttacks) << frame.mNow;
    }
    EXPECT_FLOAT_EQ(mLogic.mLastAttackTime, 11.2f);
}

// Within reach (1.0 bare-handed, 1.5 with item actions, strictly) the target is struck; beyond it the
// player chases while the mode's range is above the distance, and otherwise does nothing.
TEST_F(AutoVardoSteps, TheReachIsStrictAndTheChaseFollowsTheModesRange) {
    struct tCase {
        const char* mName;
        bool mWeapon;
        int32_t mMode;
        float mDistance;
        bool mStrikes;
        bool mChases;
    };
    const tCase cases[] = {
        {"bare, within reach", false, AutoVardo::MODE_LOUNGER, 0.99f, true, false},
        {"bare, at the reach: chase", false, AutoVardo::MODE_LOUNGER, 1.0f, false, true},
        {"bare, at the mode's range: nothing", false, AutoVardo::MODE_LOUNGER, 3.0f, false, false},
        {"mission mode, at its range of 1", false, AutoVardo::MODE_MISSION_MASTER, 1.0f, false, false},
        {"zombie killer chases far", false, AutoVardo::MODE_ZOMBIE_KILLER, 9.9f, false, true},
        {"weapon, within its reach of 1.5", true, AutoVardo::MODE_LOUNGER, 1.49f, true, false},
        {"weapon, at its reach: chase", true, AutoVardo::MODE_LOUNGER, 1.5f, false, true},
    };
    for (const tCase& c : cases) {
        Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle{};
        if (c.mWeapon) HoldWeapon();
        mLogic.mMode = c.mMode;
        mLogic.mMelee = true;
        mLogic.mLastAttackTime = 0.0f;
        mLogic.mDestination = COORD3(0.0f, 0.0f, 0.0f);
        mLogic.mLastStepPosition = COORD3(5.0f, 5.0f, 5.0f);
        TargetActorAt(c.mDistance);
        tActorCommand command;
        const bool answer = Attack(command);
        if (c.mStrikes) {
            EXPECT_TRUE(answer) << c.mName;
        }
        EXPECT_EQ(command.mType == GOAL_ATTACK, c.mStrikes) << c.mName;
        EXPECT_EQ(mLogic.mDestination.z == c.mDistance, c.mChases) << c.mName;
        EXPECT_EQ(mLogic.mLastStepPosition.x == 0.0f, c.mChases) << c.mName << ": the chase restarts the stuck step";
    }
}

// A zombie target is struck only while it is in play, bodied, alive and of body type 0; the strike
// faces it.
TEST_F(AutoVardoSteps, AZombieTargetMustBeInPlayBodiedAndAlive) {
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    tZombiePhysicsEntry body;
    zombie.mPhysicsProxy = &body;
    zombie.SetPosition(COORD3(0.5f, 0.0f, 0.5f), false);
    auto target = [&]() {
        mLogic.mTarget.Clear();
        mLogic.mTarget.mZombie = tZombieHandle::Of(&zombie);
        mLogic.mTarget.mDistance = 0.7f;
        mLogic.mLastAttackTime = 0.0f;
    };
    target();
    tActorCommand command;
    ASSERT_TRUE(Attack(command));
    EXPECT_NEAR(command.mAttack.mHeading, 0.7853982f, 1e-5f);
    zombie.mHealth = -1.0f;
    target();
    EXPECT_FALSE(Attack(command)) << "dead";
    zombie.mHealth = 100.0f;
    zombie.mPhysicsProxy = nullptr;
    target();
    EXPECT_FALSE(Attack(command)) << "no body";
    zombie.mPhysicsProxy = &body;
    zombie.TakeOutOfPlay();
    target();
    EXPECT_FALSE(Attack(command)) << "given back";
    zombie.mPhysicsProxy = nullptr;
}

// Bare hands ask for the hooks in the zombie killer and vehicle test modes, the default move in every
// other, stamped now; mode 4 clears the zombies around the player on one draw in five.
TEST_F(AutoVardoSteps, BareHandsChooseTheirMoveByModeAndTheMissionModeClearsOnADrawOfTwo) {
    const struct {
        int32_t mMode;
        int32_t mMove;
    } cases[] = {{AutoVardo::MODE_ZOMBIE_KILLER, 16}, {AutoVardo::MODE_COOP_VEHICLE, 16}, {AutoVardo::MODE_LOUNGER, 5},
                 {AutoVardo::MODE_EXPLORER, 5},       {AutoVardo::MODE_MISSION_MASTER, 5}};
    for (const auto& c : cases) {
        mLogic.mMode = c.mMode;
        mLogic.mLastAttackTime = 0.0f;
        TargetActorAt(0.5f);
        tActorCommand command;
        ASSERT_TRUE(Attack(command)) << c.mMode;
        EXPECT_EQ(Status().mRequestedMoveId, c.mMove) << c.mMode;
        EXPECT_FLOAT_EQ(Status().mRequestedMoveTime, mLogic.mNow) << c.mMode;
        EXPECT_TRUE(command.mAttack.mBytes[0]) << c.mMode << ": the target flag";
        EXPECT_STREQ(mLogic.GetActionName().GetText(), "Attack Zombie");
    }
    mLogic.mMode = AutoVardo::MODE_MISSION_MASTER;
    mLogic.mCleared.clear();
    mLogic.mDraws = {2, 1, 4};
    for (int32_t frame = 0; frame < 3; ++frame) {
        mLogic.mNow += 1.0f;
        tActorCommand command;
        ASSERT_TRUE(Attack(command));
    }
    ASSERT_EQ(mLogic.mCleared.size(), 1u);
    EXPECT_FLOAT_EQ(mLogic.mCleared[0], 3.0f);
}

// The regular attack presses the quick attack and its timed release, asks the on-foot melee selection
// and logs the weapon; a selection that takes nothing leaves no command.
TEST_F(AutoVardoSteps, TheRegularAttackPressesAndLogsThroughTheMeleeSelection) {
    HoldWeapon();
    TargetActorAt(1.0f);
    mLogic.mMelee = true;
    mLogic.mLastWasCharge = true;
    tActorCommand command;
    ASSERT_TRUE(Attack(command));
    EXPECT_EQ(mLogic.mPresses, (std::vector<int32_t>{4, 11}));
    const cPlayerInterface::tSlot* slot = mWorld.Scene().GetPlayerInterface()->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mActions[4].mPressed, 1);
    EXPECT_EQ(slot->mActions[11].mPressed, 1);
    ASSERT_EQ(mLogic.mLogged.size(), 1u);
    EXPECT_EQ(mLogic.mLogged[0], "AutoVardo: Attacks with 'Bat' (reg atk), dur: 50.00, atk_idx: -1\n");
    EXPECT_FALSE(mLogic.mLastWasCharge);

    // Nothing selected: no command, no log; silenced logging says nothing either way.
    mLogic.mNow += 1.0f;
    mLogic.mMelee = false;
    tActorCommand none;
    none.mType = GOAL_RUN;
    EXPECT_FALSE(Attack(none));
    EXPECT_EQ(none.mType, GOAL_NONE);
    EXPECT_FLOAT_EQ(mLogic.mLastAttackTime, mLogic.mNow);
    mLogic.mNow += 1.0f;
    mLogic.mMelee = true;
    mLogic.mSilenced = true;
    tActorCommand silent;
    EXPECT_TRUE(Attack(silent));
    EXPECT_EQ(mLogic.mLogged.size(), 1u);
}

// The on-foot melee selection the attacks run: the item's proposal becomes the current action and is
// played; a finished one older than 0.7 s is dropped, the held kinds need their button, and the spray
// the upper body plays ends with its button let go.
class cMeleeOnFoot : public cPlayerAIOnFootLogic {
public:
    using cPlayerAIOnFootLogic::cPlayerAIOnFootLogic;
    tMeleeProposal mProposal;
    std::set<int32_t> mHeld;
    float mNow = 10.0f;

protected:
    bool IsActionPressed(const cGameActor&, int32_t, bool) override { return false; }
    bool IsActionHeld(const cGameActor&, int32_t action) override { return mHeld.count(action) != 0; }
    bool GetTargetA(const cGameActor&, COORD3&, float&) override { return false; }
    float Now() const override { return mNow; }
    bool IsWeaponAimActive() const override { return false; }
    tMeleeProposal ProposeMeleeAction(const cGameActor&) override { return mProposal; }
    bool HeldItemHasActions(const cGameActor&) override { return true; }
};

TEST_F(AutoVardoSteps, TheMeleeSelectionDropsStaleAndReleasedActions) {
    cMeleeOnFoot onFoot(&mWorld.Scene(), 7);
    onFoot.Reset();
    PutInAnimState(mPlayer, 298);
    tItemAction action;
    action.mButton = 45;
    auto select = [&](int32_t kind, int32_t desired) {
        onFoot.Memory(*mPlayer).ClearMeleeAction();
        action.mDesiredState = desired;
        onFoot.mProposal = tMeleeProposal{&action, 3, kind, false, 0};
        tActorCommand command;
        const bool answer = onFoot.HandleMeleeMove(*mPlayer, command, false);
        return answer && command.mType == GOAL_ATTACK && command.mAttack.mWord == 3;
    };
    auto again = [&]() {
        tActorCommand command;
        return onFoot.HandleMeleeMove(*mPlayer, command, false);
    };
    EXPECT_TRUE(select(0, 400));
    // A finished move (no state to play) stays for 0.7 s, then goes.
    onFoot.mNow = 10.0f;
    EXPECT_TRUE(select(0, 891));
    onFoot.mNow = 10.6f;
    EXPECT_TRUE(again());
    onFoot.mNow = 10.8f;
    EXPECT_FALSE(again());
    EXPECT_EQ(onFoot.Memory(*mPlayer).mMeleeAction, nullptr);
    // The held kinds need their button.
    onFoot.mNow = 20.0f;
    EXPECT_FALSE(select(23, 400));
    onFoot.mHeld = {45};
    EXPECT_TRUE(select(23, 400));
    // The spray in the upper body's spray state ends with its button let go.
    onFoot.mHeld.clear();
    mPlayer->GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER)->mCurrentState = 724;
    EXPECT_FALSE(select(724, 400));
    onFoot.mHeld = {45};
    EXPECT_TRUE(select(724, 400));
    onFoot.mHeld.clear();
    mPlayer->GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER)->mCurrentState = 891;
    EXPECT_TRUE(select(724, 400));
}

// A weapon with a charge attack alternates: the charge waits for a ready stance, presses the charge,
// plays the proposed charge action and logs it; the next attack is a regular one.
TEST_F(AutoVardoSteps, AChargeAttackIsFollowedByARegularOne) {
    cDynamicProp* weapon = HoldWeapon();
    (void)weapon;
    TargetActorAt(1.0f);
    tItemAction charge;
    charge.mButton = 8;
    charge.mDesiredState = 300;
    mLogic.mProposal = &charge;
    mLogic.mProposalIndex = 2;
    mLogic.mMelee = true;
    mLogic.mHasChargeAttack = true;
    mLogic.mChargeToggle = false;

    // Running, not in a ready stance: the charge is held.
    PutInAnimState(mPlayer, 298);
    tActorCommand wait;
    EXPECT_TRUE(Attack(wait));
    EXPECT_TRUE(mLogic.mCharging);
    EXPECT_EQ(mLogic.mMeleeCalls, 0);

    // Ready: the charge plays while still charging.
    mLogic.mCharging = false;
    PutInAnimState(mPlayer, 62);
    mLogic.mNow += 1.0f;
    tActorCommand command;
    ASSERT_TRUE(Attack(command));
    EXPECT_EQ(mLogic.mPresses, (std::vector<int32_t>{8}));
    EXPECT_EQ(command.mType, GOAL_ATTACK);
    EXPECT_EQ(command.mAttack.mState, 300);
    EXPECT_EQ(command.mAttack.mWord, 2);
    EXPECT_TRUE(mLogic.mLastWasCharge);
    EXPECT_EQ(Status().mItemAction, &charge);
    ASSERT_EQ(mLogic.mLogged.size(), 1u);
    EXPECT_EQ(mLogic.mLogged[0], "AutoVardo: Attacks with 'Bat' (charge atk), dur: 50.00\n");

    // Within 0.55 s nothing; after it the regular attack.
    mLogic.mNow += 0.5f;
    tActorCommand early;
    EXPECT_FALSE(Attack(early));
    mLogic.mNow += 0.1f;
    mLogic.mPresses.clear();
    tActorCommand regular;
    ASSERT_TRUE(Attack(regular));
    EXPECT_EQ(mLogic.mPresses, (std::vector<int32_t>{4, 11}));
    EXPECT_FALSE(mLogic.mLastWasCharge);

    // A proposal that is no charge action stands the player; the charge toggle forces regular ones.
    charge.mButton = 4;
    mLogic.mNow += 1.0f;
    mLogic.mPresses.clear();
    tActorCommand stand;
    EXPECT_TRUE(Attack(stand));
    EXPECT_NE(stand.mType, GOAL_ATTACK);
    EXPECT_FALSE(mLogic.mLastWasCharge);
    mLogic.mChargeToggle = true;
    mLogic.mNow += 1.0f;
    mLogic.mPresses.clear();
    tActorCommand toggled;
    ASSERT_TRUE(Attack(toggled));
    EXPECT_EQ(mLogic.mPresses, (std::vector<int32_t>{4, 11}));

    // Charging in the release state after a charge: the charge ends.
    mLogic.mChargeToggle = false;
    mLogic.mCharging = true;
    mLogic.mLastWasCharge = true;
    mPlayer->GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER)->mCurrentState = 27;
    mLogic.mNow += 1.0f;
    tActorCommand released;
    EXPECT_TRUE(Attack(released));
    EXPECT_FALSE(mLogic.mCharging);
}

// The gun: a shot record for every shot, fired only in a shooting state, bursts of trunc(rate) shots
// 1/rate apart and a pause drawn from [1, 5) after each; the gun never runs dry.
class AutoVardoGun : public AutoVardoSteps {
protected:
    AutoVardoGun() {
        mItem = testsupport::MakeItem<cFirearmItem>("Rifle");
        mItem->mMaxBulletsPerClip = 12;
        mItem->mFiringRate = 3.2f;
        mProp = MakeProp("Rifle", COORD3(0.0f, 1.0f, 0.0f), mItem.get());
        mGun = std::make_unique<cGun>(mProp);
        mProp->SetExtension(mGun.get());
        mGun->SetItemDefinition(mItem.get());
        Status().SetHeldObjectByBone(mProp, BONE_RIGHT_HAND_PROP);
        PutInAnimState(mPlayer, 291);
        TargetActorAt(5.0f);
    }
    ~AutoVardoGun() override { mProp->SetExtension(nullptr); }
    std::unique_ptr<cFirearmItem> mItem;
    std::unique_ptr<cGun> mGun;
    cDynamicProp* mProp = nullptr;
};

TEST_F(AutoVardoGun, ShotsComeInBurstsAndTheGunNeverEmpties) {
    mGun->mTotalAmmunition = 0;
    std::vector<int32_t> shotFrames;
    for (int32_t frame = 1; frame <= 140; ++frame) {
        const size_t before = gSent.size();
        tActorCommand command;
        const bool answer = mLogic.ShootZombie(*mPlayer, command);
        if (gSent.size() > before) {
            shotFrames.push_back(frame);
            EXPECT_TRUE(answer);
            EXPECT_EQ(command.mType, GOAL_SHOOT);
            EXPECT_EQ(gSent.back().mType, cGunShotFiredBroadcastEvent::TYPE);
        }
    }
    // The first shot starts a pause (1.51 s: 46 frames of 1/30); then 3 shots 1/3.2 s (10 frames)
    // apart, and the pause again.
    EXPECT_EQ(shotFrames, (std::vector<int32_t>{1, 47, 57, 67, 113, 123, 133}));
    EXPECT_EQ(mLogic.mPauseRange, (std::vector<float>{1.0f, 5.0f}));
    EXPECT_EQ(mGun->mTotalAmmunition, 12);
    EXPECT_FLOAT_EQ(mGun->mLastShotTime, mLogic.mNow) << "each shot is stamped on the gun";
    EXPECT_STREQ(mLogic.GetActionName().GetText(), "Shoot Zombie");
}

TEST_F(AutoVardoGun, OutsideTheShootingStatesTheGunAimsWithoutFiring) {
    PutInAnimState(mPlayer, 891);
    mLogic.mTarget.mOffset = COORD3(1.0f, 0.0f, 1.0f);
    tActorCommand command;
    EXPECT_TRUE(mLogic.ShootZombie(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_SHOOT);
    EXPECT_NEAR(command.mShoot.mAimHeading, 0.7853982f, 1e-5f);
    EXPECT_TRUE(gSent.empty());
    // The attack step hands a held gun to the shot.
    mLogic.mShotDelay = 0.0f;
    PutInAnimState(mPlayer, 291);
    tActorCommand attack;
    EXPECT_TRUE(Attack(attack));
    EXPECT_EQ(SentOf(cGunShotFiredBroadcastEvent::TYPE), 1);
}

// A held gun shoots the prop a mission names.
TEST_F(AutoVardoGun, AGunShootsTheNamedProp) {
    cDynamicProp* target = MakeProp("Target", COORD3(2.0f, 0.0f, 2.0f), mPortable.get());
    Status().mUseTarget = target;
    mLogic.mTargetItemNameHash = HashName("Crate");
    mLogic.mRequestDestroyItem = true;
    tActorCommand command;
    ASSERT_TRUE(mLogic.DestroyItem(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_SHOOT);
    EXPECT_NEAR(command.mShoot.mAimHeading, 0.7853982f, 1e-5f);
    EXPECT_STREQ(mLogic.GetActionName().GetText(), "Shoot Prop");
    EXPECT_EQ(SentOf(cGunShotFiredBroadcastEvent::TYPE), 1);
}

// Swings and throws carry one flag, chosen from what the held prop reports and its item kind.
TEST_F(AutoVardoSteps, SwingsAndThrowsCarryTheirFlag) {
    auto bowling = testsupport::MakeItem<cPortableItem>(GetItemKindName(71));
    auto golf = testsupport::MakeItem<cPortableItem>(GetItemKindName(88));
    cDynamicProp* crate = MakeProp("Crate", COORD3(0.0f, 1.0f, 0.0f), mPortable.get());
    cDynamicProp* ball = MakeProp("Ball", COORD3(0.0f, 1.0f, 0.0f), bowling.get());
    cDynamicProp* club = MakeProp("Club", COORD3(0.0f, 1.0f, 0.0f), golf.get());
    TargetActorAt(2.0f);
    using tKinds = cTestAutoVardo::tHeldPropKinds;
    // Which of the throw goal's flags is set: -1 for the catch (no flag), 4 for normal (none of them).
    auto flagOf = [](const tActorCommand& command) {
        if (command.mThrow.mCatch) return -1;
        for (int32_t i = 0; i < 4; ++i)
            if (command.mThrow.mKinds[i]) return i;
        return 4;
    };
    struct tCase {
        const char* mName;
        cDynamicProp* mProp;
        tKinds mKinds;
        int32_t mFlag;
    };
    tKinds special;
    special.mSpecialProp = true;
    tKinds swing;
    swing.mHasSwingKind = true;
    tKinds alternate = swing;
    alternate.mAlternateForm = true;
    const tCase swings[] = {
        {"special prop", crate, special, 0},      {"swing kind: normal", crate, swing, 4},
        {"alternate form", crate, alternate, 3}, {"no swing kind: no flag", crate, tKinds{}, -1},
        {"the bowling ball", ball, swing, 2},
    };
    for (const tCase& c : swings) {
        Hold(c.mProp);
        mLogic.mKinds = c.mKinds;
        tActorCommand command;
        ASSERT_TRUE(mLogic.SwingAtTarget(*mPlayer, command)) << c.mName;
        EXPECT_EQ(command.mType, GOAL_THROW) << c.mName;
        EXPECT_EQ(command.mThrow.mProp, c.mProp) << c.mName;
        EXPECT_EQ(flagOf(command), c.mFlag) << c.mName;
    }
    // A swing-kind prop goes to the swing from the attack step.
    Hold(crate);
    mLogic.mKinds = swing;
    tActorCommand attack;
    EXPECT_TRUE(Attack(attack));
    EXPECT_EQ(attack.mType, GOAL_THROW);

    // Throws: golf and bowling aims by kind, no flag while the upper body throws already; props that
    // swing, are busy or may not be thrown are kept.
    mLogic.mKinds = tKinds{};
    const tCase throws[] = {{"plain", crate, tKinds{}, 4}, {"golf club", club, tKinds{}, 1}, {"bowling", ball, tKinds{}, 2}};
    for (const tCase& c : throws) {
        Hold(c.mProp);
        tActorCommand command;
        ASSERT_TRUE(mLogic.ThrowAtTarget(*mPlayer, command)) << c.mName;
        EXPECT_EQ(flagOf(command), c.mFlag) << c.mName;
    }
    mPlayer->GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER)->mCurrentState = 807;
    tActorCommand during;
    ASSERT_TRUE(mLogic.ThrowAtTarget(*mPlayer, during));
    EXPECT_EQ(flagOf(during), -1);
    tKinds busy;
    busy.mBusy = true;
    tKinds kept;
    kept.mMayBeThrown = false;
    for (const tKinds& kinds : {swing, special, busy, kept}) {
        mLogic.mKinds = kinds;
        tActorCommand command;
        EXPECT_FALSE(mLogic.ThrowAtTarget(*mPlayer, command));
    }
}

// The strike at a named prop: only on the request and for a prop of that item; an item action drawn
// from the first five, drawn again while it has no button (ten more draws at most).
TEST_F(AutoVardoSteps, DestroyingANamedPropDrawsAnItemActionWithAButton) {
    cDynamicProp* target = MakeProp("Target", COORD3(0.0f, 0.0f, 2.0f), mPortable.get());
    Status().mUseTarget = target;
    mLogic.mTargetItemNameHash = HashName("Crate");
    tActorCommand idle;
    EXPECT_FALSE(mLogic.DestroyItem(*mPlayer, idle)) << "no request";

    mLogic.mRequestDestroyItem = true;
    mLogic.mTargetItemNameHash = HashName("Other");
    EXPECT_FALSE(mLogic.DestroyItem(*mPlayer, idle));
    EXPECT_TRUE(mLogic.mRequestDestroyItem) << "another item keeps the request";
    mLogic.mTargetItemNameHash = HashName("Crate");

    // Bare hands: the default move at the prop.
    tActorCommand bare;
    ASSERT_TRUE(mLogic.DestroyItem(*mPlayer, bare));
    EXPECT_FALSE(mLogic.mRequestDestroyItem);
    EXPECT_EQ(bare.mType, GOAL_ATTACK);
    EXPECT_EQ(Status().mRequestedMoveId, 5);
    EXPECT_NEAR(bare.mAttack.mHeading, 0.0f, 1e-6f);
    EXPECT_STREQ(mLogic.GetActionName().GetText(), "Destroy Item");

    // A weapon with buttons on actions 3 only: the draws 0, 1 and 3 take three draws.
    mWeaponItem->mActions[3].mButton = 4;
    mWeaponItem->mActions[3].mDesiredState = 410;
    HoldWeapon();
    mLogic.mRequestDestroyItem = true;
    mLogic.mDraws = {0, 1, 3};
    mLogic.mDrawCount = 0;
    tActorCommand weapon;
    ASSERT_TRUE(mLogic.DestroyItem(*mPlayer, weapon));
    EXPECT_EQ(mLogic.mDrawCount, 3);
    EXPECT_EQ(weapon.mAttack.mWord, 3);
    EXPECT_EQ(weapon.mAttack.mState, 410);

    // No draw finds a button: eleven draws, then nothing.
    mLogic.mRequestDestroyItem = true;
    mLogic.mDraws = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    mLogic.mDrawCount = 0;
    tActorCommand none;
    none.mType = GOAL_RUN;
    EXPECT_FALSE(mLogic.DestroyItem(*mPlayer, none));
    EXPECT_EQ(mLogic.mDrawCount, 11);
    EXPECT_EQ(none.mType, GOAL_NONE);
}

TEST_F(AutoVardoSteps, TheSpecialInputMoveNeedsItsState) {
    tActorCommand command;
    EXPECT_FALSE(mLogic.SpecialMoveInState(*mPlayer, command));
    mLogic.mSpecialInput = true;
    EXPECT_TRUE(mLogic.SpecialMoveInState(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_CONSUME);
}

// ---- Interactions ----

// A pick-up request lasts a second of scene time; the height class follows the automated player's own
// two- and four-foot thresholds; holding something sends the attachment's preparation.
TEST_F(AutoVardoSteps, APickUpRequestLastsASecondWithItsHeightClasses) {
    const struct {
        float mHeight;
        int32_t mClass;
    } heights[] = {{0.3f, 0}, {0.6096f, 0}, {0.7f, 1}, {1.2192f, 1}, {1.3f, 2}};
    for (const auto& h : heights) {
        cDynamicProp* prop = MakePortable("Crate", COORD3(0.0f, h.mHeight, 1.0f));
        Status().mUseTarget = prop;
        Status().mPickUpStartTime = -1.0f;
        mLogic.mRequestPickUp = true;
        tActorCommand command;
        ASSERT_TRUE(mLogic.PickUpItem(*mPlayer, command)) << h.mHeight;
        EXPECT_EQ(command.mType, GOAL_PICKUP);
        EXPECT_EQ(command.mPickup.mTarget, prop);
        EXPECT_EQ(command.mPickup.mWord, h.mClass) << h.mHeight;
        EXPECT_FALSE(mLogic.mRequestPickUp);
    }
    EXPECT_STREQ(mLogic.GetActionName().GetText(), "Pick Up Item");
    EXPECT_EQ(mLogic.mPickupScanIndex, 5);

    // Still within the second: it goes on; the upper body must be able to pick up.
    mLogic.mNow += 0.9f;
    tActorCommand later;
    EXPECT_TRUE(mLogic.PickUpItem(*mPlayer, later));
    mLogic.mPickUpTransition = false;
    EXPECT_FALSE(mLogic.PickUpItem(*mPlayer, later));
    mLogic.mPickUpTransition = true;
    // Holding a prop that is no pick-up candidate: it is dropped for the new one.
    cDynamicProp* held = MakeProp("Held", COORD3(0.0f, 1.0f, 0.0f), nullptr);
    Hold(held);
    EXPECT_TRUE(mLogic.PickUpItem(*mPlayer, later));
    ASSERT_EQ(SentOf(cPrepForPlayerPropAttachmentBroadcastEvent::TYPE), 1);
    EXPECT_EQ(gSent.back().mDetail, 1);
    // Past the second the request lapses.
    mLogic.mNow += 0.2f;
    EXPECT_FALSE(mLogic.PickUpItem(*mPlayer, later));
    EXPECT_FLOAT_EQ(Status().mPickUpStartTime, -1.0f);
    // The target held already is not picked up.
    Status().mPickUpStartTime = mLogic.mNow;
    Hold(Status().mUseTarget);
    EXPECT_FALSE(mLogic.PickUpItem(*mPlayer, later));
}

// The scan walks the prop slots from the scan index; a pick-up request moves it past the prop found,
// so the next scan finds the next flagged prop rather than the same one again.
TEST_F(AutoVardoSteps, ThePickUpScanResumesAfterTheSlotItFound) {
    EXPECT_EQ(mLogic.NextPickupItem(), COORD3(0.0f, 0.0f, 0.0f));
    auto plain = [&]() {
        cDynamicProp* prop = MakeProp("Plain", COORD3(9.0f, 0.0f, 0.0f), mPortable.get());
        prop->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    };
    plain();
    MakePortable("First", COORD3(1.0f, 0.0f, 0.0f));
    plain();
    MakePortable("Second", COORD3(2.0f, 0.0f, 0.0f));
    plain();
    EXPECT_EQ(mLogic.NextPickupItem(), COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mLogic.NextPickupItem(), COORD3(1.0f, 0.0f, 0.0f)) << "no request, same prop";
    mLogic.mRequestPickUp = true;
    tActorCommand command;
    mLogic.PickUpItem(*mPlayer, command);
    EXPECT_EQ(mLogic.NextPickupItem(), COORD3(2.0f, 0.0f, 0.0f));
    mLogic.mRequestPickUp = true;
    mLogic.PickUpItem(*mPlayer, command);
    EXPECT_EQ(mLogic.NextPickupItem(), COORD3(0.0f, 0.0f, 0.0f)) << "nothing after the last";
    mLogic.mPickupScanIndex = 2048;
    EXPECT_EQ(mLogic.NextPickupItem(), COORD3(0.0f, 0.0f, 0.0f));
}

// The use of the interaction target answers false even when it used it (but the button minigame's
// press); the request goes, except with the phone up and on a client facing an engagement prop.
TEST_F(AutoVardoSteps, ActivatingTheTargetAnswersFalseButForTheButtonMinigame) {
    mObjects.clear();
    cButtonProp* button = MakeObject<cButtonProp>("Button", nullptr);
    cPokerTable* table = MakeObject<cPokerTable>("poker_table", nullptr);
    tActorCommand command;
    EXPECT_FALSE(mLogic.ActivateItem(*mPlayer, command)) << "no request";

    struct tCase {
        const char* mName;
        cDynamicProp* mTarget;
        bool mPhone;
        bool mHost;
        int32_t mMiniGame;
        bool mAnswer;
        bool mRequestKept;
        int32_t mSent;
    };
    const tCase cases[] = {
        {"phone up", button->GetOwner(), true, true, 2, false, true, -1},
        {"the button minigame", button->GetOwner(), false, true, 2, true, false, -1},
        {"a button outside it", button->GetOwner(), false, true, -1, false, false, -1},
        {"engagement on the host", table->GetOwner(), false, true, -1, false, false, cPropEngagmentBroadcastEvent::TYPE},
        {"engagement on a client", table->GetOwner(), false, false, -1, false, true, -1},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        Status().mUseTarget = c.mTarget;
        Status().mOnPhone = c.mPhone;
        mLogic.mHost = c.mHost;
        mLogic.mMiniGame = c.mMiniGame;
        mLogic.mRequestActivateTarget = true;
        tActorCommand use;
        EXPECT_EQ(mLogic.ActivateItem(*mPlayer, use), c.mAnswer) << c.mName;
        EXPECT_EQ(mLogic.mRequestActivateTarget, c.mRequestKept) << c.mName;
        EXPECT_EQ(use.mType == GOAL_BUTTON_PRESS, c.mAnswer) << c.mName;
        EXPECT_EQ(gSent.empty() ? -1 : gSent.back().mType, c.mSent) << c.mName;
    }
    Status().mOnPhone = false;
    // Without a target the pushed prop is let go of.
    cDynamicProp* pushed = MakeProp("Cart", COORD3(0.0f, 0.0f, 1.0f), nullptr);
    Status().mUseTarget = nullptr;
    Status().mAttachedPushable = tPropHandle::Of(pushed);
    mLogic.mRequestActivateTarget = true;
    gSent.clear();
    EXPECT_FALSE(mLogic.ActivateItem(*mPlayer, command));
    EXPECT_FALSE(mLogic.mRequestActivateTarget);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, 20);
    EXPECT_EQ(gSent[0].mDetail, 1);
}

// What a door asks of the game: its placement; every actor may use doors.
class cStepDoorServices : public cDoorServices {
public:
    cDoorPlacement* FindPlacement(cScene*, uint32_t) override { return mPlacement; }
    bool MayUseDoors(const cGameActor*) override { return true; }
    cDoorPlacement* mPlacement = nullptr;
};

// A door is opened only from its locked and closed states.
TEST_F(AutoVardoSteps, OnlyALockedOrClosedDoorIsOpened) {
    cStepDoorServices services;
    cDoorPlacement placement;
    placement.SetName("Door", 4);
    services.mPlacement = &placement;
    SetDoorServices(&services);
    cDoor* door = MakeObject<cDoor>("Door", nullptr);
    door->FindPlacement("Door");
    door->Update(2.0f);
    Status().mUseTarget = door->GetOwner();
    for (int32_t state = 0; state < cDoor::NUM_STATES; ++state) {
        door->GoToState(state);
        const int32_t before = door->GetState();
        tActorCommand command;
        const bool opens = before == cDoor::STATE_LOCKED || before == cDoor::STATE_CLOSED;
        EXPECT_EQ(mLogic.OpenDoor(*mPlayer, command), opens) << state;
        if (opens) {
            EXPECT_STREQ(mLogic.GetActionName().GetText(), "Open the door");
        }
    }
    door->GoToState(cDoor::STATE_LOCKED);
    mLogic.mWeaponMode = true;
    tActorCommand command;
    EXPECT_FALSE(mLogic.OpenDoor(*mPlayer, command));
    door->GetOwner()->SetExtension(nullptr);
    mObjects.clear();
    SetDoorServices(nullptr);
}

TEST_F(AutoVardoSteps, TheTriggerRequestNeedsAVolume) {
    tActorCommand command;
    EXPECT_FALSE(mLogic.ActivateTrigger(*mPlayer, command));
    mLogic.mRequestActivateTrigger = true;
    Status().mTriggerVolume = -1;
    EXPECT_FALSE(mLogic.ActivateTrigger(*mPlayer, command));
    EXPECT_FALSE(mLogic.mRequestActivateTrigger);
}

// The linked actor is talked to through the interaction state 179 as a script command.
TEST_F(AutoVardoSteps, TheLinkedActorIsInteractedWithThroughState179) {
    tActorCommand command;
    mLogic.mRequestLinkedActor = true;
    EXPECT_FALSE(mLogic.InteractWithLinkedActor(*mPlayer, command)) << "no linked actor";
    EXPECT_TRUE(mLogic.mRequestLinkedActor);
    Status().mLinkedActor = tActorHandle::Of(mOther);
    ASSERT_TRUE(mLogic.InteractWithLinkedActor(*mPlayer, command));
    EXPECT_FALSE(mLogic.mRequestLinkedActor);
    EXPECT_EQ(command.mType, GOAL_SCRIPT);
    EXPECT_EQ(Status().mAnimRequest.mState, 179);
    EXPECT_EQ(command.mScripted.mState, 179);
    // The joining survivor must be the linked actor and have asked to join.
    mLogic.mRequestJoiningSurvivor = true;
    EXPECT_FALSE(mLogic.InteractWithJoiningSurvivor(*mPlayer, command));
    EXPECT_FALSE(mLogic.mRequestJoiningSurvivor);
}

// The walk to a party member in trouble stops at the first grabbed member, or at an emptied entry ahead
// of it, where the player keeps the destination it had.
TEST_F(AutoVardoSteps, TheWalkToAMemberInTroubleStopsAtAnEmptiedEntry) {
    cNPCPartyManager& party = *mWorld.Scene().GetAIManager()->GetNPCPartyManager();
    tActorCommand command;
    EXPECT_FALSE(mLogic.GoToFollowerInTrouble(*mPlayer, command)) << "no party";
    auto character = testsupport::MakeItem<cNPCItem>("Gone");
    cPlayerActor* first = Actors().GetPlayer(2);
    cPlayerActor* grabbed = Actors().GetPlayer(3);
    first->SetPosition(COORD3(4.0f, 0.0f, 0.0f));
    grabbed->SetPosition(COORD3(7.0f, 0.0f, 0.0f));
    grabbed->GetStatusInfo().mGrappled = true;
    ASSERT_TRUE(party.AddMember(mOther));
    ASSERT_TRUE(party.AddMember(first));
    ASSERT_TRUE(party.AddMember(grabbed));
    mLogic.mDestination = COORD3(1.0f, 0.0f, 1.0f);
    mLogic.GoToFollowerInTrouble(*mPlayer, command);
    EXPECT_EQ(mLogic.mDestination, COORD3(7.0f, 0.0f, 0.0f));

    // A member left behind keeps its entry without an actor.
    first->SetSpawnCharacter(character.get());
    ASSERT_TRUE(party.LeaveBehind(1, 7));
    mLogic.mDestination = COORD3(1.0f, 0.0f, 1.0f);
    mLogic.GoToFollowerInTrouble(*mPlayer, command);
    EXPECT_EQ(mLogic.mDestination, COORD3(1.0f, 0.0f, 1.0f));
    first->SetSpawnCharacter(nullptr);
    ASSERT_TRUE(party.RemoveMemberByNameHash(HashName("Gone")));

    grabbed->GetStatusInfo().mGrappled = false;
    ASSERT_TRUE(party.AddMember(first));
    EXPECT_FALSE(mLogic.GoToFollowerInTrouble(*mPlayer, command)) << "nobody in trouble";
    // A flagged member is walked to.
    party.SetMemberFlag(1, true);
    mLogic.GoToFlaggedFollower(*mPlayer, command);
    EXPECT_EQ(mLogic.mDestination, COORD3(7.0f, 0.0f, 0.0f));
}

}  // namespace
