// Dynamic prop effects and sounds: the trigger codes and delays of the four effect slots, the range
// from the camera, the candle's cycle, the zombie attraction of noisy effects, the sound banks by
// distance and audio kind, and the fly sound.
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/audio/propaudioemitter.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::MakeItem;

// Makes no members at all: Create returns null for each kind asked for, so an AI manager built on
// it has no sub-managers behind it, and Destroy has nothing to free.
class cNoMembers : public cAIMemberFactory {
public:
    cAIInterface* Create(eAIMember, int32_t, cScene*, cAIInterface* const*) override { return nullptr; }
    void Destroy(eAIMember, cAIInterface*) override {}
};

// The AI manager's stop and end-time requests of running effects.
class cRecordingAIManager : public cAIManager {
public:
    cRecordingAIManager(cScene* scene, cAIMemberFactory& members) : cAIManager(scene, members) {}
    // Neither request is passed on to the base class. It is only noted, in call order, so a test
    // can tell an immediate stop (mStopped) from an end time set ahead (mEnds).
    void StopEffect(int32_t handle) override { mStopped.push_back(handle); }
    void SetEffectParam(int32_t handle, float endTime) override { mEnds.push_back({handle, endTime}); }
    void SetEffectTransform(int32_t, const QUAT&, const COORD3&) override {}
    std::vector<int32_t> mStopped;
    std::vector<std::pair<int32_t, float>> mEnds;
};

// One accepted spawn request: the effect id, the player number it was made for and the handle that
// was handed back. The handle lets a test match a request to the slot that holds it.
struct tSpawn {
    int32_t mEffect;
    int32_t mPlayer;
    int32_t mHandle;
};

// Stands in for what the props ask of the outside world. The public fields are the inputs a test
// sets (camera, finished handles, mission switch), while mSpawns collects what the props asked
// for.
class cRecordingServices : public cPropEffectServices {
public:
    // A camera is always reported. It starts at the origin, so a test sets the distance either by
    // moving mCamera or by moving the prop.
    bool GetViewportCameraPosition(COORD3& out) override {
        out = mCamera;
        return true;
    }
    int32_t SpawnEffect(cDynamicProp&, int32_t effectId, const COORD3&, int32_t player) override {
        // The handle is stored before it is advanced, so the entry and the return value agree: the
        // first spawn records and returns 100, the second 101.
        mSpawns.push_back({effectId, player, mNextHandle});
        return mNextHandle++;
    }
    // An effect runs until a test adds its handle to mFinished; no time spent in frames ends it
    // here.
    bool IsEffectFinished(cDynamicProp&, int32_t handle) override {
        for (int32_t finished : mFinished)
            if (finished == handle) return true;
        return false;
    }
    bool IsMissionPropSwitchOn(int32_t& mode) override {
        // The mode is written even when the switch is off, so the caller has to go by the return
        // value and not by the mode alone.
        mode = mMissionMode;
        return mMissionSwitch;
    }
    COORD3 mCamera{0.0f, 0.0f, 0.0f};
    std::vector<tSpawn> mSpawns;
    std::vector<int32_t> mFinished;
    // Handles count up and are not reused, so a restarted effect can be told from its first run.
    // They start well away from -1, which marks an empty slot.
    int32_t mNextHandle = 100;
    bool mMissionSwitch = false;
    int32_t mMissionMode = 0;
};

