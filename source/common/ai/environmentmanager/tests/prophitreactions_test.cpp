// The environment manager's reactions to props struck and to blasts: which hit types do what, the
// machine hacker, the wall of fire, the posters that take paint from behind, knocks that move a
// prop only on its holder's machine, and the blast's marks, pushes, damage steps and chain fuses.
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cTestGameObject;
using testsupport::MakeItem;

// Overrides KillProp without calling the base, so a killed prop is only noted and stays in its
// slot. A test can therefore strike the same prop again after its death and count the kills.
class cReactionEnvironment : public cEnvironmentManager {
public:
    cReactionEnvironment() : cEnvironmentManager(nullptr) {}
    void KillProp(cDynamicProp* prop, float delay, bool fade, bool breakage) override {
        mKilled.push_back(prop);
        (void)delay, (void)fade, (void)breakage;
    }
    std::vector<cDynamicProp*> mKilled;
};

// Records what the reactions ask of the other managers; actors play as the player set for them.
class cRecordingServices : public cPropReactionServices {
public:
    // The call log keeps only the effect id; the position goes to mEffectAt, which holds that of
    // the last effect alone.
    void PlayEffect(cScene*, int32_t effectId, const COORD3& position, const COORD3&) override {
        mCalls.push_back("effect " + std::to_string(effectId));
        mEffectAt = position;
    }
    void BreakStaticPart(cDynamicProp&, int32_t part, int32_t detail) override {
        mCalls.push_back("break " + std::to_string(part) + " " + std::to_string(detail));
    }
    // Holders are found by the prop's address in the list the test fills; a prop without an entry
    // is held by nobody.
    cGameActor* GetHolder(const cDynamicProp& prop) override {
        for (auto& [held, actor] : mHolders)
            if (held == &prop) return actor;
        return nullptr;
    }
    // The new holder is only noted. It does not enter mHolders, so a later GetHolder still gives
    // what the test set up.
    void SetHolder(cDynamicProp&, cGameActor* holder) override { mNewHolder = holder; }
    // A player is recognised by address within mPlayers, so any other actor a test creates yields
    // -1 and, with a local player of 0 to 3, never counts as local.
    int32_t GetPlayerIndex(const cGameActor* actor) override {
        for (int32_t i = 0; i < 4; ++i)
            if (actor == &mPlayers[i]) return i;
        return -1;
    }
    cGameActor* GetPlayerActor(int32_t player) override {
        // The range is checked before the array is indexed, so -1 for "no player" gives null.
        // Clearing mPlayerPresent makes all four absent.
        return player >= 0 && player < 4 && mPlayerPresent ? &mPlayers[player] : nullptr;
    }
    int32_t GetLocalPlayer() override { return mLocalPlayer; }
    bool IsActorLocal(const cGameActor* actor) override { return GetPlayerIndex(actor) == mLocalPlayer; }
    void OnGameObjectHit(cDynamicProp&, const tPropHitRecord&) override { mCalls.push_back("gameobject hit"); }
    // The result points into mInfos, so it holds only until the next record is pushed there. Null
    // means the prop has no explosive data.
    const tExplosiveInfo* GetExplosiveInfo(const cDynamicProp& prop) override {
        for (auto& [owner, info] : mInfos)
            if (owner == &prop) return &info;
        return nullptr;
    }
    void SetExplosiveThrower(cDynamicProp&, cGameActor* thrower) override { mNewThrower = thrower; }
    bool CanExplodeInExplosion(const cDynamicProp&) override { return true; }
    void Ignite(cDynamicProp& prop, float fuse, cGameActor*) override { mIgnited.push_back({&prop, fuse}); }
    void WakeFromRest(cDynamicProp&) override { mCalls.push_back("wake"); }
    // The damage lands at once here: the real operation goes through the prop's damage event.
    void ApplyDamage(cDynamicProp& prop, float amount) override {
        // Damage stops at zero here, for example 10 less 20 leaves 0. A durability below zero can
        // thus not come from this path.
        prop.mDurability = std::max(0.0f, prop.mDurability - amount);
    }
    // Linear and angular impulses share mImpulses in call order; the entry made in mCalls at the
    // same moment tells which kind each one is.
    void ApplyLinearImpulse(cDynamicProp& prop, const COORD3& impulse) override {
        mCalls.push_back("linear");
        mImpulses.push_back({&prop, impulse});
    }
    void ApplyAngularImpulse(cDynamicProp& prop, const COORD3& impulse) override {
        mCalls.push_back("angular");
        mImpulses.push_back({&prop, impulse});
    }
    void NotifyLevelExplosion(cScene*, const COORD3&, float radius) override {
        // The radius is cut to a whole number to keep the log text simple: 10.0 is logged as
        // "level explosion 10".
        mCalls.push_back("level explosion " + std::to_string(static_cast<int32_t>(radius)));
    }
    void ReturnInventoryItemToHands(cGameActor&) override { mCalls.push_back("to hands"); }
    // The answer is the same for whichever actor is asked, so a test sets mHeld to null for empty
    // hands.
    cDynamicProp* GetHeldObject(cGameActor&) override { return mHeld; }
    void DropHeldObject(cGameActor&, cDynamicProp&) override { mCalls.push_back("drop"); }
    void AnnounceGoingAway(cDynamicProp&) override { mCalls.push_back("going away"); }
    void LetGo(cGameActor&, cDynamicProp&) override { mCalls.push_back("let go"); }
    void ReportReleasedProp(cDynamicProp& prop) override { mReported.push_back(&prop); }

