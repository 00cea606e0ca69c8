// The vehicle logic over real vehicle props whose seat-path probes the test scripts: the seat kinds and
// origins, entering with its press window, keys, put-downs and flips, the co-op garage, exits over the
// four points and three probe modes, riding; the combo garage's recipes; and on Bullet an enter and an
// exit of a vehicle of the scene through the game's own event handler.
#include "source/common/ai/playerai/playeraivehiclelogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/propreactionservices.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/tests/recordingminigame.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using testsupport::MakeItem;

// What the logic sent: type, value (action, kind or attach value) and line.
struct tSent {
    int32_t mType = 0;
    int32_t mValue = 0;
    int32_t mLine = 0;
    COORD3 mPosition{};  // checked on its own where a test needs it; equality leaves it out
    bool operator==(const tSent& other) const {
        return mType == other.mType && mValue == other.mValue && mLine == other.mLine;
    }
};
std::vector<tSent> gSent;

void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t line) {
    tSent sent{static_cast<int32_t>(event.mBroadcastType), 0, line, COORD3(0.0f, 0.0f, 0.0f)};
    if (event.mBroadcastType == cPlayerEnterExitVehicleBroadcastEvent::TYPE) {
        const auto& enter = static_cast<cPlayerEnterExitVehicleBroadcastEvent&>(event);
        sent.mValue = enter.mAction;
        sent.mPosition = enter.mSeatPosition;
    } else if (event.mBroadcastType == cComboGarageInteractionBroadcastEvent::TYPE) {
        sent.mValue = static_cast<cComboGarageInteractionBroadcastEvent&>(event).mType;
    } else if (event.mBroadcastType == 32) {
        sent.mValue = static_cast<cAttachPropToPlayerBroadcastEvent&>(event).mAttachType;
    }
    gSent.push_back(sent);
}

// One probe the logic asked for: where from and to, and in which mode.
struct tProbe {
    COORD3 mFrom;
    COORD3 mTo;
    int32_t mMode;
};

// The logic with the world in the test's hands. The seat-path probes are recorded and answered by a
// script (clear unless the script says otherwise).
class cTestVehicleLogic : public cPlayerAIVehicleLogic {
public:
    using cPlayerAIVehicleLogic::cPlayerAIVehicleLogic;
    std::set<int32_t> mPressed;
    float mNow = 10.0f;
    bool mNetwork = false;
    bool mWaiting = false;
    bool mAllKeys = false;
    bool mKeyItemExists = true;
    int32_t mTrackedEntry = -1;
    std::set<int32_t> mUsedEntries;
    float mGround = 0.0f;
    std::vector<tProbe> mProbes;
    // Whether a probe (by its count so far, from 0) finds the way clear.
    std::function<bool(int32_t index, int32_t mode)> mClear = [](int32_t, int32_t) { return true; };
    std::vector<std::string> mSounds;
    std::vector<std::pair<int32_t, int32_t>> mTexts;
    // The ridden props: the target's kind, what the actor rides, its speed and the seat's attachment.
    bool mTargetIsMobile = false;
    bool mTargetIsSeat = false;
    cDynamicProp* mMobile = nullptr;
    cDynamicProp* mSeat = nullptr;
    float mMobileSpeed = 0.0f;
    bool mSeatAttached = false;

protected:
    cDynamicProp* MobilePropOf(cGameActor&) override { return mMobile; }
    bool IsMobileProp(const cDynamicProp&) const override { return mTargetIsMobile; }
    float MobilePropSpeed(const cDynamicProp&) const override { return mMobileSpeed; }
    bool IsMobileLeaveBlocked() const override { return false; }
    cDynamicProp* SeatPropOf(cGameActor&) override { return mSeat; }
    bool IsSeatProp(const cDynamicProp&) const override { return mTargetIsSeat; }
    bool IsAttachedToActor(cGameActor&, const cDynamicProp&) override { return mSeatAttached; }
    bool IsActionPressed(const cGameActor&, int32_t action, bool consume) override {
        const bool pressed = mPressed.count(action) != 0;
        if (pressed && consume) mPressed.erase(action);
        return pressed;
    }
    float Now() const override { return mNow; }
    bool IsAutomatedPlayerOn() const override { return false; }
    bool IsNetworkGame() const override { return mNetwork; }
    bool IsClientWaitingForPeers() const override { return mWaiting; }
    float GroundHeightBelow(const COORD3&, float) override { return mGround; }
    bool IsLineClear(const COORD3& from, const COORD3& to, const cVehicle&) override {
        return Probe(from, to, PROBE_GROUND_LINE);
    }
    bool IsSweepClear(const COORD3& from, const COORD3& to, cGameActor&, const cVehicle&, bool ignoreActor) override {
        return Probe(from, to, ignoreActor ? PROBE_SWEEP_IGNORING_ACTOR : PROBE_SWEEP);
    }
    int32_t FindTrackedKey(uint32_t) const override { return mTrackedEntry; }
    bool MarkTrackedKeyUsed(int32_t entry) override { return mUsedEntries.insert(entry).second; }

public:
    // The logic's own answers, over the player data tracker.
    int32_t FindRecordedKey(uint32_t keyId) const { return cPlayerAIVehicleLogic::FindTrackedKey(keyId); }
    bool HeldByRunningMinigame(const cGameActor& actor) const {
        return cPlayerAIVehicleLogic::IsHeldByArenaMinigame(actor);
    }
    bool MarkRecordedKeyUsed(int32_t entry) { return cPlayerAIVehicleLogic::MarkTrackedKeyUsed(entry); }

protected:
    bool FindKeyItem(const char*, uint32_t& id, int32_t& text) const override {
        id = 77;
        text = 1234;
        return mKeyItemExists;
    }
    bool IsAllKeysOn() const override { return mAllKeys; }
    void PostKeyText(const cGameActor&, int32_t text, int32_t mode) override { mTexts.emplace_back(text, mode); }
    void PlaySound(const cGameActor&, const char* name) override { mSounds.push_back(name); }
    bool IsPartyMemberBlocking() const override { return false; }
    bool IsHeldByArenaMinigame(const cGameActor&) const override { return false; }

private:
    bool Probe(const COORD3& from, const COORD3& to, int32_t mode) {
        const int32_t index = static_cast<int32_t>(mProbes.size());
        mProbes.push_back({from, to, mode});
        return mClear(index, mode);
    }
};