// A game object that moves at a set velocity and may be held by an actor.
class cMovingObject : public testsupport::cTestGameObject {
public:
    explicit cMovingObject(cDynamicProp* owner) : cTestGameObject(owner) {}
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// Each test gets a fresh environment manager, recording AI manager and services around one scene,
// while the audio manager is a shared instance and has to be cleared on both sides. Tests build an
// item, make a prop of it, then either step it with Frame or call its methods directly. The
// fixture owns whatever props and items reach by raw pointer, so the teardown order matters.
class DynamicPropEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        SetPropEffectServices(&mServices);
        cAudioManager::Instance().ClearPropAudio();
        mManager = std::make_unique<cEnvironmentManager>(&Scene());
        mAI = std::make_unique<cRecordingAIManager>(&Scene(), mNoMembers);
        // The scene hands out the recording manager from here on. Tests that need the real
        // attraction list lift this override first.
        Scene().SetAIManagerOverride(mAI.get());
        // The clock starts at a plain positive time, so a stamp taken from it cannot be confused
        // with -1, the value of a stamp that is not set.
        Scene().SetElapsedSeconds(10.0f);
    }
    void TearDown() override {
        // Extensions are raw pointers into mObjects and mWeapons. They are detached from the prop
        // in each filled slot before any of those objects goes, so no prop is left pointing at a
        // dead one.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager->GetPropInSlot(slot))) prop->SetExtension(nullptr);
        // A weapon lets go of its owner as it goes: before the props do.
        mWeapons.clear();
        // The props go while the AI override and the effect services are still installed, so
        // whatever a prop asks of them as it is destroyed reaches live objects.
        mManager.reset();
        // The names are the test's, not the pool's.
        for (auto& item : mItems) item->mAudioItemName = nullptr;
        // The scene must drop its pointer before the manager it points to is deleted.
        Scene().SetAIManagerOverride(nullptr);
        mAI.reset();
        // This has to follow the lifting of the override: the list belongs to the scene's own AI
        // manager and is not reachable through the recording one.
        if (cZombieAttractionList* list = Attractions()) list->Clear();
        cAudioManager::Instance().ClearPropAudio();
        SetPropEffectServices(nullptr);
        cAssertRecorder::Clear();
    }
    cScene& Scene() { return mWorld.Scene(); }
    // The scene's own AI manager's list: the recording manager has no zombie events manager.
    cZombieAttractionList* Attractions() { return GetZombieAttractionList(&Scene()); }
    // Items are held by unique_ptr, so the returned reference stays good when mItems grows. That
    // matters because one test often makes several items.
    cPhysicsItem& Item(const char* name) {
        mItems.push_back(MakeItem<cPhysicsItem>(name));
        return *mItems.back();
    }
    // An item whose first effect entry has the trigger code, the effect and the delays.
    cPhysicsItem& EffectItem(const char* name, int32_t code, int32_t effect = 5, float stopDelay = 0.0f,
                             float startDelay = 0.0f) {
        // Only entry 0 is filled in; a test that wants a second effect sets the further entries
        // itself before making the prop.
        cPhysicsItem& item = Item(name);
        item.mPropEffects[0].mOnCondition = code;
        item.mPropEffects[0].mPyroEffect = effect;
        item.mPropEffects[0].mDuration = stopDelay;
        item.mPropEffects[0].mStartDelay = startDelay;
        return item;
    }
    // A ready prop of the item.
    cDynamicProp& Make(const cBaseItem& item) {
        tDynamicPropParams params;
        // The parameters carry the item's address. The fixture keeps items in mItems, which
        // outlives the props because TearDown destroys the manager first.
        params.mItem = &item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // Marked ready by hand, as no model is loaded here. Start delays count from readiness, so
        // without this flag they would have nothing to count from.
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mTransform->mFlag |= cDynamicProp::FLAG_NO_FADE_IN;
        return *prop;
    }
    // An item with an audio name of the test's own, an audio kind and a secondary bank when asked.
    cPhysicsItem& AudioItem(cPhysicsItem& item, const char* audio, bool secondary, int32_t kind) {
        // The name is allocated on its own because the item keeps only a pointer to it; growth of
        // mNames therefore does not move it. TearDown sets the item's pointer back to null.
        mNames.push_back(std::make_unique<cStringName>());
        mNames.back()->Set(audio);
        item.mAudioItemName = mNames.back().get();
        // This assigns the whole field rather than adding a bit, so any other audio action bit has
        // to be set after this call, as the fly sound test does.
        item.mAudioActionBits = secondary ? 0x100 : 0;
        item.mPropAudioType = kind;
        return item;
    }
    // Makes the object the prop's extension and returns it, so that a test can change its velocity
    // or its parent afterwards.
    cMovingObject& GiveObject(cDynamicProp& prop) {
        mObjects.push_back(std::make_unique<cMovingObject>(&prop));
        prop.SetExtension(mObjects.back().get());
        return *mObjects.back();
    }
    void Frame(cDynamicProp& prop, float seconds) {
        // The clock moves before the update, so the update sees the new time. From 10 s, a frame
        // of 0.1 runs at 10.1.
        Scene().SetElapsedSeconds(Scene().GetElapsedSeconds() + seconds);
        prop.UpdateEffects(seconds);
    }
    std::vector<int32_t> SpawnedEffects() const {
        std::vector<int32_t> ids;
        for (const tSpawn& spawn : mServices.mSpawns) ids.push_back(spawn.mEffect);
        return ids;
    }

    // Declared first and so destroyed last: the managers and objects below are built on this
    // world's scene.
    gametest::cGameWorld mWorld;
    cNoMembers mNoMembers;
    cRecordingServices mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cRecordingAIManager> mAI;
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::vector<std::unique_ptr<cMovingObject>> mObjects;
    std::vector<std::unique_ptr<cPlayerWeapon>> mWeapons;
    std::vector<std::unique_ptr<cStringName>> mNames;
};

// ---- Trigger codes ----

TEST_F(DynamicPropEffectsTest, KeyedCodesPlayOnceTriggeredAndOnlyThoseCodes) {
    for (int32_t code : {1, 4, 5, 8, 14, 15, 16, 19, 20, 23}) {
        cDynamicProp& prop = Make(EffectItem("Sparky", code));
        EXPECT_FALSE(prop.ShouldPlayEffect(0)) << code;
        // RestartKeyedTimer returns 0 when a slot took the trigger and the code itself when none
        // did: for code 5, asking for 105 returns 105 and asking for 5 returns 0.
        EXPECT_EQ(prop.RestartKeyedTimer(code + 100), code + 100) << "no slot has that code";
        EXPECT_EQ(prop.RestartKeyedTimer(code), 0) << code;
        EXPECT_TRUE(prop.ShouldPlayEffect(0)) << code;
        // Clearing takes back the trigger and sets the stamp to -1, so the slot is as it was
        // before the first trigger.
        prop.ClearKeyedTimer(code);
        EXPECT_FALSE(prop.ShouldPlayEffect(0)) << code;
        EXPECT_EQ(prop.mEffectStates[0].mStamp, -1.0f);
    }
    // Code 0 always plays; codes past 33, and negative ones, never do.
    EXPECT_TRUE(Make(EffectItem("Always", 0)).ShouldPlayEffect(0));
    for (int32_t code : {34, 100, -1, -33}) {
        cDynamicProp& prop = Make(EffectItem("Never", code));
        // The trigger is attempted as well, which shows that these codes stay silent by their
        // value and not merely for lack of one.
        prop.RestartKeyedTimer(code);
        EXPECT_FALSE(prop.ShouldPlayEffect(0)) << code;
    }
    // A hidden prop plays nothing.
    cDynamicProp& hidden = Make(EffectItem("Hidden", 0));
    hidden.mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    EXPECT_FALSE(hidden.ShouldPlayEffect(0));
}