    cGameActor mPlayers[4] = {cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr)};
    bool mPlayerPresent = true;
    int32_t mLocalPlayer = 0;
    std::vector<std::pair<const cDynamicProp*, cGameActor*>> mHolders;
    std::vector<std::pair<const cDynamicProp*, tExplosiveInfo>> mInfos;
    std::vector<std::string> mCalls;
    std::vector<std::pair<cDynamicProp*, COORD3>> mImpulses;
    std::vector<std::pair<cDynamicProp*, float>> mIgnited;
    COORD3 mEffectAt;
    cGameActor* mNewHolder = nullptr;
    cGameActor* mNewThrower = nullptr;
    cDynamicProp* mHeld = nullptr;
    std::vector<cDynamicProp*> mReported;
};

// Installs the recording services for the length of one test. The services are set globally, so
// they are taken out again before mServices is destroyed.
class PropHitReactions : public ::testing::Test {
protected:
    void SetUp() override { SetPropReactionServices(&mServices); }
    void TearDown() override {
        SetPropReactionServices(nullptr);
        // The test game objects are declared after the manager and so die before it. Each prop is
        // detached from its game object first, or the manager would tear down props that still
        // point at destroyed ones.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager.GetPropInSlot(slot))) prop->SetExtension(nullptr);
    }
    // Props start in the world with 10 durability, the figure the expected values below count down
    // from. Without an item argument the prop has no item definition, which some reactions treat
    // as a case of its own.
    cDynamicProp* Make(const char* name, const cBaseItem* item = nullptr, COORD3 at = {0, 0, 0}) {
        cDynamicProp* prop = testsupport::MakeNamedProp(mManager, name, at);
        prop->mTransform->mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
        prop->mItemDef = item;
        prop->mDurability = 10.0f;
        return prop;
    }
    // Each object is held by its own pointer, so the returned reference stays good when the vector
    // grows.
    cTestGameObject& GiveGameObject(cDynamicProp* prop, int32_t type) {
        mGameObjects.push_back(std::make_unique<cTestGameObject>(prop, type));
        prop->SetExtension(mGameObjects.back().get());
        return *mGameObjects.back();
    }
    // The record names the attacker by instance id and not by pointer, so an attacker needs a
    // distinct id from SetId before it strikes. A null attacker becomes -1.
    void Hit(cDynamicProp* victim, int32_t type, const cDynamicProp* attacker, COORD3 impulse = {}) {
        tPropHitRecord hit;
        hit.mVictim = victim;
        hit.mHitType = type;
        hit.mAttackerId = attacker != nullptr ? attacker->GetInstanceId() : -1;
        hit.mImpulse = impulse;
        mManager.ReactToPropHit(hit);
    }
    void SetId(cDynamicProp* prop, int32_t id) { prop->mTransform->mInstanceId = id; }

    cRecordingServices mServices;
    cReactionEnvironment mManager;
    std::vector<std::unique_ptr<cTestGameObject>> mGameObjects;
    std::unique_ptr<cPhysicsItem> mPlainItem = MakeItem<cPhysicsItem>("Crate");
};