class VehicleLogic : public ::testing::Test {
protected:
    VehicleLogic() {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        mPlayer->SetPosition(COORD3(-2.0f, 0.0f, 0.0f));
        Status().SetHealth(100.0f);
        PutInAnimState(mPlayer, 62);
        mLogic.Reset();
        mLogic.SetSender(RecordSend);
        gSent.clear();
    }
    ~VehicleLogic() override {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mVehicles.clear();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cComboGarageManager& Garage() { return *mWorld.Scene().GetAIManager()->GetComboGarageManager(); }
    const cVehicleItem* Item(const char* name) {
        mItems.push_back(MakeItem<cVehicleItem>(name));
        mItems.back()->mNumberOfSeats = 2;
        return mItems.back().get();
    }
    // A vehicle of the named item at the origin, facing +z, upright, standing, fully in the world.
    cVehicle& MakeVehicle(const char* name, const cVehicleItem* item = nullptr) {
        tDynamicPropParams params;
        params.mName = name;
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        prop->mItemDef = item != nullptr ? item : Item(name);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mProps.push_back(prop);
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        cVehicle& vehicle = *mVehicles.back();
        prop->SetExtension(&vehicle);
        vehicle.Reset();
        vehicle.mItem = static_cast<const cVehicleItem*>(prop->mItemDef);
        prop->mDurability = 100.0f;
        return vehicle;
    }
    void Target(cVehicle& vehicle) { Status().mUseTarget = vehicle.GetOwner(); }
    // Seated in the vehicle as the enter event's handler leaves a local actor.
    void Seat(cVehicle& vehicle, int32_t seat) {
        vehicle.PlaceActorInSeat(mPlayer, seat);
        Status().mVehicle = &vehicle;
        Status().mVehicleUse.mEnterPressTime = 0.0f;
    }
    tActorCommand Run(std::set<int32_t> pressed = {}) {
        mLogic.mPressed = std::move(pressed);
        tActorCommand command;
        mLastAnswer = mLogic.Execute(mPlayer, &command);
        return command;
    }

    gametest::cGameWorld mWorld;
    bool mOwnFactory = false;
    cPlayerActor* mPlayer = nullptr;
    cTestVehicleLogic mLogic{&mWorld.Scene(), 5};
    std::vector<std::unique_ptr<cVehicleItem>> mItems;
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
    bool mLastAnswer = false;
};

bool Near(const COORD3& a, const COORD3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// ---- Seat kinds and origins ----

TEST(VehicleSeatKinds, NamesAndClassQueriesChooseTheKindAndTheOrigin) {
    struct tCase {
        const char* mName;
        bool mFirst, mSecond, mThird, mBikeKind;
        int32_t mKind;
        float mOriginY;
        bool mSecondSide;
    };
    const tCase cases[] = {
        {"Hummer", false, false, false, false, 6, -0.2f, false},
        {"ChopperBikeSingle", true, false, false, true, 5, -0.2f, false},
        {"GirlsBike", true, false, false, true, 3, -0.4f, false},
        {"StreetBike", true, false, false, false, 0, -0.2f, true},
        {"WheelchairBike", true, true, false, true, 0, -0.4f, false},
        {"WheelchairTank", false, false, true, false, 1, -0.4f, false},
        {"IndustrialCart", false, false, false, false, 2, -0.7f, false},
        {"SecurityCart", false, false, false, false, 2, -0.8f, false},
        {"PostalCart", false, false, false, false, 2, -0.8f, false},
        {"SportsCar", false, false, false, false, 4, -0.4f, false},
        {"Van", false, false, false, false, 7, -0.4f, false},
    };
    for (const tCase& c : cases) {
        tVehicleClass vehicle;
        vehicle.mNameHash = HashName(c.mName);
        vehicle.mFirstQuery = c.mFirst;
        vehicle.mSecondQuery = c.mSecond;
        vehicle.mThirdQuery = c.mThird;
        vehicle.mBikeKind = c.mBikeKind;
        EXPECT_EQ(GetVehicleSeatKind(vehicle), c.mKind) << c.mName;
        EXPECT_TRUE(Near(GetVehicleSeatOriginOffset(vehicle), COORD3(0.0f, c.mOriginY, 0.0f))) << c.mName;
        EXPECT_EQ(HasSecondSide(vehicle), c.mSecondSide) << c.mName;
    }
}

// ---- Entering ----

// Each case: one frame at a targeted vehicle, what is pressed and how things stand; what the logic
// answers, writes and sends.
TEST_F(VehicleLogic, TheEnterStepTakesTheFrameByItsRules) {
    struct tCase {
        const char* mName;
        bool mPress;
        int32_t mState;
        float mHealth;
        bool mTipped;
        bool mFull;
        bool mClear;
        bool mAnswer;
        int32_t mGoal;
        std::vector<tSent> mSent;
    };
    const int32_t ENTER = cPlayerEnterExitVehicleBroadcastEvent::TYPE;
    const tCase cases[] = {
        {"clear seat path: getting in", true, 62, 100.0f, false, false, true, true, GOAL_IDLE, {{ENTER, 0, 416}}},
        {"blocked seat path: the given seat",
         true,
         62,
         100.0f,
         false,
         false,
         false,
         true,
         GOAL_IDLE,
         {{ENTER, 5, 395}}},
        {"no press", false, 62, 100.0f, false, false, true, false, GOAL_NONE, {}},
        {"not in the walking states", true, 150, 100.0f, false, false, true, false, GOAL_NONE, {}},
        {"dead", true, 62, 0.0f, false, false, true, false, GOAL_NONE, {}},
        {"tipped over", true, 62, 100.0f, true, false, true, true, GOAL_IDLE, {{15, 0, 276}}},
        {"every seat taken", true, 62, 100.0f, false, true, true, false, GOAL_NONE, {}},
    };
    for (const tCase& c : cases) {
        cVehicle& vehicle = MakeVehicle("Van");
        Target(vehicle);
        Status().mVehicleUse = cHumanStatusInfo::tVehicleUseStatus{};
        Status().SetHealth(c.mHealth);
        PutInAnimState(mPlayer, c.mState);
        if (c.mTipped)
            vehicle.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 3.1f, true);
        cPlayerActor other(&mWorld.Scene(), 0, 2);
        if (c.mFull) {
            vehicle.PlaceActorInSeat(&other, 0);
            vehicle.PlaceActorInSeat(&other, 1);
        }
        mLogic.mClear = [&c](int32_t, int32_t) { return c.mClear; };
        gSent.clear();
        const tActorCommand command = Run(c.mPress ? std::set<int32_t>{6} : std::set<int32_t>{});
        EXPECT_EQ(mLastAnswer, c.mAnswer) << c.mName;
        EXPECT_EQ(command.mType, c.mGoal) << c.mName;
        EXPECT_EQ(gSent, c.mSent) << c.mName;
        if (c.mFull) {
            vehicle.RemovePassenger(&other, true);
            vehicle.RemovePassenger(&other, true);
        }
    }
}

// Two presses within the second enter once; the press window closes after 1.0 s.
TEST_F(VehicleLogic, PressingTwiceWithinASecondEntersOnce) {
    cVehicle& vehicle = MakeVehicle("Van");
    Target(vehicle);
    Run({6});
    ASSERT_EQ(gSent.size(), 1u);
    mLogic.mNow += 0.5f;
    Run({6});
    EXPECT_FALSE(mLastAnswer);
    EXPECT_EQ(gSent.size(), 1u) << "the enter under way is not sent again";
    EXPECT_TRUE(Status().mVehicleUse.mEnterPending);
    mLogic.mNow += 0.6f;
    Run();
    EXPECT_FALSE(Status().mVehicleUse.mEnterPending) << "cleared once the second is over";
}

// A two-handed prop is put down first (thrown), and the enter goes on in a later frame of the window.
TEST_F(VehicleLogic, ATwoHandedPropIsPutDownBeforeEntering) {
    auto sofa = MakeItem<cPortableItem>("Sofa");
    sofa->mHandsForPickup = 2;
    tDynamicPropParams params;
    params.mName = "Sofa";
    cDynamicProp* held = Environment().CreateDynamicProp(params);
    held->mItemDef = sofa.get();
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(held);
    cVehicle& vehicle = MakeVehicle("Van");
    Target(vehicle);
    const tActorCommand putDown = Run({6});
    EXPECT_EQ(putDown.mType, GOAL_PUTDOWN);
    EXPECT_EQ(putDown.mPutDown.mTarget, held);
    EXPECT_TRUE(putDown.mPutDown.mByte);
    EXPECT_TRUE(Status().mVehicleUse.mDropForEnter);
    EXPECT_TRUE(gSent.empty());
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    mLogic.mNow += 0.3f;
    Run();
    EXPECT_EQ(gSent, (std::vector<tSent>{{cPlayerEnterExitVehicleBroadcastEvent::TYPE, 0, 416}}));
}

// The key: none named lets in; a named key the item definitions lack, or one the tracker does not
// hold, refuses with text 50407; a held one is used once and the vehicle then needs it no more.
TEST_F(VehicleLogic, AVehicleWithAKeyLetsInOnlyTheHolder) {
    auto* keyed = const_cast<cVehicleItem*>(Item("Van"));
    keyed->mKey.Set("VanKey");
    struct tCase {
        const char* mName;
        bool mItemExists;
        int32_t mEntry;
        bool mAllKeys;
        int32_t mCheck;
        bool mEnters;
        std::pair<int32_t, int32_t> mText;
        const char* mSound;
    };
    const tCase cases[] = {
        {"unknown key item", false, 3, false, 0, false, {50407, 2}, "VardoEmoteNegative"},
        {"key not held", true, -1, false, 0, false, {50407, 2}, "VardoEmoteNegative"},
        {"key not held, all keys on", true, -1, true, 0, true, {1234, 0}, "HudKeyItemUsed"},
        {"key held", true, 3, false, 1, true, {1234, 0}, "HudKeyItemUsed"},
    };
    for (const tCase& c : cases) {
        cVehicle& vehicle = MakeVehicle("Van", keyed);
        Target(vehicle);
        Status().mVehicleUse = cHumanStatusInfo::tVehicleUseStatus{};
        mLogic.mKeyItemExists = c.mItemExists;
        mLogic.mTrackedEntry = c.mEntry;
        mLogic.mAllKeys = c.mAllKeys;
        mLogic.mUsedEntries.clear();
        mLogic.mTexts.clear();
        mLogic.mSounds.clear();
        gSent.clear();
        Run({6});
        EXPECT_EQ(gSent.size(), c.mEnters ? 1u : 0u) << c.mName;
        ASSERT_EQ(mLogic.mTexts.size(), 1u) << c.mName;
        EXPECT_EQ(mLogic.mTexts[0], c.mText) << c.mName;
        EXPECT_EQ(mLogic.mSounds, std::vector<std::string>{c.mSound}) << c.mName;
        mLogic.mUsedEntries.clear();
        EXPECT_EQ(mLogic.CheckVehicleKey(vehicle), c.mCheck) << c.mName;
        if (c.mCheck == 1) {
            EXPECT_EQ(mLogic.CheckVehicleKey(vehicle), 2) << c.mName << ": used before";
            // Accepted once, the vehicle lets the player in again without asking.
            mLogic.mTexts.clear();
            Status().mVehicleUse = cHumanStatusInfo::tVehicleUseStatus{};
            mLogic.mNow += 2.0f;
            gSent.clear();
            Run({6});
            EXPECT_EQ(gSent.size(), 1u) << c.mName;
            EXPECT_TRUE(mLogic.mTexts.empty()) << c.mName;
        }
    }
    mLogic.mKeyItemExists = true;
    EXPECT_EQ(mLogic.CheckVehicleKey(MakeVehicle("Cart")), 1) << "no key named";
}

// The key list itself is the player data tracker's: a key is found once the story adds it, and its
// first use marks it.
TEST_F(VehicleLogic, TheTrackedKeysAreTheProgressRecordsSkillList) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker& tracker = *cGameData::Instance()->GetTracker();
    cPlayerDataTracker::tSkillSlot saved[cPlayerDataTracker::NUM_SKILL_SLOTS];
    std::copy(std::begin(tracker.mSkillSlots), std::end(tracker.mSkillSlots), saved);
    for (cPlayerDataTracker::tSkillSlot& slot : tracker.mSkillSlots) slot = {0, 0};
    EXPECT_EQ(mLogic.FindRecordedKey(77), -1);
    tracker.AddSkill(5, true);
    tracker.AddSkill(77, true);
    const int32_t entry = mLogic.FindRecordedKey(77);
    EXPECT_EQ(entry, 1);
    EXPECT_TRUE(mLogic.MarkRecordedKeyUsed(entry));
    EXPECT_FALSE(mLogic.MarkRecordedKeyUsed(entry)) << "used before";
    EXPECT_FALSE(mLogic.MarkRecordedKeyUsed(2)) << "an empty entry";
    EXPECT_FALSE(mLogic.MarkRecordedKeyUsed(64));
    std::copy(std::begin(saved), std::end(saved), tracker.mSkillSlots);
    if (ownGameData) cGameData::Destroy();
}