// mFirst is the answer expected from the first query; the answers to the later queries are worked
// out from it and the maximum.
struct tThresholdCase {
    int32_t mCode;
    float mMaximum, mDurability;
    bool mFirst;
};

// Each row asks three times with falling durability. Codes 17, 21 and 22 compare durability over
// maximum with 0.5, 0.25 and 0.75, strictly below, and the query itself uses up the one play.
TEST_F(DynamicPropEffectsTest, DurabilityThresholdsPlayOnceBelowTheirFraction) {
    const tThresholdCase cases[] = {
        {17, 20.0f, 9.0f, true},                              // below half
        {17, 20.0f, 10.0f, false},                            // at half: not below
        {21, 20.0f, 4.0f, true},                              // below a quarter
        {21, 20.0f, 6.0f, false},  {22, 20.0f, 14.0f, true},  // below three quarters
        {22, 20.0f, -1.0f, false},                            // negative durability never counts
        {17, 0.0f, 0.0f, false},                              // no maximum: counted as whole
    };
    for (const tThresholdCase& c : cases) {
        cPhysicsItem& item = EffectItem("Cracked", c.mCode);
        item.mDurability = c.mMaximum;
        cDynamicProp& prop = Make(item);
        prop.mDurability = c.mDurability;
        EXPECT_EQ(prop.ShouldPlayEffect(0), c.mFirst) << c.mCode << " " << c.mDurability;
        // Once, and never again however far the durability falls.
        prop.mDurability = 0.5f;
        // A slot that has not played yet does so now if it has a maximum: 0.5 of 20 is 0.025,
        // below all three fractions. So the row with 10 of 20 answers true here, while 9 of 20 has
        // already had its turn. With no maximum the answer stays false.
        EXPECT_EQ(prop.ShouldPlayEffect(0), !c.mFirst && c.mMaximum > 0.0f) << c.mCode << " " << c.mDurability;
        prop.mDurability = 0.1f;
        EXPECT_FALSE(prop.ShouldPlayEffect(0)) << c.mCode;
    }
}

// Code 27 waits for durability to reach 0. Code 26 needs both the mission switch and mode 2: the
// switch with mode 3 is not enough.
TEST_F(DynamicPropEffectsTest, BrokenMissionAndParentConditions) {
    cDynamicProp& broken = Make(EffectItem("Broken", 27));
    broken.mDurability = 1.0f;
    EXPECT_FALSE(broken.ShouldPlayEffect(0));
    broken.mDurability = 0.0f;
    EXPECT_TRUE(broken.ShouldPlayEffect(0));

    cDynamicProp& commanded = Make(EffectItem("Commanded", 26));
    commanded.mDurability = 5.0f;
    EXPECT_FALSE(commanded.ShouldPlayEffect(0));
    mServices.mMissionSwitch = true;
    mServices.mMissionMode = 3;
    EXPECT_FALSE(commanded.ShouldPlayEffect(0));
    mServices.mMissionMode = 2;
    EXPECT_TRUE(commanded.ShouldPlayEffect(0));

    // Without a parent actor only code 33 plays.
    for (int32_t code : {2, 30, 31, 32}) EXPECT_FALSE(Make(EffectItem("Loose", code)).ShouldPlayEffect(0)) << code;
    EXPECT_TRUE(Make(EffectItem("Loose", 33)).ShouldPlayEffect(0));
}

// ---- Delays, one-shots and range ----

TEST_F(DynamicPropEffectsTest, AStartDelayHoldsTheEffectBackFromWhenThePropIsReady) {
    cDynamicProp& prop = Make(EffectItem("Fuse", 0, 12, 0.0f, 1.5f));
    // The clock reads 10.0 here, so with a delay of 1.5 the effect is due at 11.5. The frame at
    // 11.4 is too early and the one at 11.6 starts it.
    Frame(prop, 0.0f);  // ready now: the delay starts
    Frame(prop, 1.4f);
    EXPECT_TRUE(mServices.mSpawns.empty());
    Frame(prop, 0.2f);
    ASSERT_EQ(mServices.mSpawns.size(), 1u);
    EXPECT_EQ(mServices.mSpawns[0].mEffect, 12);
    EXPECT_EQ(mServices.mSpawns[0].mPlayer, 4);  // no owner
    EXPECT_EQ(prop.mEffectHandles[0], mServices.mSpawns[0].mHandle);
    // The wanted flag is raised on the dynamic transform along with the spawn.
    EXPECT_NE(prop.GetDynamicTransform()->mFlag3 & cDynamicProp::FLAG3_EFFECTS_WANTED, 0u);
}