// Walks one machine through wear, then the state shift, and then checks that an ordinary attacker
// gets a different reaction from the same hit type.
TEST_F(PropHitReactions, TheHackerShiftsAMachinesStateOnlyOnceItIsWornDown) {
    auto slotItem = MakeItem<cSlotMachineItem>("Slots");
    cDynamicProp* atm = Make("ATM", mPlainItem.get());
    cDynamicProp* hacker = Make("ATMHacker", mPlainItem.get(), {1, 0, 0});
    SetId(atm, 1);
    SetId(hacker, 2);
    mServices.mHolders.push_back({hacker, &mServices.mPlayers[2]});
    atm->mState = 0x1105;  // bits above the ten the hacker shifts are kept

    // Each hacker hit takes 2. From 3 the machine keeps 1, so it is not worn down yet and neither
    // its state nor its marks may change.
    atm->mDurability = 3.0f;
    Hit(atm, 3, hacker);
    EXPECT_FLOAT_EQ(atm->mDurability, 1.0f);
    EXPECT_EQ(atm->mState, 0x1105);
    EXPECT_EQ(GetControlMark(*atm->mControl, 2), 0u);

    atm->mDurability = 2.0f;
    Hit(atm, 100, hacker);
    EXPECT_FLOAT_EQ(atm->mDurability, 0.0f);
    // The low ten bits 0x105 shifted by two give 0x414; the mask drops the bit that left the
    // field, leaving 0x14. With the kept 0x1000 the state becomes 0x1014.
    EXPECT_EQ(atm->mState, 0x1000 | ((0x105 << 2) & 0x3FF));
    // The mark goes to player 2 because that player holds the hacker.
    EXPECT_EQ(GetControlMark(*atm->mControl, 2), 2u);
    EXPECT_TRUE(mServices.mCalls.empty());

    // Any other attacker sparks the machine.
    cDynamicProp* slots = Make("Slots", slotItem.get(), {0, 0, 5});
    cDynamicProp* bat = Make("BaseballBat", mPlainItem.get(), {0, 0, 4});
    SetId(slots, 3);
    SetId(bat, 4);
    Hit(slots, 3, bat);
    EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"effect 219"});
    // The effect appears at the bat, at z = 4, and not at the machine at z = 5.
    EXPECT_EQ(mServices.mEffectAt, COORD3(0.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(slots->mDurability, 8.0f);

    // Not a machine, no attacker, or the victim striking itself: nothing.
    cDynamicProp* crate = Make("Crate", mPlainItem.get());
    Hit(crate, 3, bat);
    Hit(slots, 3, nullptr);
    Hit(slots, 3, slots);
    EXPECT_FLOAT_EQ(crate->mDurability, 10.0f);
    EXPECT_FLOAT_EQ(slots->mDurability, 8.0f);
}

// The wall needs neither an item nor an attacker. Its health is tested before the hit takes 1 from
// it, which is why a hit can leave it below zero without killing it.
TEST_F(PropHitReactions, TheWallOfFireBurnsBelowZeroAndGoesOnTheNextHit) {
    const struct {
        float mHealth;
        float mAfterFirst;
        int32_t mKilledAfterFirst;
        int32_t mKilledAfterSecond;
    } cases[] = {{0.5f, -0.5f, 0, 1}, {0.0f, 0.0f, 1, 2}, {2.0f, 1.0f, 0, 0}};
    for (const auto& c : cases) {
        // The kill list belongs to the fixture and would otherwise carry one case's count into the
        // next.
        mManager.mKilled.clear();
        cDynamicProp* wall = Make("WallOfFire");
        wall->mDurability = c.mHealth;
        Hit(wall, 11, nullptr);
        EXPECT_FLOAT_EQ(wall->mDurability, c.mAfterFirst) << c.mHealth;
        EXPECT_EQ(static_cast<int32_t>(mManager.mKilled.size()), c.mKilledAfterFirst) << c.mHealth;
        Hit(wall, 56, nullptr);
        EXPECT_EQ(static_cast<int32_t>(mManager.mKilled.size()), c.mKilledAfterSecond) << c.mHealth;
    }
    cDynamicProp* crate = Make("Crate");
    Hit(crate, 55, nullptr);
    EXPECT_FLOAT_EQ(crate->mDurability, 10.0f);
}

// Separates what happens on every machine, which is the mark, the wake and 1 damage, from the
// impulses, which are applied only where the attacker's holder is the local player.
TEST_F(PropHitReactions, AKnockMovesThePropOnlyOnItsHoldersMachine) {
    cDynamicProp* bat = Make("BaseballBat", mPlainItem.get());
    SetId(bat, 9);
    // Player 0 is local by default, so the first pass is the remote case and the second the local
    // one.
    for (int32_t holderPlayer : {1, 0}) {
        mServices.mCalls.clear();
        mServices.mImpulses.clear();
        mServices.mHolders = {{bat, &mServices.mPlayers[holderPlayer]}};
        cDynamicProp* barrel = Make("Barrel", mPlainItem.get());
        Hit(barrel, 53, bat, COORD3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(GetControlMark(*barrel->mControl, holderPlayer), 2u);
        EXPECT_FLOAT_EQ(barrel->mDurability, 9.0f);
        if (holderPlayer == mServices.mLocalPlayer) {
            EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"wake", "angular", "linear"}));
            // The spin comes first at 5 times the hit's impulse, then the push at 20 times, so an
            // impulse of (1, 0, 0) becomes 5 and 20 along x.
            EXPECT_EQ(mServices.mImpulses[0].second, COORD3(5.0f, 0.0f, 0.0f));
            EXPECT_EQ(mServices.mImpulses[1].second, COORD3(20.0f, 0.0f, 0.0f));
        } else {
            EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"wake"});
        }
    }
    // Immovable props, keys, vehicles and an attacker nobody holds are not knocked.
    auto key = MakeItem<cKeyItem>("Key");
    auto vehicle = MakeItem<cVehicleItem>("Cart");
    cDynamicProp* immovable = Make("Safe", mPlainItem.get());
    immovable->mTransform->mFlag2 |= 0x100000;
    cDynamicProp* keyProp = Make("Key", key.get());
    cDynamicProp* cart = Make("Cart", vehicle.get());
    // This victim has no item definition, and such a prop is left alone as well.
    cDynamicProp* bare = Make("Bare");
    for (cDynamicProp* victim : {immovable, keyProp, cart, bare}) {
        Hit(victim, 59, bat);
        EXPECT_FLOAT_EQ(victim->mDurability, 10.0f) << victim->GetName();
    }
    // The same bat and hit type now do nothing, because with no holder there is no player to
    // credit or to apply the impulse for.
    mServices.mHolders.clear();
    cDynamicProp* loose = Make("Barrel", mPlainItem.get());
    Hit(loose, 59, bat);
    EXPECT_FLOAT_EQ(loose->mDurability, 10.0f);
}