// Only a running minigame played seated keeps the player in his vehicle; the others let him out.
TEST_F(VehicleLogic, OnlyARunningMinigamePlayedSeatedKeepsThePlayerIn) {
    class cSeatedMiniGame : public minigametest::cPlainMiniGame {
    public:
        using cPlainMiniGame::cPlainMiniGame;
        bool KeepsPlayerInVehicle() const override { return mSeated; }
        bool mSeated = false;
    };
    cMiniGameManager& minigames = *mWorld.Scene().GetAIManager()->GetMiniGameManager();
    const uint8_t attack = gConfig.zombie_attack_disabled;
    const uint8_t grapples = gConfig.zombie_grapples_disabled;
    EXPECT_TRUE(minigames.GetMiniGameByType(cMiniGameManager::MINIGAME_LAWNMOWER)->KeepsPlayerInVehicle());
    cSeatedMiniGame game(&mWorld.Scene(), cMiniGameManager::MINIGAME_LAWNMOWER, 3);
    minigames.SetMiniGame(cMiniGameManager::MINIGAME_LAWNMOWER, &game);
    EXPECT_FALSE(mLogic.HeldByRunningMinigame(*mPlayer)) << "none running";
    for (const bool seated : {true, false}) {
        game.mSeated = seated;
        minigames.StartMiniGame(cMiniGameManager::MINIGAME_LAWNMOWER);
        EXPECT_EQ(mLogic.HeldByRunningMinigame(*mPlayer), seated) << seated;
        minigames.OnLevelTransitionFinishing();
    }
    minigames.SetMiniGame(cMiniGameManager::MINIGAME_LAWNMOWER, nullptr);
    gConfig.zombie_attack_disabled = attack;
    gConfig.zombie_grapples_disabled = grapples;
}