TEST_F(DynamicPropEffectsTest, AOneShotIsToldToStopNextFrameAndEndsItsStopDelayLater) {
    // A stop delay above zero makes the effect a one-shot. It starts at 10.1, and the frame at
    // 10.2 sets its end to 12.2, the current time plus 2, rather than stopping it at once.
    cDynamicProp& prop = Make(EffectItem("Pop", 0, 20, 2.0f));
    Frame(prop, 0.1f);
    ASSERT_EQ(mServices.mSpawns.size(), 1u);
    const int32_t handle = prop.mEffectHandles[0];
    Frame(prop, 0.1f);
    ASSERT_EQ(mAI->mEnds.size(), 1u);
    EXPECT_EQ(mAI->mEnds[0].first, handle);
    EXPECT_FLOAT_EQ(mAI->mEnds[0].second, Scene().GetElapsedSeconds() + 2.0f);
    EXPECT_EQ(prop.mEffectHandles[0], handle);  // it runs on until its end
    EXPECT_EQ(prop.mEffectStates[0].mStopping, 1);
    // Stopping, it is neither started again nor given a later end, even from far away.
    mServices.mCamera = COORD3(500.0f, 0.0f, 0.0f);
    Frame(prop, 0.1f);
    EXPECT_EQ(mAI->mEnds.size(), 1u);
    EXPECT_EQ(mServices.mSpawns.size(), 1u);
    // Its particles gone, the slot is empty again.
    mServices.mFinished.push_back(handle);
    // The slot is freed only when the services report the handle as finished. Until then it keeps
    // the handle and the stopping mark, which block a restart.
    prop.PruneEffects();
    EXPECT_EQ(prop.mEffectHandles[0], -1);
    EXPECT_EQ(prop.mEffectStates[0].mStopping, 0);
    EXPECT_EQ(prop.mEffectStates[0].mStamp, -1.0f);
}

TEST_F(DynamicPropEffectsTest, EffectsStopBeyondAHundredUnitsAndRestartOnReturn) {
    cDynamicProp& prop = Make(EffectItem("Steam", 0, 44));
    Frame(prop, 0.1f);
    const int32_t first = prop.mEffectHandles[0];
    ASSERT_NE(first, -1);
    // 100.5 units is just past the limit. This effect has no stop delay, so it is stopped outright
    // and its slot emptied in the same frame, with no end time set.
    mServices.mCamera = COORD3(100.5f, 0.0f, 0.0f);
    Frame(prop, 0.1f);
    EXPECT_EQ(mAI->mStopped, (std::vector<int32_t>{first}));
    EXPECT_EQ(prop.mEffectHandles[0], -1);
    // A second frame out of range must not start it again, although code 0 always asks to play.
    Frame(prop, 0.1f);
    EXPECT_EQ(mServices.mSpawns.size(), 1u);
    mServices.mCamera = COORD3(99.0f, 0.0f, 0.0f);
    Frame(prop, 0.1f);
    EXPECT_EQ(SpawnedEffects(), (std::vector<int32_t>{44, 44}));
}

// The spawner accepts ids from 1 to 370. Any other id leaves the caller's handle as it was, here
// -1, and no request reaches the services.
TEST_F(DynamicPropEffectsTest, OnlyEffectIdsTheSpawnerKnowsStartAnything) {
    for (int32_t id : {0, -1, 371, 1000}) {
        cDynamicProp& prop = Make(EffectItem("Bad", 0, 5));
        int32_t handle = -1;
        prop.SpawnEffectAtLocator(handle, id, 16, 0, 4);
        EXPECT_EQ(handle, -1) << id;
    }
    EXPECT_TRUE(mServices.mSpawns.empty());
    cDynamicProp& prop = Make(EffectItem("Good", 0, 5));
    int32_t handle = -1;
    prop.SpawnEffectAtLocator(handle, 370, 16, 0, 2);
    EXPECT_EQ(SpawnedEffects(), (std::vector<int32_t>{370}));
    EXPECT_EQ(mServices.mSpawns[0].mPlayer, 2);
    EXPECT_NE(handle, -1);
}

TEST_F(DynamicPropEffectsTest, TheRomanCandleCyclesItsThreeEffectsAtTheEntrysInterval) {
    cDynamicProp& prop = Make(EffectItem("RomanCandle", 0, 199, 1.0f));
    // Without a weapon to keep the cycle the candle plays nothing.
    Frame(prop, 0.25f);
    EXPECT_TRUE(SpawnedEffects().empty());
    mWeapons.push_back(std::make_unique<cPlayerWeapon>(&prop));
    prop.SetExtension(mWeapons.back().get());
    // Sixteen frames of 0.25 s make 4 s, enough for the first start and three steps of the 1 s
    // interval, the last of which wraps from 201 back to 199.
    for (int32_t frame = 0; frame < 16; ++frame) Frame(prop, 0.25f);
    // The first frame starts 199; every interval past 1 s moves on.
    EXPECT_EQ(SpawnedEffects(), (std::vector<int32_t>{199, 200, 201, 199}));
    // The weapon holds the id that comes next, not the one now running: 199 has just started for
    // the second time, so 200 is waiting.
    EXPECT_EQ(mWeapons.back()->mWeaponValue, 200);
}