TEST_F(PropHitReactions, AnOwnershipHitByItselfChangesNothingAndAnUnknownAttackerStillHits) {
    cDynamicProp* grenade = Make("Grenade", mPlainItem.get());
    SetId(grenade, 5);
    // Attacker and victim share id 5, so the ownership hit is dropped before it can hand the
    // grenade to anyone.
    Hit(grenade, 10, grenade);
    EXPECT_FLOAT_EQ(grenade->mDurability, 10.0f);
    tPropHitRecord hit;
    hit.mVictim = grenade;
    hit.mHitType = 46;
    hit.mAttackerId = 777;  // no prop has it
    mManager.ReactToPropHit(hit);
    // A type 46 hit takes 0.5 even though its attacker id leads to no prop: 10 becomes 9.5. The
    // holder is left unset.
    EXPECT_FLOAT_EQ(grenade->mDurability, 9.5f);
    EXPECT_EQ(mServices.mNewHolder, nullptr);

    // The attacker's controlling player becomes the holder, and the thrower of an explosive without one.
    cDynamicProp* pipe = Make("Pipe", mPlainItem.get());
    SetId(pipe, 6);
    *pipe->mControl = (*pipe->mControl & ~CONTROL_OWNER_BITS) | 3u;
    // The grenade becomes an explosive only now, so the thrower is set in this last hit alone.
    GiveGameObject(grenade, GAMEOBJECT_EXPLOSIVE);
    Hit(grenade, 10, pipe);
    // The pipe has no entry in mHolders. Player 3 comes from the owner bits written into its
    // control word above.
    EXPECT_EQ(mServices.mNewHolder, &mServices.mPlayers[3]);
    EXPECT_EQ(mServices.mNewThrower, &mServices.mPlayers[3]);
    EXPECT_EQ(mServices.mCalls, std::vector<std::string>{"gameobject hit"});
    // An ownership hit hands the prop over without wearing it, so the 9.5 from the earlier hit
    // stands.
    EXPECT_FLOAT_EQ(grenade->mDurability, 9.5f);
}

// Direction matters for one kind of poster only, so the second half repeats the spraying from the
// refused side on an ordinary billboard.
TEST_F(PropHitReactions, QuellixPostersTakePaintOnlyFromBehind) {
    auto posterItem = MakeItem<cUtilityItem>("QuellixPoster");
    posterItem->mCanBeSprayPaintedOver = true;
    auto sprayItem = MakeItem<cSprayItem>("SprayCan");
    cDynamicProp* poster = Make("QuellixPoster", posterItem.get());
    // This object lives in the test body and is gone before TearDown runs, which is why both
    // posters are detached by hand at the end of the test.
    cUtilityObject posterObject(poster);
    poster->SetExtension(&posterObject);
    cDynamicProp* can = Make("SprayCan", sprayItem.get());
    SetId(can, 8);
    cGameActor sprayer(nullptr);
    cTestGameObject& canObject = GiveGameObject(can, GAMEOBJECT_PLAYER_WEAPON);
    // The sprayer is found through the can's game object and its parent link; it is not one of the
    // four players and has no entry in mHolders.
    canObject.mParentLink.mParent.SetActor(&sprayer);
    // The poster faces -x: an actor at -x stands in front of it.
    const struct {
        COORD3 mActorAt;
        bool mSprayed;
    } cases[] = {{{-2.0f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, 3.0f}, false}, {{2.0f, 0.0f, 0.0f}, true}};
    for (const auto& c : cases) {
        // The paint starts at zero for each case, so an accepted hit shows as exactly one step.
        poster->mPaint = 0.0f;
        sprayer.SetPosition(c.mActorAt);
        Hit(poster, 23, can);
        EXPECT_FLOAT_EQ(poster->mPaint, c.mSprayed ? cUtilityObject::SPRAY_STEP : 0.0f) << c.mActorAt.x;
    }
    // Any other sprayable poster takes the paint wherever the sprayer stands, twenty cans in all; a
    // completed one takes no more.
    auto otherItem = MakeItem<cUtilityItem>("Billboard");
    otherItem->mCanBeSprayPaintedOver = true;
    cDynamicProp* billboard = Make("Billboard", otherItem.get());
    cUtilityObject billboardObject(billboard);
    billboard->SetExtension(&billboardObject);
    billboard->mPaint = 0.0f;
    sprayer.SetPosition(COORD3(-2.0f, 0.0f, 0.0f));
    // Nineteen hits must not complete the billboard and the twentieth must, which makes a step one
    // twentieth. The hit after that leaves the paint at 1.
    for (int32_t hit = 0; hit < 19; ++hit) Hit(billboard, 74, can);
    EXPECT_FALSE(billboardObject.IsSprayCompleted());
    Hit(billboard, 74, can);
    EXPECT_TRUE(billboardObject.IsSprayCompleted());
    Hit(billboard, 74, can);
    EXPECT_FLOAT_EQ(billboard->mPaint, 1.0f);
    poster->SetExtension(nullptr);
    billboard->SetExtension(nullptr);
}