// The enter probe goes from the vehicle's position to the seat point of the side the actor stands on,
// in the vehicle's frame: a two-seater of the first class query takes point 1 from side A.
TEST_F(VehicleLogic, TheEnterProbeAimsAtTheSeatPointOfTheVehiclesKind) {
    cVehicle& van = MakeVehicle("Van");
    van.GetOwner()->mTransform->mPosition = COORD3(5.0f, 0.0f, 5.0f);
    van.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, true);
    Target(van);
    Run({6});
    ASSERT_EQ(mLogic.mProbes.size(), 1u);
    EXPECT_EQ(mLogic.mProbes[0].mMode, cPlayerAIVehicleLogic::PROBE_SWEEP_IGNORING_ACTOR);
    EXPECT_TRUE(Near(mLogic.mProbes[0].mFrom, COORD3(5.0f, 0.9f, 5.0f)));
    // Kind 7's point 0 (1.68, -0.2, 0) turned a quarter about the up axis, lifted by the sweep offset.
    EXPECT_TRUE(Near(mLogic.mProbes[0].mTo, COORD3(5.0f, -0.2f + 0.9f, 5.0f - 1.68f))) << mLogic.mProbes[0].mTo.z;
}

// The co-op garage: state 0 asks for the vehicle (kind 8), 1 waits, 2 lets the enter through after the
// release (kind 7), 3 refuses.
TEST_F(VehicleLogic, TheGaragesVehicleIsEnteredThroughItsCoopStates) {
    const int32_t GARAGE = cComboGarageInteractionBroadcastEvent::TYPE;
    const int32_t ENTER = cPlayerEnterExitVehicleBroadcastEvent::TYPE;
    struct tCase {
        int32_t mState;
        bool mAnswer;
        int32_t mStateAfter;
        std::vector<tSent> mSent;
    };
    const tCase cases[] = {
        {0, true, 1, {{GARAGE, 8, 365}}},
        {1, true, 1, {}},
        {2, true, 0, {{GARAGE, 7, 382}, {ENTER, 0, 416}}},
        {3, false, 3, {}},
    };
    mLogic.mNetwork = true;
    for (const tCase& c : cases) {
        cVehicle& vehicle = MakeVehicle("Van");
        Target(vehicle);
        Garage().SetVehicle(vehicle.GetOwner());
        Garage().SetState(c.mState);
        Status().mVehicleUse = cHumanStatusInfo::tVehicleUseStatus{};
        gSent.clear();
        Run({6});
        EXPECT_EQ(mLastAnswer, c.mAnswer) << c.mState;
        EXPECT_EQ(Garage().GetState(), c.mStateAfter) << c.mState;
        EXPECT_EQ(gSent, c.mSent) << c.mState;
    }
    Garage().SetVehicle(nullptr);
}