TEST_F(DynamicPropEffectsTest, StopByCodeAndRunningQueries) {
    cPhysicsItem& item = EffectItem("Drill", 5, 1);
    // Entry 1 plays without a trigger and keeps running throughout, so the test can stop entry 0
    // alone and see that the other is left as it was.
    item.mPropEffects[1].mOnCondition = 0;
    item.mPropEffects[1].mPyroEffect = 2;
    cDynamicProp& prop = Make(item);
    EXPECT_FALSE(prop.IsCode5EffectRunning());
    prop.RestartKeyedTimer(5);
    Frame(prop, 0.1f);
    EXPECT_TRUE(prop.IsCode5EffectRunning());
    EXPECT_TRUE(prop.IsEffectRunning(0));
    const int32_t handle = prop.mEffectHandles[0];
    prop.StopEffectByCode(5);
    EXPECT_FALSE(prop.IsCode5EffectRunning());
    EXPECT_EQ(mAI->mStopped, (std::vector<int32_t>{handle}));
    // The trigger is taken back too; otherwise the slot would still ask to play and the next frame
    // would start it again.
    EXPECT_EQ(prop.mEffectStates[0].mTriggered, 0);
    // Still true although slot 0 has just been stopped, so the argument is not a slot number: the
    // code 0 effect in slot 1 is the one that counts.
    EXPECT_TRUE(prop.IsEffectRunning(0));
}

// ---- Zombie attraction ----

struct tAttractionCase {
    const char* mItem;
    bool mNoise;
    float mRadiusSq;
    int32_t mPriority;
    bool mFlag;
};

TEST_F(DynamicPropEffectsTest, NoisyEffectsPutThePropOnTheAttractionList) {
    // The recording manager has no attraction list, so the scene's own AI manager has to be back
    // in place before any effect is played.
    Scene().SetAIManagerOverride(nullptr);
    ASSERT_NE(Attractions(), nullptr);
    const tAttractionCase cases[] = {
        {"MiniGameRomanCandleLarge", false, 64.0f, 100, true},
        {"MiniGameRomanCandleSmall", false, 25.0f, 100, true},
        {"RomanCandle", false, 144.0f, 100, true},
        {"Flare", false, 144.0f, 100, true},
        {"ElectricThunder", false, 64.0f, 100, true},
        {"FountainLizard", false, 225.0f, 100, true},
        {"FireCracker", false, 56.25f, 100, true},
        {"AirHorn", false, 225.0f, 100, true},
        {"Siren", true, 100.0f, 10, false},
    };
    for (const tAttractionCase& c : cases) {
        cPhysicsItem& item = EffectItem(c.mItem, 0, 9);
        // All rows but the last leave this off and are listed for their item name alone. Siren has
        // no such name and is listed through the setting, with a lower priority and the flag
        // clear.
        item.mPropEffects[0].mAttractZombies = c.mNoise;
        cDynamicProp& prop = Make(item);
        prop.PlayEffect(0, 0);
        const cZombieAttractionList::tEntry* entry = Attractions()->Find(&prop);
        ASSERT_NE(entry, nullptr) << c.mItem;
        EXPECT_FLOAT_EQ(entry->mRadiusSq, c.mRadiusSq) << c.mItem;
        EXPECT_EQ(entry->mMaximum, c.mPriority) << c.mItem;
        EXPECT_EQ(entry->mFlag != 0, c.mFlag) << c.mItem;
    }
    // Neither the name nor the setting applies, so playing the effect adds no entry.
    cDynamicProp& quiet = Make(EffectItem("Lamp", 0, 9));
    quiet.PlayEffect(0, 0);
    EXPECT_EQ(Attractions()->Find(&quiet), nullptr);
}

TEST_F(DynamicPropEffectsTest, TrackedItemsLeaveTheListWhenTheirEffectStopsAndEveryPropWhenItGoes) {
    Scene().SetAIManagerOverride(nullptr);
    ASSERT_NE(Attractions(), nullptr);
    cDynamicProp& horn = Make(EffectItem("AirHorn", 0, 9));
    cDynamicProp& candle = Make(EffectItem("RomanCandle", 0, 199));
    horn.PlayEffect(0, 0);
    candle.PlayEffect(0, 0);
    // The horn's entry goes with its effect. The candle's outlives the stop and goes only when the
    // prop itself is destroyed.
    horn.StopEffectSlot(0, true);
    candle.StopEffectSlot(0, true);
    EXPECT_EQ(Attractions()->Find(&horn), nullptr);
    ASSERT_NE(Attractions()->Find(&candle), nullptr);
    // A destroyed prop leaves no entry that would point at it.
    const int32_t listed = Attractions()->GetCount();
    // The count was read just before this, so the check below is on the difference and does not
    // depend on how many players the scene has listed.
    mManager->DestroyProp(candle.GetSlot());
    EXPECT_EQ(Attractions()->Find(&candle), nullptr);
    EXPECT_EQ(Attractions()->GetCount(), listed - 1) << "the scene's players stay listed";
}

// ---- Sound banks ----

struct tBankNameCase {
    const char* mAudio;
    bool mPrimaryOfTwo;
    const char* mExpected;  // null: refused
};