// The samples sit at the edges of the steps, and the edges do not all fall the same way: 19 and
// 110 still belong to the lower step, while 50 and 80 already belong to the higher one.
TEST_F(PropHitReactions, BlastDamageComesInSteps) {
    const struct {
        float mValue;
        float mDamage;
    } steps[] = {{-1.0f, 0.0f}, {0.0f, 0.0f},  {0.5f, 1.0f},   {19.0f, 1.0f},   {19.5f, 3.0f},  {49.0f, 3.0f},
                 {50.0f, 5.0f}, {79.0f, 5.0f}, {80.0f, 10.0f}, {110.0f, 10.0f}, {111.0f, 20.0f}};
    for (const auto& s : steps) EXPECT_EQ(GetBlastDamageStep(s.mValue), s.mDamage) << s.mValue;
}

// Adds a bomb at the origin with radius 10 and force 100 that pushes and lights other explosives.
// Its record is the first in mInfos, and a later test copies it from there.
class PropExplosions : public PropHitReactions {
protected:
    void SetUp() override {
        // The base step comes first because it installs the services the reactions call.
        PropHitReactions::SetUp();
        mBomb = Make("PipeBomb", mPlainItem.get());
        tExplosiveInfo info;
        info.mRadius = 10.0f;
        info.mForce = 100.0f;
        info.mPush = true;
        info.mChainIgnition = true;
        mServices.mInfos.push_back({mBomb, info});
    }
    // Both parts are needed for a chain: the game object makes the prop an explosive, and the
    // record with mChain set lets a blast light it. The sticky flag selects the fuse.
    cDynamicProp* Explosive(COORD3 at, bool sticky) {
        cDynamicProp* prop = Make("Grenade", mPlainItem.get(), at);
        GiveGameObject(prop, GAMEOBJECT_EXPLOSIVE);
        tExplosiveInfo info;
        info.mChain = true;
        info.mSticky = sticky;
        mServices.mInfos.push_back({prop, info});
        return prop;
    }
    cDynamicProp* mBomb = nullptr;
};

// One blast with props at several distances. The order in which they are made matters, since the
// ignitions are checked in that order.
TEST_F(PropExplosions, PropsInReachAreMarkedPushedDamagedAndChainLitByDistance) {
    cDynamicProp* near = Make("Crate", mPlainItem.get(), {3.0f, 0.0f, 4.0f});  // 5 away: x = 50
    cDynamicProp* edge = Make("Crate", mPlainItem.get(), {6.0f, 8.0f, 0.0f});  // exactly 10 away
    cDynamicProp* far = Make("Crate", mPlainItem.get(), {11.0f, 0.0f, 0.0f});
    cDynamicProp* lit = Explosive({4.0f, 0.0f, 0.0f}, false);
    cDynamicProp* sticky = Explosive({0.0f, 0.0f, 4.0f}, true);
    *mBomb->mControl = (*mBomb->mControl & ~CONTROL_OWNER_BITS) | 1u;
    // No actor is passed with the blast, so the responsible player is taken from the bomb's owner
    // bits, set to 1 above. Player 1 must also be local, or nothing would be pushed or damaged.
    mServices.mLocalPlayer = 1;
    mManager.ReactToExplosion(nullptr, mBomb);

    EXPECT_EQ(GetControlMark(*near->mControl, 1), 2u);
    // A value of 50 falls in the step of 5 damage, so 10 becomes 5.
    EXPECT_FLOAT_EQ(near->mDurability, 5.0f);
    // At exactly the radius the prop is marked but neither pushed nor damaged.
    EXPECT_EQ(GetControlMark(*edge->mControl, 1), 2u);
    EXPECT_FLOAT_EQ(edge->mDurability, 10.0f);
    EXPECT_EQ(GetControlMark(*far->mControl, 1), 0u);
    // The explosives in reach may be pushed too, so impulses are matched by prop and not by their
    // place in the list.
    for (const auto& [prop, impulse] : mServices.mImpulses) {
        EXPECT_NE(prop, edge);
        EXPECT_NE(prop, far);
        if (prop == near) {
            // The push points from the bomb to the prop, (3, 0, 4) over 5, and at half the radius
            // has a strength of 75 out of the full 100.
            EXPECT_NEAR(impulse.x, 0.6f * 75.0f, 1e-3f);
            EXPECT_NEAR(impulse.z, 0.8f * 75.0f, 1e-3f);
        }
    }
    ASSERT_EQ(mServices.mIgnited.size(), 2u);
    EXPECT_EQ(mServices.mIgnited[0].first, lit);
    EXPECT_FLOAT_EQ(mServices.mIgnited[0].second, 1.0f);  // 4 / 8 + 0.5
    EXPECT_EQ(mServices.mIgnited[1].first, sticky);
    // The sticky explosive is also 4 away but gets 0.5, so its fuse lacks the part that grows with
    // distance.
    EXPECT_FLOAT_EQ(mServices.mIgnited[1].second, 0.5f);
    // The level is told after the props have been handled, with the blast's radius.
    EXPECT_EQ(mServices.mCalls.back(), "level explosion 10");
}