// Command 10 with the entering flag once the handlers asked for the ride (state 3); the state becomes 2.
TEST_F(VehicleLogic, ARequestedRideStartsWithThePendingVehicle) {
    cVehicle& vehicle = MakeVehicle("Van");
    Status().mVehicleUse.mPendingVehicle = tPropHandle::Of(vehicle.GetOwner());
    mPlayer->GetController().mVehicleState = cPlayerAIVehicleLogic::VEHICLE_ENTER_REQUESTED;
    const tActorCommand command = Run();
    EXPECT_EQ(command.mType, GOAL_VEHICLE);
    EXPECT_EQ(command.mVehicle.mVehicle, &vehicle);
    EXPECT_TRUE(command.mVehicle.mForceEntry);
    EXPECT_EQ(mPlayer->GetController().mVehicleState, cPlayerAIVehicleLogic::VEHICLE_RIDING);
    EXPECT_EQ(Status().mVehicleUse.mPendingVehicle.Get(), nullptr);
}

// ---- Leaving and riding ----

// The exit's conditions, then the order of the points over the three probe modes: blocked points are
// passed over until one is clear, the side points first (reversed for seat 1), then the next mode.
TEST_F(VehicleLogic, ExitsTryTheFourPointsInOrderOverThreeProbeModes) {
    struct tCase {
        const char* mName;
        int32_t mSeat;
        float mSpeedKmh;
        float mSinceEnter;
        bool mPress;
        int32_t mClearAt;  // the probe that finds the way clear; -1 none
        bool mAnswer;
        std::vector<int32_t> mProbedModes;
        int32_t mExitSide;
        std::vector<tSent> mSent;
    };
    const int32_t ENTER = cPlayerEnterExitVehicleBroadcastEvent::TYPE;
    const tCase cases[] = {
        {"first point clear", 0, 0.0f, 2.0f, true, 0, true, {0}, 0, {{ENTER, 1, 714}}},
        {"the back: put beside", 0, 0.0f, 2.0f, true, 2, true, {0, 0, 0}, 2, {{ENTER, 6, 720}}},
        {"second mode", 0, 0.0f, 2.0f, true, 5, true, {0, 0, 0, 0, 1, 1}, 1, {{ENTER, 6, 720}}},
        {"seat 1 starts on side B", 1, 0.0f, 2.0f, true, 0, true, {0}, 1, {{ENTER, 6, 720}}},
        {"nothing clear: still seated", 0, 0.0f, 2.0f, true, -1, true, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 0, {}},
        {"too fast", 0, 25.0f, 2.0f, true, 0, true, {}, 0, {}},
        {"within a second of the enter", 0, 0.0f, 0.9f, true, 0, true, {}, 0, {}},
        {"no press", 0, 0.0f, 2.0f, false, 0, true, {}, 0, {}},
    };
    for (const tCase& c : cases) {
        cVehicle& vehicle = MakeVehicle("Van");
        Seat(vehicle, c.mSeat);
        vehicle.mLinearVelocity = COORD3(c.mSpeedKmh / 3.6f, 0.0f, 0.0f);
        Status().mVehicleUse.mEnterPressTime = mLogic.mNow - c.mSinceEnter;
        Status().mVehicleUse.mExitSide = 0;
        mLogic.mProbes.clear();
        mLogic.mSounds.clear();
        mLogic.mClear = [&c](int32_t index, int32_t) { return index == c.mClearAt; };
        gSent.clear();
        const tActorCommand command = Run(c.mPress ? std::set<int32_t>{6} : std::set<int32_t>{});
        EXPECT_EQ(mLastAnswer, c.mAnswer) << c.mName;
        std::vector<int32_t> modes;
        for (const tProbe& probe : mLogic.mProbes) modes.push_back(probe.mMode);
        EXPECT_EQ(modes, c.mProbedModes) << c.mName;
        EXPECT_EQ(gSent, c.mSent) << c.mName;
        if (!c.mSent.empty()) {
            EXPECT_EQ(Status().mVehicleUse.mExitSide, c.mExitSide) << c.mName;
            EXPECT_EQ(command.mType, GOAL_VEHICLE) << c.mName;
        }
        if (c.mClearAt < 0) {
            EXPECT_EQ(mLogic.mSounds, std::vector<std::string>{"FEError"}) << c.mName;
        }
        if (c.mAnswer && c.mSent.empty()) {
            EXPECT_EQ(command.mType, GOAL_VEHICLE) << c.mName << ": rides on";
        }
        vehicle.RemovePassenger(mPlayer, true);
        Status().mVehicle = nullptr;
    }
}