TEST_F(DynamicPropEffectsTest, BankNamesAreBoundedAndNameNoOtherPath) {
    const std::string longest(PROP_BANK_NAME_LENGTH - 7, 'a');  // with "_p.big" and the terminator it fits
    // Kept in named strings because the table below stores bare c_str pointers, which would dangle
    // if they came from temporaries.
    const std::string longestBank = longest + "_p.big";
    // One character more than fits with the longer suffix: the name is refused outright, not cut
    // short to some other bank's name.
    const std::string tooLong(PROP_BANK_NAME_LENGTH - 6, 'a');
    const tBankNameCase cases[] = {
        {"fx_jukebox", false, "fx_jukebox.big"},
        {"fx_jukebox", true, "fx_jukebox_p.big"},
        {longest.c_str(), true, longestBank.c_str()},
        {tooLong.c_str(), true, nullptr},
        {"", false, nullptr},
        {"../fx_jukebox", false, nullptr},
        {"fx..jukebox", false, nullptr},
        {"sound/fx", false, nullptr},
        {"sound\\fx", false, nullptr},
        {"c:fx", false, nullptr},
        {"fx\n", false, nullptr},
    };
    for (const tBankNameCase& c : cases) {
        char name[PROP_BANK_NAME_LENGTH];
        const bool built = BuildPropBankName(c.mAudio, c.mPrimaryOfTwo, name);
        EXPECT_EQ(built, c.mExpected != nullptr) << c.mAudio;
        // On refusal the buffer is left as an empty string, so it can still be read as text.
        EXPECT_STREQ(name, c.mExpected != nullptr ? c.mExpected : "") << c.mAudio;
    }
    char name[PROP_BANK_NAME_LENGTH];
    // The same name passes or fails by suffix: \".big\" and the terminator need 5 characters,
    // \"_p.big\" and the terminator need 7.
    const std::string fits(PROP_BANK_NAME_LENGTH - 5, 'a');  // ".big" and the terminator
    EXPECT_TRUE(BuildPropBankName(fits.c_str(), false, name));
    EXPECT_FALSE(BuildPropBankName(fits.c_str(), true, name));
}

TEST_F(DynamicPropEffectsTest, BanksAreCountedByTheirUsersAndOnlyAHeldReferenceIsGivenBack) {
    // With a secondary bank the primary is the file with \"_p\" and the secondary the plain name;
    // an item with one bank uses the plain name as its primary.
    cPhysicsItem& item = AudioItem(Item("Jukebox"), "fx_jukebox", true, 0);
    item.mAudioUnloadDeferralTime = 3.0f;
    ASSERT_STREQ(GetAudioName(&item), "fx_jukebox");
    cAudioManager& audio = cAudioManager::Instance();
    cDynamicProp& first = Make(item);
    cDynamicProp& second = Make(item);
    first.LoadAudioBank(cDynamicProp::BANK_PRIMARY, false, true);
    second.LoadAudioBank(cDynamicProp::BANK_PRIMARY, true, false);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_jukebox_p.big"), 2);
    EXPECT_EQ(audio.GetLastPropAudioMode(), 1);
    // Two marks are kept: the bit in mFlag2 says the bank is assigned to the prop, and the loaded
    // bit in mAudioBankFlags says the prop holds a counted reference.
    EXPECT_NE(first.mTransform->mFlag2 & cDynamicProp::BANK_PRIMARY, 0u);
    EXPECT_NE(first.mAudioBankFlags & cDynamicProp::AUDIO_PRIMARY_LOADED, 0);
    first.LoadAudioBank(cDynamicProp::BANK_SECONDARY, true, false);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_jukebox.big"), 1);
    first.UnloadAudioBanks();
    EXPECT_EQ(audio.GetPropAudioUsers("fx_jukebox_p.big"), 1);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_jukebox.big"), 0);
    // The item's deferral time is handed to the audio manager with the release.
    EXPECT_FLOAT_EQ(audio.GetLastPropAudioDelay(), 3.0f);
    EXPECT_EQ(first.mTransform->mFlag2 & (cDynamicProp::BANK_PRIMARY | cDynamicProp::BANK_SECONDARY), 0u);
    // A second unload holds no reference: the other prop keeps the bank.
    first.mTransform->mFlag2 |= cDynamicProp::BANK_PRIMARY;
    // Only the mFlag2 bit was put back by hand, not the loaded bit, so there is no reference to
    // release and the count stays at 1 for the second prop.
    first.UnloadAudioBank(cDynamicProp::BANK_PRIMARY);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_jukebox_p.big"), 1);
}

TEST_F(DynamicPropEffectsTest, WithoutAnAudioNameOnlyTheFlagsMove) {
    cDynamicProp& prop = Make(Item("Mute"));
    prop.LoadAudioBank(cDynamicProp::BANK_PRIMARY, false, false);
    // With no name the mFlag2 bit still moves on load and unload, but the loaded bit stays clear
    // as no reference was taken. A refused name, as below, does not even set the mFlag2 bit.
    EXPECT_NE(prop.mTransform->mFlag2 & cDynamicProp::BANK_PRIMARY, 0u);
    EXPECT_EQ(prop.mAudioBankFlags & cDynamicProp::AUDIO_PRIMARY_LOADED, 0);
    prop.UnloadAudioBank(cDynamicProp::BANK_PRIMARY);
    EXPECT_EQ(prop.mTransform->mFlag2 & cDynamicProp::BANK_PRIMARY, 0u);
    // A name that would leave the sound folder loads nothing.
    cDynamicProp& sly = Make(AudioItem(Item("Sly"), "../../etc", false, 0));
    sly.LoadAudioBank(cDynamicProp::BANK_PRIMARY, false, false);
    EXPECT_EQ(sly.mAudioBankFlags & cDynamicProp::AUDIO_PRIMARY_LOADED, 0);
    EXPECT_EQ(sly.mTransform->mFlag2 & cDynamicProp::BANK_PRIMARY, 0u);
}