// With bomb and crate at the same point there is no direction to normalise, so the push falls back
// to straight up at full force.
TEST_F(PropExplosions, APropAtTheBlastPointGoesStraightUp) {
    cDynamicProp* under = Make("Crate", mPlainItem.get(), {0.0f, 0.0f, 0.0f});
    mManager.ReactToExplosion(nullptr, mBomb);
    // A single impulse also shows that the bomb, itself a prop at distance zero, is left out of
    // its own blast.
    ASSERT_EQ(mServices.mImpulses.size(), 1u);
    EXPECT_EQ(mServices.mImpulses[0].first, under);
    EXPECT_EQ(mServices.mImpulses[0].second, COORD3(0.0f, 100.0f, 0.0f));
    EXPECT_FLOAT_EQ(under->mDurability, 0.0f);  // x = 100: 10 damage
}

TEST_F(PropExplosions, SomeBlastsMoveNothingAndRemoteBlastsOnlyMark) {
    cDynamicProp* crate = Make("Crate", mPlainItem.get(), {1.0f, 0.0f, 0.0f});
    cDynamicProp* jar = Make("QueenBeeJar", mPlainItem.get());
    // The jar shares the bomb's item and record and has the crate 1 away, so what exempts it is
    // its name and not its blast data.
    mServices.mInfos.push_back({jar, mServices.mInfos[0].second});
    mManager.ReactToExplosion(nullptr, jar);
    cDynamicProp* bare = Make("Dud", mPlainItem.get());  // no explosive info
    mManager.ReactToExplosion(nullptr, bare);
    // Neither blast reaches even the level notification, so both are dropped before any work is
    // done.
    EXPECT_TRUE(mServices.mCalls.empty());
    EXPECT_EQ(GetControlMark(*crate->mControl, 0), 0u);

    // The responsible player plays on another machine: marked, not pushed.
    mServices.mLocalPlayer = 2;
    // Here the actor is passed in, and the mark below lands under its index, 3. Player 2 is local,
    // so this machine applies neither push nor damage.
    mManager.ReactToExplosion(&mServices.mPlayers[3], mBomb);
    EXPECT_EQ(GetControlMark(*crate->mControl, 3), 2u);
    EXPECT_TRUE(mServices.mImpulses.empty());
    EXPECT_FLOAT_EQ(crate->mDurability, 10.0f);
}

// Three small paths share this test; the call log is cleared between them so that each expectation
// covers its own calls.
TEST_F(PropHitReactions, StaticPartsItemUseAndDiscardingReachTheirManagers) {
    cDynamicProp* sign = Make("Sign");
    tPropHitRecord hit;
    hit.mVictim = sign;
    hit.mPart = 4;
    hit.mPartDetail = 7;
    hit.mAttackerId = 3;
    // Types 53 and 59 break the part and type 0 does not. The attacker id only has to be something
    // other than -1, as the next hit shows; no prop here was given id 3.
    for (int32_t type : {53, 59, 0}) {
        hit.mHitType = type;
        mManager.ReactToStaticPartHit(hit);
    }
    hit.mHitType = 53;
    hit.mAttackerId = -1;
    mManager.ReactToStaticPartHit(hit);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"break 4 7", "break 4 7"}));

    mServices.mCalls.clear();
    cGameActor actor(nullptr);
    // The flag chooses the path: false returns the item to the hands, true drops the held object.
    // With nothing held, the second call logs nothing.
    mManager.ReactToItemUse(&actor, false);
    mManager.ReactToItemUse(&actor, true);  // holds nothing
    mServices.mHeld = sign;
    mManager.ReactToItemUse(&actor, true);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"to hands", "drop"}));

    mServices.mCalls.clear();
    cDynamicProp* other = Make("Other");
    // The discarded prop is announced in both calls, but the actor lets go only when it is the
    // very prop in its hands, and then after the announcement.
    mManager.DiscardHeldProp(&actor, other);  // holds another prop: no let-go
    mManager.DiscardHeldProp(&actor, sign);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"going away", "going away", "let go"}));
}

}  // namespace