// The exit point is the seat origin plus the kind's point turned by the heading; the ground-placed mode
// puts it at the ground height plus the offset, and a vehicle on its side puts the actor beside.
TEST_F(VehicleLogic, TheExitPointFollowsTheSeatOriginAndTheProbeMode) {
    cVehicle& vehicle = MakeVehicle("Hummer");
    vehicle.GetOwner()->mTransform->mPosition = COORD3(10.0f, 1.0f, 0.0f);
    Seat(vehicle, 0);
    mLogic.mGround = 0.25f;
    mLogic.mClear = [](int32_t, int32_t mode) { return mode == cPlayerAIVehicleLogic::PROBE_GROUND_LINE; };
    Run({6});
    ASSERT_EQ(mLogic.mProbes.size(), 9u);
    const tProbe& ground = mLogic.mProbes[8];
    // Kind 6, point 0 (1.68, -0.4, 0) from the origin (0, -0.2, 0) above the vehicle's position.
    EXPECT_TRUE(Near(ground.mFrom, COORD3(10.0f, 0.8f, 0.0f)));
    EXPECT_TRUE(Near(ground.mTo, COORD3(11.68f, 0.25f + 0.5f, 0.0f)));
    EXPECT_TRUE(Near(Status().mVehicleUse.mExitPoint, ground.mTo));
    EXPECT_EQ(gSent, (std::vector<tSent>{{cPlayerEnterExitVehicleBroadcastEvent::TYPE, 1, 714}}));
    vehicle.RemovePassenger(mPlayer, true);

    cVehicle& onItsSide = MakeVehicle("Hummer");
    onItsSide.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 1.2f, true);
    Seat(onItsSide, 0);
    mLogic.mClear = [](int32_t, int32_t) { return true; };
    gSent.clear();
    Run({6});
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mValue, 6) << "up axis at or below 0.7: put beside at the probed point";
    EXPECT_TRUE(Near(gSent[0].mPosition, Status().mVehicleUse.mExitPoint));
    onItsSide.RemovePassenger(mPlayer, true);
    Status().mVehicle = nullptr;
}

// After the exit's put-beside (state 6) the actor walks off: state 0 and the stand.
TEST_F(VehicleLogic, AFinishedExitReturnsTheActorToFoot) {
    mPlayer->GetController().mVehicleState = cPlayerAIVehicleLogic::VEHICLE_EXIT_DONE;
    const tActorCommand command = Run();
    EXPECT_TRUE(mLastAnswer);
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_EQ(mPlayer->GetController().mVehicleState, cPlayerAIVehicleLogic::VEHICLE_NONE);
}

// A thrown-out ride (forced-exit value 2 or 3) flies out; any other value is pushed out. The prologue
// keeps the player in.
TEST_F(VehicleLogic, AForcedExitBecomesTheEjectedCommand) {
    for (int32_t value : {2, 3, 1}) {
        Status().mVehicleUse.mForcedExit = value;
        const tActorCommand command = Run();
        EXPECT_EQ(command.mType, GOAL_EJECTED) << value;
        EXPECT_EQ(command.mEjected.mFly, value != 1) << value;
    }
    Status().SetHealth(0.0f);
    Run();
    EXPECT_FALSE(mLastAnswer) << "the dead are not ejected";
    // In the prologue death is the only way out: the dead command, and no exit of a seated player.
    Status().mVehicleUse.mForcedExit = 0;
    gConfig.enable_prolog_experience = 1;
    EXPECT_EQ(Run().mType, GOAL_DEAD);
    Status().SetHealth(100.0f);
    cVehicle& vehicle = MakeVehicle("Van");
    Seat(vehicle, 0);
    gSent.clear();
    EXPECT_EQ(Run({6}).mType, GOAL_VEHICLE);
    EXPECT_TRUE(gSent.empty());
    gConfig.enable_prolog_experience = 0;
    vehicle.RemovePassenger(mPlayer, true);
    Status().mVehicle = nullptr;
}

// Mounting, riding and leaving the mobile props (boards) and seat props, each as the attach event's
// value and the command: a standing board is left only when the rider asks.
TEST_F(VehicleLogic, MobileAndSeatPropsAreMountedRiddenAndLeft) {
    tDynamicPropParams params;
    params.mName = "Board";
    cDynamicProp* board = Environment().CreateDynamicProp(params);
    struct tCase {
        const char* mName;
        bool mTargetMobile, mTargetSeat, mRidingMobile, mSittingSeat, mPress, mAttached;
        float mSpeed;
        int32_t mGoal;
        std::vector<tSent> mSent;
    };
    const tCase cases[] = {
        {"mount a board", true, false, false, false, true, false, 0.0f, GOAL_ROLLABLE, {{32, 0, 900}}},
        {"a board needs the press", true, false, false, false, false, false, 0.0f, GOAL_NONE, {}},
        {"ride a board", false, false, true, false, false, false, 0.0f, GOAL_ROLLABLE, {}},
        {"leave a standing board", false, false, true, false, true, false, 3.9f, GOAL_IDLE, {{32, 2, 970}}},
        {"no leaving a fast board", false, false, true, false, true, false, 4.0f, GOAL_ROLLABLE, {}},
        {"mount a seat", false, true, false, false, true, false, 0.0f, GOAL_IDLE, {{32, 1, 1082}}},
        {"a seat already attached", false, true, false, false, true, true, 0.0f, GOAL_NONE, {}},
        {"sit", false, false, false, true, false, false, 0.0f, GOAL_CANNON, {}},
        {"leave a seat", false, false, false, true, true, false, 0.0f, GOAL_IDLE, {{32, 2, 1127}}},
    };
    for (const tCase& c : cases) {
        Status().mUseTarget = c.mTargetMobile || c.mTargetSeat ? board : nullptr;
        mLogic.mTargetIsMobile = c.mTargetMobile;
        mLogic.mTargetIsSeat = c.mTargetSeat;
        mLogic.mMobile = c.mRidingMobile ? board : nullptr;
        mLogic.mSeat = c.mSittingSeat ? board : nullptr;
        mLogic.mMobileSpeed = c.mSpeed;
        mLogic.mSeatAttached = c.mAttached;
        gSent.clear();
        const tActorCommand command = Run(c.mPress ? std::set<int32_t>{6} : std::set<int32_t>{});
        EXPECT_EQ(command.mType, c.mGoal) << c.mName;
        EXPECT_EQ(gSent, c.mSent) << c.mName;
        if (c.mGoal == GOAL_ROLLABLE) { EXPECT_EQ(command.mRollable.mRollable, board) << c.mName; }
        if (c.mGoal == GOAL_CANNON) { EXPECT_EQ(command.mCannon.mCannon, board) << c.mName; }
    }
}