TEST_F(DynamicPropEffectsTest, SuspendedBanksStayUnloadedUntilResumed) {
    cDynamicProp& prop = Make(AudioItem(Item("Radio"), "fx_radio", true, 0));
    cAudioManager& audio = cAudioManager::Instance();
    prop.LoadAudioBank(cDynamicProp::BANK_PRIMARY, false, false);
    prop.LoadAudioBank(cDynamicProp::BANK_SECONDARY, false, false);
    prop.SuspendAudioBanks(true);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_radio_p.big"), 0);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_radio.big"), 0);
    // The bits in 0x30 stay set while suspended although both user counts are zero, so they cannot
    // be read as proof that a bank is loaded. Of the bits in 0xE only the suspended one is left.
    EXPECT_EQ(prop.mTransform->mFlag2 & 0x30u, 0x30u);
    EXPECT_EQ(prop.mAudioBankFlags & 0xE, cDynamicProp::AUDIO_BANKS_SUSPENDED);
    // Far away while suspended: nothing is given back twice.
    prop.UpdateFlyAudio(0.1f);
    prop.SuspendAudioBanks(false);
    // Resuming clears these bits along with the suspended mark and does not load anything by
    // itself.
    EXPECT_EQ(prop.mTransform->mFlag2 & 0x30u, 0u);
    EXPECT_EQ(prop.mAudioBankFlags & cDynamicProp::AUDIO_BANKS_SUSPENDED, 0);
}

// mMode is the load mode expected, and is compared only in rows where the bank loads.
struct tRangeCase {
    int32_t mKind;
    float mDistance;
    bool mLoaded;
    int32_t mMode;
};

// Ranges are compared as squared distances. Kind 0 reaches 625, or 25 units: at 20 units 400 is
// above the half mark of 312.5 and gives mode 0, while at 10 units 100 is below it and gives mode
// 1.
TEST_F(DynamicPropEffectsTest, ThePrimaryBankLoadsWithinTheRangeOfTheAudioKind) {
    const tRangeCase cases[] = {
        {0, 20.0f, true, 0},   // 400 within 625, not within half of it
        {0, 10.0f, true, 1},   // within half
        {1, 6.0f, false, 0},   // 36 beyond 25
        {3, 99.0f, true, 0},   // 9801 within 10000
        {4, 1.0e5f, true, 0},  // always in range
        {5, 0.0f, false, 0},   // a kind the table lacks is never in range
        {-1, 0.0f, false, 0},
    };
    cAudioManager& audio = cAudioManager::Instance();
    for (const tRangeCase& c : cases) {
        // All rows use the same bank name, so the counts are reset each time to keep one row's
        // users out of the next.
        audio.ClearPropAudio();
        cDynamicProp& prop = Make(AudioItem(Item("Boombox"), "fx_boombox", false, c.mKind));
        prop.mTransform->mPosition = COORD3(c.mDistance, 0.0f, 0.0f);
        prop.UpdateFlyAudio(0.1f);
        EXPECT_EQ(audio.GetPropAudioUsers("fx_boombox.big"), c.mLoaded ? 1 : 0) << c.mKind << " " << c.mDistance;
        if (c.mLoaded) {
            EXPECT_EQ(audio.GetLastPropAudioMode(), c.mMode) << c.mKind;
        }
        // Moving far away gives the bank back, except for kind 4.
        prop.mTransform->mPosition = COORD3(1.0e5f, 0.0f, 0.0f);
        prop.UpdateFlyAudio(0.1f);
        EXPECT_EQ(audio.GetPropAudioUsers("fx_boombox.big"), c.mLoaded && c.mKind == 4 ? 1 : 0) << c.mKind;
        // Needed for kind 4, which still holds its bank even at this distance.
        prop.UnloadAudioBanks();
    }
    // With the audio switched off nothing loads.
    audio.ClearPropAudio();
    audio.SetAudioEnabled(false);
    Make(AudioItem(Item("Boombox"), "fx_boombox", false, 0)).UpdateFlyAudio(0.1f);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_boombox.big"), 0);
}

TEST_F(DynamicPropEffectsTest, APlayingEmitterLoadsTheBankAndSetsItsState) {
    cPhysicsItem& item = AudioItem(Item("Speaker"), "fx_speaker", false, 1);
    cDynamicProp& prop = Make(item);
    // Kind 1 reaches only 5 units, so at 1000 the bank can load only because the emitter is
    // playing.
    prop.mTransform->mPosition = COORD3(1000.0f, 0.0f, 0.0f);
    prop.StartAudio();
    ASSERT_NE(prop.GetAudioEmitter(), nullptr);
    prop.GetAudioEmitter()->SetPlaying(true);
    // The audio manager is shared, so the state count is compared with its value before the update
    // and not with zero.
    const int32_t states = cAudioManager::Instance().GetBankStateCount();
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(cAudioManager::Instance().GetPropAudioUsers("fx_speaker.big"), 1);
    EXPECT_EQ(cAudioManager::Instance().GetLastPropAudioMode(), 2);  // wanted: streamed
    EXPECT_EQ(cAudioManager::Instance().GetBankStateCount(), states + 1);
    EXPECT_STREQ(cAudioManager::Instance().GetLastBankStateName(), "fx_speaker.big");
    EXPECT_NE(prop.mAudioBankFlags & cDynamicProp::AUDIO_BANKS_WANTED, 0);
    // The state is set once: a second update with nothing changed sends no further one.
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(cAudioManager::Instance().GetBankStateCount(), states + 1);
}