namespace {

// A light hit adds 0.1 to mPaint and keeps the result between 0.1 and 1. It needs both a fitting
// game object type and the 0x4 state flag.
TEST_F(PropHitReactions, LightHitsWearOnlyTheHeavyWeaponsBuiltOnThePortableProp) {
    const struct {
        int32_t mType;
        uint8_t mFlags;
        float mBefore;
        float mAfter;
    } cases[] = {
        {GAMEOBJECT_GUN, 0x4, -1.0f, 0.1f},  // kept at 0.1 at least
        {GAMEOBJECT_EXPLOSIVE, 0x4, 0.5f, 0.6f}, {GAMEOBJECT_PUSHABLE, 0x4, 0.95f, 1.0f},
        {GAMEOBJECT_GUN, 0x0, 0.5f, 0.5f},       {GAMEOBJECT_PORTABLE_PROP, 0x4, 0.5f, 0.5f},
        {GAMEOBJECT_DOOR, 0x4, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        // The name is the same for all rows, so only the type, the flag and the starting value can
        // make the difference.
        cDynamicProp* weapon = Make("Chainsaw");
        GiveGameObject(weapon, c.mType).mStateFlags = c.mFlags;
        weapon->mPaint = c.mBefore;
        Hit(weapon, 1, nullptr);
        EXPECT_FLOAT_EQ(weapon->mPaint, c.mAfter) << c.mType;
    }
}

// Runs the default services instead of the recording ones, and therefore needs a real world whose
// scene has an AI manager.
TEST(PropReactionDefaults, APushedPropNoLongerCountsForWhatThePrestigeManagerNotedOfIt) {
    gametest::cGameWorld world;
    cPrestigePointsManager* prestige = world.Scene().GetAIManager()->GetPrestigePointsManager();
    ASSERT_NE(prestige, nullptr);
    cEnvironmentManager environment(&world.Scene());
    cDynamicProp* crate = testsupport::MakeNamedProp(environment, "Crate", COORD3());
    cDynamicProp* barrel = testsupport::MakeNamedProp(environment, "Barrel", COORD3());
    // The service is handed only the prop, so the prop's scene has to be the one whose prestige
    // manager is filled below.
    ASSERT_EQ(crate->mScene, &world.Scene());
    // The crate sits in the second entry, so the search has to pass over the barrel and leave its
    // values alone.
    prestige->mTracked[0] = {barrel, {5.0f, 6.0f}};
    prestige->mTracked[1] = {crate, {3.0f, 4.0f}};
    cPropReactionServices defaults;
    defaults.ForgetTrackedProp(*crate);
    // The entry keeps its prop; only the two noted values go to zero.
    EXPECT_EQ(prestige->mTracked[1].mProp, crate);
    EXPECT_EQ(prestige->mTracked[1].mValues[0], 0.0f);
    EXPECT_EQ(prestige->mTracked[1].mValues[1], 0.0f);
    EXPECT_EQ(prestige->mTracked[0].mValues[0], 5.0f);
    EXPECT_EQ(prestige->mTracked[0].mValues[1], 6.0f);
    // The environment is destroyed before the world, so the manager's entries are emptied first or
    // they would point at props that are gone.
    prestige->mTracked[0] = prestige->mTracked[1] = {};
}

// ---- The release handling of props dropped, thrown or knocked away ----

// An actor whose current move (120 frames at 30 a second, a quarter played) has 3 seconds left.
class cMovingActor {
public:
    // 120 frames at 30 a second last 4 seconds; at a time of 0.25 three quarters remain, which
    // gives the 3 seconds the release cases expect.
    cMovingActor() {
        cAnimStateController* controller = mActor.GetAnimController(0);
        controller->SetCurrentWorkspace(1);
        mMove = controller->GetCurrentWorkspace();
        mClip.mNumFrames = 120;
        // Taken by reference to the pointer, so the assignment below puts the new poser into the
        // workspace itself.
        cAnimationPoser*& poser = mMove->mLayers[0].mPosers[POSE_CHANNEL_ROOT];  // the workspace keeps it
        poser = CreateAnimationPoser(nullptr);
        poser->SetAnimationKeepTime(&mClip);
        mMove->mLayerCount = 1;
        mMove->mLayers[0].mAnimRef = &mRef;
        mMove->mLayerRequests[0].mAnimRef = &mRef;
        mMove->mTime = 0.25f;
    }
    // The workspace belongs to the actor and points at mRef and mClip, which are destroyed before
    // it. Resetting it here drops those pointers while their targets still exist.
    ~cMovingActor() { mMove->Reset(); }
    cGameActor mActor{nullptr};

private:
    cAnimStateWorkspace* mMove = nullptr;
    cAnimRef mRef;
    tAnimation mClip;
};

// The throw kind and the transform flag have to agree; a state set in only one of them does not
// count as released.
bool IsReleased(const cDynamicProp& prop) {
    return prop.mThrowKind == cEnvironmentManager::RELEASED_STATE &&
           (prop.mTransform->mFlag2 & cDynamicProp::FLAG2_THROW_KIND_2) != 0;
}

// The time is the longer of the requested seconds and what is left of the holder's move: held with
// 1 second gives 3, held with 5 stays at 5. A prop the actor does not hold takes the requested
// time.
TEST_F(PropHitReactions, AReleasedPropIsLetGoAndStaysReleasedForItsTime) {
    cMovingActor mover;
    cGameActor* actor = &mover.mActor;
    const struct {
        const char* mName;
        int32_t mFlagByte;
        bool mFullyCreated;
        bool mHeld;
        bool mWithChild;
        float mSeconds;
        bool mReported;
        float mTime;  // the move's 3 seconds count only while the actor holds the prop
    } cases[] = {
        {"plain drop", 0, true, false, false, 1.0f, true, 1.0f},
        {"flag byte set", 1, true, false, false, 1.0f, false, 1.0f},
        {"not fully created", 0, false, false, false, 1.0f, false, 1.0f},
        {"held, short time", 0, true, true, false, 1.0f, true, 3.0f},
        {"held, long time", 0, true, true, false, 5.0f, true, 5.0f},
        {"weapon with its child", 0, true, true, true, 0.5f, true, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mServices.mCalls.clear();
        mServices.mReported.clear();
        // The timer list is counted exactly in each case, so it starts empty.
        mManager.GetTimedProps().Clear();
        cDynamicProp* prop = Make("Bat", mPlainItem.get());
        cPlayerWeapon weapon(prop);  // the game object starts its prop afresh
        prop->SetExtension(&weapon);
        // Set after the game object is made, because that resets the prop. The two values differ
        // in bit 0x8, which the partly created prop lacks.
        prop->mTransform->mFlag2 = c.mFullyCreated ? 0xFu : 0x7u;
        cDynamicProp* child = c.mWithChild ? Make("Tape", mPlainItem.get()) : nullptr;
        if (child != nullptr) {
            child->mTransform->mFlag2 |= 0xFu;
            weapon.SetLinkedPropA(child);
        }
        // The hold is recorded in two places, the weapon's parent link and the service's held
        // object, and both have to tell the same story.
        if (c.mHeld) weapon.mParentLink.mParent.SetActor(actor);
        mServices.mHeld = c.mHeld ? prop : nullptr;

        mManager.OnPropHit(actor, prop, c.mSeconds, 7, c.mFlagByte);

        // The linked child is released and reported along with its weapon, so that case expects
        // two reports.
        EXPECT_EQ(mServices.mReported.size(), (c.mReported ? 1u : 0u) + (child != nullptr ? 1u : 0u));
        EXPECT_EQ(prop->GetParentAsActor(), nullptr);
        EXPECT_EQ(mServices.mCalls, c.mHeld ? std::vector<std::string>{"drop"} : std::vector<std::string>{});
        ASSERT_TRUE(IsReleased(*prop));
        int32_t kind = 0, flags = 0;
        float length = 0.0f, left = 0.0f;
        bool flagByte = false;
        cGameActor* by = nullptr;
        prop->GetThrowState(kind, length, flags, flagByte, left, by);
        EXPECT_FLOAT_EQ(left, c.mTime);
        EXPECT_EQ(flags, 7);
        EXPECT_EQ(flagByte, c.mFlagByte != 0);
        EXPECT_EQ(by, actor);
        EXPECT_EQ(prop->GetOwnerActor(), actor);
        if (child != nullptr) {
            EXPECT_TRUE(IsReleased(*child));
            EXPECT_EQ(child->GetOwnerActor(), actor);
        }
        EXPECT_EQ(mManager.GetTimedProps().GetCount(), child != nullptr ? 2 : 1);

        // The state lasts its time, then the prop is an ordinary loose prop again.
        mManager.GetTimedProps().Run(c.mTime - 0.1f);
        EXPECT_TRUE(IsReleased(*prop));
        mManager.GetTimedProps().Run(0.2f);
        EXPECT_EQ(prop->mThrowKind, 0);
        EXPECT_EQ(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_THROW_KIND_2, 0u);
        if (child != nullptr) { EXPECT_EQ(child->mThrowKind, 0); }
        EXPECT_EQ(mManager.GetTimedProps().GetCount(), 0);
        // The weapon object ends with this pass of the loop, while the prop stays in the manager,
        // so the link is cut first.
        prop->SetExtension(nullptr);
    }
}

TEST_F(PropHitReactions, AReleaseAgainRestartsTheTimeAndAFullTimerListLeavesThePropLoose) {
    cDynamicProp* prop = Make("Money", mPlainItem.get());
    mManager.OnPropHit(nullptr, prop, 2.0f, 1, 0);
    mManager.GetTimedProps().Run(1.5f);
    // Only 0.5 of the first 2 seconds is left here. The second release sets it back to 2, so the
    // prop is still released after another 1.5, where the first timing would have run out.
    mManager.OnPropHit(nullptr, prop, 2.0f, 1, 0);
    EXPECT_EQ(mManager.GetTimedProps().GetCount(), 1) << "timed once, counted down once a frame";
    mManager.GetTimedProps().Run(1.5f);
    EXPECT_TRUE(IsReleased(*prop));
    EXPECT_EQ(prop->GetOwnerActor(), nullptr);
    // No time at all: released until the next frame's run.
    cDynamicProp* dropped = Make("Crate", mPlainItem.get());
    // A time of zero still enters the state and the timer list; the next run, however short, ends
    // it.
    mManager.OnPropHit(nullptr, dropped, 0.0f, 0, 0);
    EXPECT_TRUE(IsReleased(*dropped));
    mManager.GetTimedProps().Run(0.01f);
    EXPECT_EQ(dropped->mThrowKind, 0);

    // Emptied so that exactly CAPACITY fillers fit and the list is full when the last crate is
    // released.
    mManager.GetTimedProps().Clear();
    for (int32_t i = 0; i < cTimedPropList::CAPACITY; ++i)
        ASSERT_TRUE(mManager.GetTimedProps().Add(Make("Filler"), [](cDynamicProp&, float) { return true; }));
    cDynamicProp* late = Make("Crate", mPlainItem.get());
    mManager.OnPropHit(nullptr, late, 5.0f, 0, 0);
    EXPECT_EQ(late->mThrowKind, 0) << "a state nothing would end is not entered";
    EXPECT_EQ(late->mTransform->mFlag2 & cDynamicProp::FLAG2_THROW_KIND_2, 0u);
    // A release without a prop must simply return, even with the timer list full.
    mManager.OnPropHit(nullptr, nullptr, 1.0f, 0, 0);
}

}  // namespace