// ---- The combo garage's recipes ----

class ComboGarageRecipes : public VehicleLogic {
protected:
    cDynamicProp* Held(const char* name, bool weapon) {
        tDynamicPropParams params;
        params.mName = name;
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        if (weapon) {
            mWeapons.push_back(MakeItem<cPlayerWeaponItem>(name));
            prop->mItemDef = mWeapons.back().get();
        } else {
            mPortables.push_back(MakeItem<cPortableItem>(name));
            prop->mItemDef = mPortables.back().get();
        }
        return prop;
    }
    std::vector<std::unique_ptr<cPlayerWeaponItem>> mWeapons;
    std::vector<std::unique_ptr<cPortableItem>> mPortables;
};

TEST_F(ComboGarageRecipes, TheGarageAcceptsAnItemThatChangesItsVehicle) {
    struct tCase {
        const char* mHeld;
        bool mWeapon;
        const char* mParked;
        bool mAccepted;
    };
    const tCase cases[] = {
        {"Chainsaw", true, "StreetBike", true},
        {"Chainsaw", true, "ChainsawBike", false},
        {"GiantStuffedRabbit", true, "ChainsawBike", true},
        {"GiantStuffedRabbit", true, "RabbitBike", false},
        {"M249", true, "M249Bike", false},
        {"FireworksBazooka", true, "StreetBike", true},
        {"WheelChair", true, "WheelchairBike", false},
        {"Spraypaint", true, "SuperBike", true},
        {"Spraypaint", true, "StreetBike", true},
        {"Chainsaw", false, "StreetBike", false},
        {"Baseball", true, "StreetBike", false},
        {nullptr, true, "StreetBike", false},
        {"Chainsaw", true, nullptr, false},
    };
    for (const tCase& c : cases) {
        Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] =
            tPropHandle::Of(c.mHeld != nullptr ? Held(c.mHeld, c.mWeapon) : nullptr);
        Garage().SetVehicle(c.mParked != nullptr ? MakeVehicle(c.mParked).GetOwner() : nullptr);
        EXPECT_EQ(Garage().AcceptsHeldItem(mPlayer), c.mAccepted)
            << (c.mHeld ? c.mHeld : "nothing") << " at " << (c.mParked ? c.mParked : "an empty garage");
    }
    EXPECT_FALSE(Garage().AcceptsHeldItem(nullptr));
    // The prop reactions ask the game which vehicle the garage has parked.
    cGamePropReactionServices reactions;
    cVehicle& parked = MakeVehicle("StreetBike");
    Garage().SetVehicle(parked.GetOwner());
    EXPECT_EQ(reactions.GetComboGarageVehicle(), parked.GetOwner());
    Garage().SetVehicle(nullptr);
    EXPECT_EQ(reactions.GetComboGarageVehicle(), nullptr);
}

// The interaction marks the parked vehicle and asks the host (type 4, To-host-only); an empty garage
// sends nothing. The vehicle logic starts it with the use press at the garage's vehicle.
TEST_F(ComboGarageRecipes, TheInteractionMarksTheVehicleAndAsksTheHost) {
    struct cSends : cComboGarageServices {
        bool IsCombinable(const cDynamicProp&) override { return true; }
        cDynamicProp* GetHeldObject(cGameActor& actor) override { return actor.GetStatusInfo().GetHeldObject(); }
        void Send(cBroadcastEvent& event, int32_t routing, int32_t line) override {
            const auto& interaction = static_cast<cComboGarageInteractionBroadcastEvent&>(event);
            mSent.push_back({interaction.mType, routing, line, interaction.mAnimState, interaction.mTextureSubType,
                             interaction.mProp, interaction.mActor});
        }
        struct tRecord {
            int32_t mType, mRouting, mLine, mState, mSubType;
            const cDynamicProp* mProp;
            const cGameActor* mActor;
        };
        std::vector<tRecord> mSent;
    } services;
    Garage().SetServices(&services);
    Garage().SetVehicle(nullptr);
    Garage().Interact(mPlayer);
    EXPECT_TRUE(services.mSent.empty());

    cVehicle& bike = MakeVehicle("StreetBike");
    Garage().SetVehicle(bike.GetOwner());
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(Held("Spraypaint", true));
    Target(bike);
    const tActorCommand command = Run({6});
    EXPECT_EQ(command.mType, GOAL_IDLE);
    ASSERT_EQ(services.mSent.size(), 1u);
    EXPECT_EQ(services.mSent[0].mType, 4);
    EXPECT_EQ(services.mSent[0].mRouting, BROADCAST_TO_HOST_ONLY);
    EXPECT_EQ(services.mSent[0].mLine, 527);
    EXPECT_EQ(services.mSent[0].mState, 62);
    EXPECT_EQ(services.mSent[0].mSubType, 0);
    EXPECT_EQ(services.mSent[0].mProp, bike.GetOwner());
    EXPECT_EQ(services.mSent[0].mActor, mPlayer);
    EXPECT_NE(bike.GetOwner()->mTransform->mFlag & cComboGarageManager::FLAG_HELD_FOR_GARAGE, 0u);
    EXPECT_TRUE(gSent.empty()) << "the garage's step comes before the enter";
    Garage().SetServices(nullptr);
    Garage().SetVehicle(nullptr);
}