TEST_F(DynamicPropEffectsTest, AHeldPropLoadsItsSecondaryBankAndLetsItGoWhenPutDown) {
    cDynamicProp& prop = Make(AudioItem(Item("Guitar"), "fx_guitar", true, 1));
    cMovingObject& object = GiveObject(prop);
    cAudioManager& audio = cAudioManager::Instance();
    prop.mTransform->mPosition = COORD3(50.0f, 0.0f, 0.0f);  // beyond kind 1's 25
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_guitar_p.big"), 0);
    // The actor lives on the stack, so the parent link to it has to be cleared before the test
    // ends; the step that puts the prop down does this.
    cGameActor actor(&Scene());
    object.mParentLink.mParent.SetActor(&actor);
    // The primary bank first; the secondary once the primary is there.
    prop.UpdateFlyAudio(0.1f);
    // One update loads both banks. Being held overrides the range, since the prop is still 50
    // units away, and once it is put down that distance makes it give both back.
    EXPECT_EQ(audio.GetPropAudioUsers("fx_guitar_p.big"), 1);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_guitar.big"), 1);
    object.mParentLink.mParent.Clear();
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_guitar_p.big"), 0);
    EXPECT_EQ(audio.GetPropAudioUsers("fx_guitar.big"), 0);
}

TEST_F(DynamicPropEffectsTest, InstantiationTriggersCodeFourteenAndRestartRespawnsWhatShouldPlay) {
    cDynamicProp& prop = Make(EffectItem("Sign", EFFECT_TRIGGER_INSTANTIATED, 33));
    prop.Instantiate(0);  // no model here: the trigger comes first all the same
    EXPECT_EQ(prop.mEffectStates[0].mTriggered, 1);
    EXPECT_FLOAT_EQ(prop.mEffectStates[0].mStamp, Scene().GetElapsedSeconds());
    // Goes through the slots at once without a frame update, and spawns those whose condition
    // holds: the triggered sign plays, while the untriggered code 1 item below adds nothing.
    prop.RestartEffects();
    EXPECT_EQ(SpawnedEffects(), (std::vector<int32_t>{33}));
    Make(EffectItem("Dark", 1, 34)).RestartEffects();
    EXPECT_EQ(SpawnedEffects(), (std::vector<int32_t>{33}));
}

// ---- Fly sound ----

TEST_F(DynamicPropEffectsTest, TheFlySoundPlaysWhileAWatchedPropFliesFast) {
    cPhysicsItem& item = AudioItem(Item("Dart"), "fx_dart", false, 0);
    // Added after AudioItem, which overwrites the whole field.
    item.mAudioActionBits |= cDynamicProp::ITEM_AUDIO_FLY;
    cDynamicProp& prop = Make(item);
    cMovingObject& object = GiveObject(prop);
    // The squared speed is compared with 40: 36 plus 4 is exactly 40 and does not pass, while 7
    // units along one axis gives 49 and does.
    object.mVelocity = COORD3(6.0f, 2.0f, 0.0f);  // 40: not above
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(prop.mFlySoundHandle, -1);
    object.mVelocity = COORD3(7.0f, 0.0f, 0.0f);
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(prop.mFlySoundHandle, -1) << "not watched";
    prop.mTransform->mFlag2 |= cDynamicProp::FLAG2_WATCHED;
    prop.UpdateFlyAudio(0.1f);
    // The entry is read again through this pointer after later updates, which change the running
    // sound in place rather than start a new one.
    const cAudioManager::tPropSound* sound = cAudioManager::Instance().GetSound(prop.mFlySoundHandle);
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->mName, "fx_dartFly");
    EXPECT_STREQ(sound->mBank, "fx_dart");
    EXPECT_STREQ(sound->mSubMix, "Zombie");  // no owner
    // Flying on, the sound follows; slowing down keeps it.
    const int32_t handle = prop.mFlySoundHandle;
    object.mVelocity = COORD3(0.0f, -9.0f, 0.0f);
    prop.mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(prop.mFlySoundHandle, handle);
    EXPECT_EQ(sound->mVelocity, COORD3(0.0f, -9.0f, 0.0f));
    EXPECT_EQ(sound->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    // Speed matters only for the start: at rest the sound goes on as long as the prop is watched.
    object.mVelocity = COORD3(0.0f, 0.0f, 0.0f);
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(prop.mFlySoundHandle, handle);
    // No longer watched: stopped.
    prop.mTransform->mFlag2 &= ~cDynamicProp::FLAG2_WATCHED;
    prop.UpdateFlyAudio(0.1f);
    EXPECT_EQ(prop.mFlySoundHandle, -1);
    EXPECT_EQ(cAudioManager::Instance().GetSound(handle), nullptr);
}

}  // namespace