// ---- On Bullet, through the game's handler ----

// A metre box model whose main collision mesh gives the vehicle's prop its body.
struct tBoxModel {
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel = [this] {
        mBuilder.DamageableMesh("COL_MAINShape", COORD3(-0.5f, 0.0f, -0.5f), COORD3(0.5f, 1.0f, 0.5f), 1, 0);
        return mBuilder.Build();
    }();
    cTransModel mInstance{&mModel};
};

// The logic's own world, but for the clock, which the test moves.
class cClockedVehicleLogic : public cPlayerAIVehicleLogic {
public:
    using cPlayerAIVehicleLogic::cPlayerAIVehicleLogic;
    float mNow = 10.0f;

protected:
    float Now() const override { return mNow; }
};

class VehicleLogicOnBullet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mVanItem = MakeItem<cVehicleItem>("SampleVan");
        mVanItem->mNumberOfSeats = 2;
        mItems.AddTopLevel(mVanItem.get());
        cItemManager::SetInstance(&mItems);
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        if (mVan != nullptr) {
            mVan->ReleasePhysicsAndEffects(&mWorld->Scene(), true);
            mVan->mModelInstance = nullptr;
        }
        mWorld->Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
        mWorld.reset();
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }

    bool mOwnFactory = false;
    std::unique_ptr<cVehicleItem> mVanItem;
    testsupport::cBorrowedItems mItems;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    tBoxModel mModel;
    cDynamicProp* mVan = nullptr;
};

// The use action pressed at the van sends the enter through the broadcast manager: the game's handler
// seats the player and asks for the get-in animation. A second later the press sends the exit, which
// the handler answers with the get-out state; the probes ran in the scene's physics world and left its
// shape factory as they found it.
TEST_F(VehicleLogicOnBullet, AnEnterAndAnExitGoThroughTheGamesHandler) {
    cScene& scene = mWorld->Scene();
    cEnvironmentManager* environment = scene.GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mItem = mVanItem.get();
    params.mName = "SampleVan";
    params.mInstanceId = MakePropInstanceId(0, 1);
    mVan = environment->CreateDynamicProp(params);
    ASSERT_NE(mVan, nullptr);
    mVan->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    mVan->mModelInstance = &mModel.mInstance;
    ASSERT_NE(mVan->CreateDynamicPhysics(&scene, "SampleVan", 0, false), nullptr);
    mVan->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    mVan->mDurability = 100.0f;
    cVehicle* vehicle = mVan->GetExtension() != nullptr ? mVan->GetExtension()->AsVehicle() : nullptr;
    ASSERT_NE(vehicle, nullptr);
    vehicle->mItem = mVanItem.get();

    cPlayerActor* player = scene.GetActorManager()->GetPlayer(0);
    player->ResetForPlayer(0);
    player->SetInactive(false);
    player->SetPosition(COORD3(-3.0f, 0.0f, 0.0f));
    player->GetStatusInfo().SetHealth(100.0f);
    player->mControllerIndex = 0;
    PutInAnimState(player, 62);
    player->GetStatusInfo().mUseTarget = mVan;
    cPlayerInterface* input = scene.GetPlayerInterface();
    ASSERT_NE(input, nullptr);
    const int32_t slot = cPlayerInterface::SlotOf(player);
    const int32_t shapes = scene.GetWorldPhysics()->GetShapeFactory()->GetCount();

    cClockedVehicleLogic logic(&scene, 5);
    input->SetActionState(slot, cPlayerAIVehicleLogic::ACTION_USE, true);
    tActorCommand command;
    ASSERT_TRUE(logic.Execute(player, &command));
    input->SetActionState(slot, cPlayerAIVehicleLogic::ACTION_USE, false);
    EXPECT_EQ(player->GetStatusInfo().mVehicle, vehicle) << "the handler gave the player the vehicle";
    EXPECT_TRUE(vehicle->IsSeated(player));
    EXPECT_EQ(player->GetController().mVehicleState, 1) << "getting in";
    EXPECT_EQ(player->GetStatusInfo().mAnimRequest.mState, 137) << "the get-in animation";
    EXPECT_EQ(scene.GetWorldPhysics()->GetShapeFactory()->GetCount(), shapes) << "the probe gave its shape back";

    // Riding: the queued get-in plays first, then the ride.
    player->GetStatusInfo().ClearAnimRequest();
    logic.mNow += 0.5f;
    command = tActorCommand{};
    ASSERT_TRUE(logic.Execute(player, &command));
    EXPECT_EQ(command.mType, GOAL_VEHICLE);

    logic.mNow += 1.0f;
    input->SetActionState(slot, cPlayerAIVehicleLogic::ACTION_USE, true);
    command = tActorCommand{};
    ASSERT_TRUE(logic.Execute(player, &command));
    input->SetActionState(slot, cPlayerAIVehicleLogic::ACTION_USE, false);
    EXPECT_EQ(command.mType, GOAL_VEHICLE);
    EXPECT_EQ(player->GetController().mVehicleState, 4) << "getting out";
    EXPECT_EQ(player->GetStatusInfo().mAnimRequest.mState, 138) << "the get-out animation";
    EXPECT_EQ(scene.GetWorldPhysics()->GetShapeFactory()->GetCount(), shapes);
}

}  // namespace
