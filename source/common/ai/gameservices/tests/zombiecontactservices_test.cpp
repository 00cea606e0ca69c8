// The game's answers about zombies in contact: the zombie behind a character proxy, the world
// collision questions, the vehicles' contact lists, a drained contact of two zombies reaching the
// zombies' rules, the weapon attack world's limb answers and the hit's move request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/queenbeeservices.h"
#include "source/common/ai/gameservices/weaponattackworld.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/rumble.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cLoneZombie;

// Counts hits in place of the game's own hit answers. ProcessHit reads neither the zombie nor the
// hit and returns the running count, so the first hit answers 1 and no damage, event or rumble
// comes from this class.
class cRecordingHits : public cZombieHitServices {
public:
    int32_t mHits = 0;
    int32_t ProcessHit(cZombieInfo&, tHitInfo&) override { return ++mHits; }
};

// Runs each test with the recorder as the hit answers. A test that needs the game's own answers
// has to pass null to SetZombieHitServices, as the pushable fixture below does.
class ZombieContactServices : public ::testing::Test {
protected:
    void SetUp() override { SetZombieHitServices(&mHits); }
    // The services are held by address, so they are cleared here, while mHits is still alive; the
    // fixture's members go only after TearDown.
    void TearDown() override { SetZombieHitServices(nullptr); }
    gametest::cGameWorld mWorld;
    cRecordingHits mHits;
};

// Each of the three record answers is asked twice, first on a fresh zombie and then after the one
// change that should turn it, so an answer stuck at true or false fails.
TEST_F(ZombieContactServices, TheZombieBehindAProxyAndWhatItsRecordSays) {
    cLoneZombie zombie(&mWorld.Scene(), 3);
    tZombieUpdateInfo info;
    // The record is a local declared after the zombie and is destroyed before it, so the pointer
    // is cleared at the end of the test. The other tests here that lend a zombie a record do the
    // same.
    zombie.mUpdateInfo = &info;
    cZombieProxyObject proxy;
    proxy.mProxyOwner = &zombie;
    cGameWorldCollisionServices services(mWorld.Scene());
    EXPECT_EQ(GetZombieOfObject(&proxy), &zombie);
    EXPECT_EQ(services.GetZombie(&proxy), &zombie);
    EXPECT_EQ(GetZombieOfObject(nullptr), nullptr);
    EXPECT_FALSE(services.HasStateFlag2000(&zombie));
    EXPECT_FALSE(services.HasRenderModel(&zombie));
    EXPECT_FALSE(services.IsHeldByActor(&zombie));
    // Running out of health is what raises the 0x2000 mark; the test never writes the state word
    // itself.
    zombie.SetHealth(0.0f);
    info.mRenderModelSlot = 2;
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_HELDBYACTOR);
    EXPECT_TRUE(services.HasStateFlag2000(&zombie));
    EXPECT_TRUE(services.HasRenderModel(&zombie));
    EXPECT_TRUE(services.IsHeldByActor(&zombie));
    // The proxy is left alone and still names the zombie as its owner, so the null answer below
    // comes from the zombie's own state, not from a broken link.
    zombie.TakeOutOfPlay();
    EXPECT_EQ(GetZombieOfObject(&proxy), nullptr) << "a record back in the pool";
    zombie.mUpdateInfo = nullptr;
}

// A zombie lying in one of the low reactions (kinds 1, 2, 5 and 6) counts as a special animation type
// for the contacts; the other kinds and a zombie without its update record do not.
TEST_F(ZombieContactServices, OnlyTheLowReactionKindsAreSpecialAnimationTypes) {
    cLoneZombie zombie(&mWorld.Scene(), 3);
    cGameWorldCollisionServices services(mWorld.Scene());
    // Asked before the record is attached: without one there is no kind to read, and the answer is
    // false instead of a failure.
    EXPECT_FALSE(services.IsSpecialAnimType(&zombie)) << "no update record";
    EXPECT_FALSE(services.IsSpecialAnimType(nullptr));
    tZombieUpdateInfo info;
    zombie.mUpdateInfo = &info;
    // Indexed by the kind. Kinds 3 and 4 lie in the gap between the two special pairs, so a plain
    // test for 1 to 6 would fail here, while 0 and 7 check the outer ends.
    const bool special[] = {false, true, true, false, false, true, true, false};
    for (int32_t kind = 0; kind < 8; ++kind) {
        info.mAnimEventKind = kind;
        EXPECT_EQ(services.IsSpecialAnimType(&zombie), special[kind]) << kind;
    }
    zombie.mUpdateInfo = nullptr;
}

// Tracked debris drops its contacts with the flagged pairs; paid-out money passes through the static
// world until it has settled.
TEST_F(ZombieContactServices, DebrisIsListedAndSettlingMoneyPassesThroughTheWorld) {
    cGameWorldCollisionServices services(mWorld.Scene());
    // The items stay owned by these pointers, since the props are handed only the raw address;
    // they have to live as long as the props are used in the test.
    auto plank = testsupport::MakeItem<cPhysicsItem>("Plank");
    auto money = testsupport::MakeItem<cMoneyItem>("Money");
    cDynamicProp* piece = mWorld.MakeProp("Plank", plank.get());
    cDynamicProp* bill = mWorld.MakeProp("Money", money.get());
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(bill, nullptr);
    // The services are asked about physics bodies, not props, so each prop gets a hand-made body
    // that leads back to it through mOwner.
    cPhysicsObject pieceBody(cWorldCollisionListener::TYPE_PROP, 0, 0);
    cPhysicsObject billBody(cWorldCollisionListener::TYPE_PROP, 0, 0);
    pieceBody.mOwner = piece;
    billBody.mOwner = bill;
    // Being a plank is not enough: the same body answers false here and true once its prop has
    // been added to the debris list.
    EXPECT_FALSE(services.IsInPropList(&pieceBody));
    ASSERT_TRUE(mWorld.Scene().GetAIManager()->GetEnvironmentManager()->GetDebris().Add(piece));
    EXPECT_TRUE(services.IsInPropList(&pieceBody));
    EXPECT_FALSE(services.IsInPropList(&billBody));
    EXPECT_FALSE(services.IsInPropList(nullptr));

    // Settle times are points on the scene's clock, not durations, so the cases are written as
    // offsets from the present moment.
    const float now = mWorld.Scene().GetElapsedSeconds();
    // The bill passes only while its settle time lies ahead: now + 0.3 passes, while exactly now
    // already counts as settled. The last row gives the plank the same pending time and it still
    // does not pass, so the item has to be money too.
    struct tCase {
        cPhysicsObject* mBody;
        float mSettleTime;
        bool mPasses;
    } cases[] = {
        {&billBody, now + 0.3f, true},
        {&billBody, now, false},
        {&billBody, now - 1.0f, false},
        {&pieceBody, now + 0.3f, false},
    };
    for (const tCase& c : cases) {
        // The cast holds because both bodies were given dynamic props as owners above; a new row
        // with another kind of owner would break it.
        static_cast<cDynamicProp*>(c.mBody->mOwner)->mSettleTime = c.mSettleTime;
        EXPECT_EQ(services.IsPassThroughProp(c.mBody), c.mPasses) << c.mSettleTime - now;
    }
    EXPECT_FALSE(services.IsPassThroughProp(nullptr));
    // The debris list belongs to the scene's environment manager, so the piece is taken out again
    // before the test lets go of it.
    mWorld.Scene().GetAIManager()->GetEnvironmentManager()->GetDebris().Remove(piece);
}

// A portable prop stuck on a zombie that walks about passes through the static world; one on a zombie
// in any other state meets it.
TEST_F(ZombieContactServices, APropOnAnIdleChasingOrWanderingZombiePassesThroughTheWorld) {
    cGameWorldCollisionServices services(mWorld.Scene());
    auto item = testsupport::MakeItem<cPortableItem>("Bucket");
    cDynamicProp* prop = mWorld.MakeProp("Bucket", item.get());
    ASSERT_NE(prop, nullptr);
    // The extension is a local while the prop belongs to the world, which outlives this test body;
    // the prop therefore has to lose its extension before the test ends.
    cPortableProp portable(prop);
    prop->SetExtension(&portable);
    cPhysicsObject body(cWorldCollisionListener::TYPE_PROP, 0, 0);
    body.mOwner = prop;
    // Carrying the portable extension does not let the prop through by itself; it also has to be
    // attached to a zombie.
    EXPECT_FALSE(services.IsPassThroughProp(&body)) << "on no zombie";
    cLoneZombie zombie(&mWorld.Scene(), 5);
    // The zombies' skeleton: a small rig whose bones the attachment counts.
    testsupport::cPropModelBuilder rig;
    // Passing bone - 1 as the parent makes a chain of three: bone 0 gets -1 and is the root, bone
    // 1 hangs on 0 and bone 2 on 1.
    for (int32_t bone = 0; bone < 3; ++bone) rig.Bone("bone", bone - 1, COORD3(0.0f, 0.5f, 0.0f));
    cModel skeleton = rig.Build();
    cZombieAssetAnimManager* anims = mWorld.Scene().GetZombieManager()->GetAnimManager();
    ASSERT_NE(anims, nullptr);
    // The manager is about to point at a skeleton local to this test, so the earlier one is
    // remembered and put back on the way out.
    const cModel* previous = anims->GetSkeleton();
    anims->SetSkeleton(&skeleton);
    tPortableAttachInfo info;
    info.mZombie = &zombie;
    // The rig's bones are numbered 0 to 2, which makes 3 the first index past the end. The
    // attachment has to refuse it and leave the prop free for the valid try that follows.
    info.mAttachPoint = 3;
    EXPECT_FALSE(portable.AttachToZombie(info)) << "a bone past the rig's";
    info.mAttachPoint = 0;
    const bool attached = portable.AttachToZombie(info);
    // A failed ASSERT returns from the test at once and would skip the restore at the end, so the
    // skeleton is put back first when the attachment fails.
    if (!attached) anims->SetSkeleton(previous);
    ASSERT_TRUE(attached);
    const std::pair<int32_t, bool> cases[] = {
        {ZOMBIESTATE_IDLE, true},         {ZOMBIESTATE_CHASE, true},         {ZOMBIESTATE_WANDER, true},
        {ZOMBIESTATE_TAKINGDAMAGE, false}, {ZOMBIESTATE_HELDBYACTOR, false},
    };
    // The attachment stays the same through the loop and only the zombie's state changes, so the
    // state alone decides the answer, and it is read afresh at each call.
    for (const auto& [state, passes] : cases) {
        zombie.GetPriorityCalcInfo()->SetState(state);
        EXPECT_EQ(services.IsPassThroughProp(&body), passes) << state;
    }
    // Undone in order: the prop leaves the zombie while the zombie and its skeleton still exist,
    // then the old skeleton returns, and last the prop drops the local extension.
    portable.DetachFromZombie();
    anims->SetSkeleton(previous);
    prop->SetExtension(nullptr);
}

// The dying mark (bit 0x2000 of the state word) is what both the world contacts and a riding bee read.
TEST_F(ZombieContactServices, TheDyingMarkSendsTheBeeAwayAsItDropsTheContacts) {
    cLoneZombie zombie(&mWorld.Scene(), 4);
    cGameWorldCollisionServices contacts(mWorld.Scene());
    cGameQueenBeeServices bees;
    EXPECT_FALSE(bees.HasLeavePropFlag(zombie));
    zombie.SetHealth(0.0f);
    EXPECT_TRUE(bees.HasLeavePropFlag(zombie));
    // Compares the two services with each other, so a change to the mark on one side only is
    // caught even if the other still answers as before.
    EXPECT_EQ(bees.HasLeavePropFlag(zombie), contacts.HasStateFlag2000(&zombie));
}

// The lists are a fixed pool of sixteen, shared out by vehicle address. A vehicle keeps its list
// while it holds a contact, and an empty list can pass to another vehicle.
TEST_F(ZombieContactServices, EachVehicleKeepsItsOwnZombieContactsWhileTheListsLast) {
    cGameWorldCollisionServices services(mWorld.Scene());
    // One vehicle more than there are lists. The proxies need no setup, as only their addresses
    // tell the vehicles apart.
    cZombieProxyObject vehicles[17];
    cVehicleZombieContacts* first = services.GetVehicleContacts(&vehicles[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(services.GetVehicleContacts(&vehicles[0]), first);
    // Contacts are kept as plain addresses here, so the address of an int can stand for a zombie.
    int32_t zombie = 0;
    first->Add(&zombie);
    // Vehicle 0 already holds one list, so vehicles 1 to 15 take the other fifteen. The Add
    // matters: a list left empty could be taken over by the next vehicle and the pool would never
    // run out.
    for (int32_t i = 1; i < 16; ++i) services.GetVehicleContacts(&vehicles[i])->Add(&zombie);
    EXPECT_EQ(services.GetVehicleContacts(&vehicles[16]), nullptr) << "every list is in use";
    first->Remove(&zombie);
    // The same pointer now serves vehicle 16. Code that keeps a list pointer after emptying the
    // list may therefore be looking at another vehicle's contacts and should ask again.
    EXPECT_EQ(services.GetVehicleContacts(&vehicles[16]), first) << "an emptied list is taken over";
    EXPECT_EQ(services.GetVehicleContacts(nullptr), nullptr);
}

// Follows a contact from two proxies to their zombies and on to the hit answers, where the
// recorder shows that exactly one hit came out of it.
TEST_F(ZombieContactServices, TwoZombiesInContactGoToTheKnockRules) {
    cLoneZombie striker(&mWorld.Scene(), 0);
    cLoneZombie struck(&mWorld.Scene(), 1);
    tZombieUpdateInfo infos[2];
    tZombiePhysicsEntry bodies[2];
    striker.mUpdateInfo = &infos[0];
    struck.mUpdateInfo = &infos[1];
    striker.mPhysicsProxy = &bodies[0];
    struck.mPhysicsProxy = &bodies[1];
    // The striker is put in the damage state with an impact strength of 20, while the struck
    // zombie keeps its starting state one unit ahead along z. The two sides differ on purpose, so
    // the rules can tell who knocks whom.
    striker.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_TAKINGDAMAGE);
    struck.StorePosition(COORD3(0.0f, 0.0f, 1.0f));
    infos[0].mImpactStrength = 20.0f;
    // The target list needs all three values to agree: the entry itself, a count of 1 and a
    // current index of 0 that lies inside that count.
    infos[0].mTargets[0] = {tZombieTarget::KIND_ACTOR, mWorld.Scene().GetPlayer(0), 1.0f};
    infos[0].mNumTargets = 1;
    infos[0].mCurrentTarget = 0;
    cZombieProxyObject proxies[2];
    proxies[0].mProxyOwner = &striker;
    proxies[1].mProxyOwner = &struck;
    tCollisionReport report;
    ASSERT_NE(mWorld.Scene().GetPlayer(0), nullptr);
    EXPECT_TRUE(DispatchZombieContact(mWorld.Scene(), &proxies[0], &proxies[1], report));
    EXPECT_EQ(mHits.mHits, 1);
    // The timer is written to the striker's record, the first of the two, which shows that the
    // contact also leaves a mark on the zombie that did the knocking.
    EXPECT_FLOAT_EQ(infos[0].mCollisionTimer, 2.0f);
    // A proxy with no owner leads to no zombie, so the dispatch reports the contact as not
    // handled.
    cZombieProxyObject none;
    EXPECT_FALSE(DispatchZombieContact(mWorld.Scene(), &none, &none, report)) << "no zombie on either side";
    // The records and bodies are declared after the zombies and are destroyed first, so both links
    // are cut while everything is still alive.
    striker.mUpdateInfo = struck.mUpdateInfo = nullptr;
    striker.mPhysicsProxy = struck.mPhysicsProxy = nullptr;
}

// What a prop tells the thrown-prop rule: its record's thrown flag, its throw kind as the owner's
// state (2 released) with a thrown prop's flight counting as released, its owner as the thrower, and
// an item's weapon damage as the thrown damage.
TEST_F(ZombieContactServices, APropSaysWhetherItIsThrownAndReleasedWhoThrewItAndWhatItDeals) {
    constexpr uint32_t THROWN = 0x2000;
    constexpr uint32_t LAUNCHED = cDynamicProp::FLAG_LAUNCHED;
    struct tCase {
        const char* mName;
        uint32_t mFlags;
        int32_t mThrowKind;
        bool mThrown;
        int32_t mOwnerState;
    };
    // A thrown prop in flight has at least state 2: kind 0 with both flags gives 2, but kind 3
    // stays 3 and is not pulled down. The launched flag without the thrown flag raises nothing, so
    // that row stays at 0.
    const tCase cases[] = {
        {"at rest", 0u, 0, false, 0},
        {"thrown and in flight", THROWN | LAUNCHED, 0, true, 2},
        {"thrown, come to rest", THROWN, 0, true, 0},
        {"launched by no throw", LAUNCHED, 0, false, 0},
        {"a throw kind above the released state", THROWN | LAUNCHED, 3, true, 3},
        {"released by its kind", THROWN, 2, true, 2},
    };
    cGameActor* local = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(local, nullptr);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A fresh transform and prop for each row keep one row's flags from reaching the next. The
        // transform is declared first because the prop works through its address, which is also
        // why setting mFlag after construction still takes effect.
        tDynamicPropTransform transform;
        cDynamicProp prop(nullptr, &transform, 1);
        transform.mFlag = c.mFlags;
        prop.SetThrowKind(c.mThrowKind);
        tZombiePropContact contact;
        FillPropContact(mWorld.Scene(), prop, contact);
        EXPECT_EQ(contact.mThrown, c.mThrown);
        EXPECT_EQ(contact.mOwnerState, c.mOwnerState);
        EXPECT_EQ(contact.mThrower, nullptr);
        EXPECT_FALSE(contact.mThrownByLocalPlayer);
        EXPECT_FLOAT_EQ(contact.mThrownDamage, 0.0f) << "no item";
    }
    tDynamicPropTransform transform;
    cDynamicProp prop(nullptr, &transform, 1);
    cPlayerWeaponItem weapon;
    weapon.mMaxDamageDealtPerAttack = 40.0f;
    cPhysicsItem plain;
    // Player 0 as the owner gives both answers at once: the thrower is that actor, and the throw
    // counts as the local player's.
    prop.SetOwnerActor(local);
    tZombiePropContact contact;
    prop.mItemDef = &weapon;
    FillPropContact(mWorld.Scene(), prop, contact);
    EXPECT_EQ(contact.mThrower, local);
    EXPECT_TRUE(contact.mThrownByLocalPlayer);
    EXPECT_FLOAT_EQ(contact.mThrownDamage, 40.0f);
    // The contact still holds 40 from the weapon, so reading 0 now proves that a refill overwrites
    // the old damage and does not merely skip it.
    prop.mItemDef = &plain;
    FillPropContact(mWorld.Scene(), prop, contact);
    EXPECT_FLOAT_EQ(contact.mThrownDamage, 0.0f) << "an item with no weapon data";
    // Both items are declared after the prop and are destroyed before it, so the prop must not
    // keep pointing at one.
    prop.mItemDef = nullptr;
}

// The running game's prop contact list holds the pairs of one frame.
TEST_F(ZombieContactServices, TheGamesPropContactListStartsEachFrameEmpty) {
    // The using line makes CountFrame callable from the test, which can then step a single frame
    // without running the rest of the scene.
    struct tCountedScene : cScene {
        using cSceneBase::CountFrame;
    };
    tCountedScene scene;
    cLoneZombie zombie(&mWorld.Scene(), 4);
    tDynamicPropTransform transform;
    cDynamicProp prop(nullptr, &transform, 1);
    tZombiePropContact contact;
    contact.mProp = &prop;
    // The list is found by scene, so this separate scene has a list of its own, apart from
    // whatever the fixture's world reports.
    cZombiePropContactList& list = GetZombiePropContactList(scene);
    list.Report(zombie, contact, 0, COORD3(), COORD3());
    EXPECT_EQ(GetZombiePropContactList(scene).GetCount(), 1);
    // The same zombie and prop were reported above in this frame, so the repeat is refused.
    EXPECT_FALSE(GetZombiePropContactList(scene).Report(zombie, contact, 0, COORD3(), COORD3())) << "once a frame";
    scene.CountFrame(0.01f);
    // The list is fetched again after the frame step instead of being read through the earlier
    // reference, as the game's callers do not hold on to it either way in this test.
    EXPECT_EQ(GetZombiePropContactList(scene).GetCount(), 0);
}

TEST_F(ZombieContactServices, TheAttackWorldAnswersLimbsPropsAndModelsFromTheRecord) {
    cLoneZombie zombie(&mWorld.Scene(), 2);
    cGameWeaponAttackWorld world;
    // The mask has one bit for each limb: 0x09 is bit 0 plus bit 3, so limbs 0 and 3 are gone and
    // the other six of the eight remain.
    zombie.mRemovedLimbs = 0x09;  // the head and the left leg
    for (int32_t limb = 0; limb < 8; ++limb) EXPECT_EQ(world.HasLimb(&zombie, limb), limb != 0 && limb != 3) << limb;
    // An index past the eight limbs checked above has no removed bit here and counts as present,
    // whereas a null zombie has no limbs at all.
    EXPECT_TRUE(world.HasLimb(&zombie, 8));
    EXPECT_FALSE(world.HasLimb(nullptr, 1));
    EXPECT_FALSE(world.HasAttachedProp(&zombie));
    EXPECT_FALSE(world.HasRenderModelSlot(&zombie));
    EXPECT_EQ(world.FindNearestLimb(&zombie, COORD3()), cWeaponAttackWorld::NO_LIMB) << "no pose to measure";
    // With no pose the distance comes back as a huge number instead of zero, so a limb that cannot
    // be measured never looks like the closest one.
    EXPECT_GT(world.GetLimbDistance(&zombie, 1, COORD3()), 1e29f);

    cGameHandlerServices handlers;
    tZombieUpdateInfo info;
    zombie.mUpdateInfo = &info;
    // The handler writes into the update record's move request, which is why the record is
    // attached first. The last argument arrives as mRestart, while mPendingHit is raised by the
    // call itself.
    handlers.SetZombieHitMoveRequest(&zombie, 0x1234, 0.5f, true);
    EXPECT_TRUE(info.mMoveRequest.mPendingHit);
    EXPECT_EQ(info.mMoveRequest.mAnimation, 0x1234u);
    EXPECT_FLOAT_EQ(info.mMoveRequest.mHeading, 0.5f);
    EXPECT_TRUE(info.mMoveRequest.mRestart);
    zombie.mUpdateInfo = nullptr;
}

// The kind flags are the record's word; the target is the status's auto-aim lock and the aimed zombie
// the on-foot gun lock, each gone once its zombie leaves play; a zombie without a body touches nothing.
TEST_F(ZombieContactServices, TheAttackWorldAnswersKindFlagsLocksAndBodyContactsFromTheZombie) {
    cGameWeaponAttackWorld world;
    cLoneZombie zombie(&mWorld.Scene(), 5);
    // Together 0x2000 and 0x2001 show that the whole word is returned, with neither the high nor
    // the low bit masked away.
    for (const uint32_t flags : {0u, 0x2000u, 0x2001u}) {
        zombie.mPartFlags = flags;
        EXPECT_EQ(world.GetKindFlags(&zombie), flags);
    }
    EXPECT_EQ(world.GetKindFlags(nullptr), 0u);

    cGameActor* local = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(local, nullptr);
    cPlayerAI* players = cPlayerAI::Of(*mWorld.Scene().GetAIManager());
    ASSERT_NE(players, nullptr);
    // A reference into the player's live memory, so the writes to the lock below are what the
    // attack world reads; a copy would leave GetAimedZombie at null.
    tGunTarget& lock = players->GetOnFootLogic()->Memory(*local).mGunTarget;
    EXPECT_EQ(world.GetTargetZombie(local), nullptr);
    EXPECT_EQ(world.GetAimedZombie(local), nullptr);
    // The two answers come from separate places, the actor's status and the gun lock, so each has
    // to be set. Setting only one would leave the other question at null.
    local->GetStatusInfo().mAnimEvents.mAimTargetZombie = tZombieHandle::Of(&zombie);
    lock.mZombie = tZombieHandle::Of(&zombie);
    EXPECT_EQ(world.GetTargetZombie(local), &zombie);
    EXPECT_EQ(world.GetAimedZombie(local), &zombie);
    // The test has not reset either handle yet, so the null answers that follow show that a handle
    // stops resolving once its zombie is out of play.
    zombie.TakeOutOfPlay();
    EXPECT_EQ(world.GetTargetZombie(local), nullptr) << "released mid-flight";
    EXPECT_EQ(world.GetAimedZombie(local), nullptr);
    // Both handles are emptied before the zombie, a local, goes away; the player and its memory
    // belong to the world and live on.
    local->GetStatusInfo().mAnimEvents.mAimTargetZombie = tZombieHandle{};
    lock.Clear();
    EXPECT_EQ(world.GetTargetZombie(nullptr), nullptr);
    EXPECT_EQ(world.GetAimedZombie(nullptr), nullptr);

    tWorldContact contacts[10];
    EXPECT_EQ(world.QueryBodyContacts(&zombie, COORD3(), contacts, 10), 0) << "no body";
    EXPECT_EQ(world.QueryBodyContacts(nullptr, COORD3(), contacts, 10), 0);
}

// A pushable driven into a zombie in the started game, with the game's own hit answers: the pushable
// turns away from the blow, its driver's pad rumbles, and a running push that catches the zombie sends
// the attach event with the caught animation.
class ZombiePushableContact : public ::testing::Test {
protected:
    void SetUp() override {
        // Null selects the game's own hit answers, which these tests need because the turn, the
        // rumble and the attach event come from them.
        SetZombieHitServices(nullptr);
        // The definitions are created before rumble is switched on. TearDown goes the other way:
        // it stops what plays, switches rumble off and only then destroys the definitions.
        CreateRumbleDefinitions();
        SetRumbleOff(false);
        mItem = testsupport::MakeItem<cPushableItem>("DrinkCart");
        // The tests read these values back: a blow gives the pushable an impact distance of 0.75,
        // and the catch test takes its limit of 2 attached zombies from here.
        mItem->mMaxRotFromImpactDegrees = 30.0f;
        mItem->mDistFromImpactMetres = 0.75f;
        mItem->mNumberOfZombiesAttachable = 2;
        mProp = mWorld.MakeProp("DrinkCart", mItem.get());
        ASSERT_NE(mProp, nullptr);
        mPushable = std::make_unique<cPushable>(mProp);
        mProp->SetExtension(mPushable.get());
        mPushable->SetItemDefinition(mItem.get());
        mDriver = mWorld.ActivePlayer(0);
        // The driver uses pad 1, so the rumble checks below ask about slot 1.
        mDriver->mControllerIndex = 1;
        // The player pushes it: its pushable goal runs and its status holds the prop.
        mPushable->mParentLink.mParent.SetActor(mDriver);
        GetActorComponents(mDriver)->mCurrentGoal = GOAL_PUSHABLE;
        mDriver->GetStatusInfo().mAttachedPushable = tPropHandle::Of(mProp);
        mZombie.mUpdateInfo = &mInfo;
        mZombie.mPhysicsProxy = &mBody;
        mZombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
        mZombie.mHealth = 100.0f;
    }
    void TearDown() override {
        // The prop lives in mWorld, which is destroyed after mPushable, so it must drop the
        // extension now. The zombie's links are cut for the same reason: mInfo and mBody are
        // destroyed before mZombie.
        mProp->SetExtension(nullptr);
        mZombie.mUpdateInfo = nullptr;
        mZombie.mPhysicsProxy = nullptr;
        StopAllRumble();
        SetRumbleOff(true);
        DestroyRumbleDefinitions();
    }
    gametest::cGameWorld mWorld;
    std::unique_ptr<cPushableItem> mItem;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cPushable> mPushable;
    cPlayerActor* mDriver = nullptr;
    // Built from mWorld's scene in its initialiser, so it has to stay declared after mWorld.
    cLoneZombie mZombie{&mWorld.Scene(), 6};
    tZombieUpdateInfo mInfo;
    tZombiePhysicsEntry mBody;
};

TEST_F(ZombiePushableContact, TheBlowTurnsThePushableAndRumblesTheDriversPad) {
    tZombiePushableContact contact;
    FillPushableContact(*mProp, *mPushable, contact);
    ASSERT_EQ(contact.mPushable, mPushable.get());
    ASSERT_EQ(contact.mDriver, mDriver);
    // Beside the prop: a walking push (no push state) hits without damage and still turns it.
    const COORD3 side(1.0f, 0.5f, 0.0f);
    mZombie.StorePosition(side);
    // Checked before the contact, so the rumble found afterwards can only have been started by
    // this blow.
    EXPECT_FALSE(IsRumblePlaying(1, 2));
    EXPECT_TRUE(mZombie.OnPushableContact(contact, side));
    EXPECT_FLOAT_EQ(mPushable->mImpactDistance, 0.75f);
    // Only a turn other than zero is asked for, as its sign and size depend on where the zombie
    // stands; the impact distance above is the item's value unchanged.
    EXPECT_NE(mPushable->mImpactTurn, 0.0f);
    EXPECT_TRUE(IsRumblePlaying(1, 2));
    EXPECT_FALSE(IsRumblePlaying(1, 9));

    // A running push rumbles harder; a driver with no pad of its own feels nothing.
    StopAllRumble();
    // This animation state makes the push a running one. The contact is filled again afterwards
    // because it holds the push as it was at the time of filling.
    PutInAnimState(mDriver, 606);
    FillPushableContact(*mProp, *mPushable, contact);
    // The first blow may have asked the zombie for a new state, so the request is set back to idle
    // before it is struck again.
    mZombie.mDesiredState = static_cast<int8_t>(ZOMBIESTATE_IDLE);
    EXPECT_TRUE(mZombie.OnPushableContact(contact, side));
    EXPECT_TRUE(IsRumblePlaying(1, 9));
    StopAllRumble();
    // The contact is not refilled: it points at the driver, so the missing pad is seen when the
    // blow is dealt.
    mDriver->mControllerIndex = -1;
    mZombie.mDesiredState = static_cast<int8_t>(ZOMBIESTATE_IDLE);
    mZombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    EXPECT_TRUE(mZombie.OnPushableContact(contact, side));
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(IsRumblePlaying(slot, 9)) << slot;
}

// A cart arbitrated in the arena holds off the next arbitration for its impact's hold, as its own
// contacts do.
TEST_F(ZombiePushableContact, AnArbitratedCartIsBusyForItsImpactHold) {
    cGameHandlerServices handlers;
    EXPECT_FALSE(handlers.IsPushableBusy(mProp));
    // The prop was free a line ago, so it is the end of the arbitration that starts the hold. With
    // a null prop the question answers not busy, and ending an arbitration is allowed.
    handlers.EndPushableArbitration(mProp);
    EXPECT_TRUE(handlers.IsPushableBusy(mProp));
    EXPECT_FALSE(handlers.IsPushableBusy(nullptr));
    handlers.EndPushableArbitration(nullptr);
}

// The running wheelbarrow answers the contact's arena fields: its clock, its tip time and its list of
// zombies just seen carried.
TEST_F(ZombiePushableContact, TheRunningWheelbarrowSaysWhetherItsClockRunsAndWhichZombiesItRefuses) {
    // The wheelbarrow world and the attack setting are global and outlast the test, so both are
    // remembered here and put back at the end.
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    SetWheelbarrowWorld(nullptr);
    const uint8_t attack = gConfig.zombie_attack_disabled;
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    tZombiePushableContact contact;
    // The longer form also passes the scene and the zombie: the arena fields depend on the running
    // minigame and on which zombie is touching.
    FillPushableContact(*mProp, *mPushable, contact, &mWorld.Scene(), &mZombie);
    EXPECT_FALSE(contact.mArenaTimerRunning || contact.mMinigameRefusesZombie) << "no wheelbarrow runs";
    minigames->StartMiniGame(cMiniGameWheelbarrow::TYPE);
    auto* wheelbarrow = dynamic_cast<cMiniGameWheelbarrow*>(minigames->GetMiniGameByType(cMiniGameWheelbarrow::TYPE));
    ASSERT_NE(wheelbarrow, nullptr);
    // A clock above zero means running, and a tip time above zero refuses the zombie whoever it
    // is. A carried entry refuses only its own zombie: the matching index refuses even with the
    // clock at 0, and the index plus one does not.
    const struct {
        float clock, tip;
        int32_t carried;
        bool running, refuses;
    } cases[] = {{0.0f, 0.0f, -1, false, false},
                 {1.0f, 0.0f, -1, true, false},
                 {1.0f, 0.5f, -1, true, true},
                 {0.0f, 0.0f, mZombie.GetZombieIndex(), false, true},
                 {0.0f, 0.0f, mZombie.GetZombieIndex() + 1, false, false}};
    for (const auto& c : cases) {
        wheelbarrow->mClock = c.clock;
        wheelbarrow->mTipTime = c.tip;
        wheelbarrow->mCarried[0] = {c.carried, 0.1f};
        // Starts each row from an empty contact, so a flag set true by the row before cannot pass
        // for this row's answer.
        contact = tZombiePushableContact{};
        FillPushableContact(*mProp, *mPushable, contact, &mWorld.Scene(), &mZombie);
        EXPECT_EQ(contact.mArenaTimerRunning, c.running) << c.clock << " " << c.tip << " " << c.carried;
        EXPECT_EQ(contact.mMinigameRefusesZombie, c.refuses) << c.clock << " " << c.tip << " " << c.carried;
    }
    // The minigame is ended first and the globals are restored after it, so nothing it does while
    // ending can overwrite the restored values.
    minigames->OnLevelReset();
    gConfig.zombie_attack_disabled = attack;
    SetWheelbarrowWorld(world);
}

TEST_F(ZombiePushableContact, ARunningPushThatCatchesTheZombieSendsTheAttachEvent) {
    PutInAnimState(mDriver, 606);
    tZombiePushableContact contact;
    FillPushableContact(*mProp, *mPushable, contact);
    // In front of the prop, facing along the push: the catch of the straight-on animation.
    contact.mFrontPlaneDistance = 0.0f;
    contact.mFrontTolerance = 0.5f;
    contact.mAttachMode = 1;
    contact.mMaxAttached = mPushable->GetNumZombiesAttachable();
    const COORD3 ahead(0.0f, 0.0f, 1.0f);
    mZombie.StorePosition(ahead);
    mZombie.mHeading = 0.0f;
    // The observer is a lambda without captures, so what it records has to be static. Statics keep
    // their values if the test runs again in one process, hence the count is set to 0 explicitly.
    static cAttachZombieToMoveableBroadcastEvent sSent;
    static int32_t sCount;
    sCount = 0;
    mWorld.Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
        // The type is compared before the cast: other events pass through the same observer, and
        // treating one of them as an attach event would read the wrong object.
        if (event.mBroadcastType != cAttachZombieToMoveableBroadcastEvent::TYPE) return;
        sSent = static_cast<const cAttachZombieToMoveableBroadcastEvent&>(event);
        ++sCount;
    });
    // While the pushable's re-attach delay runs the catch is dropped for a blow.
    mPushable->mAttachCooldown = 0.5f;
    // A second contact, filled while the delay runs, gives the readiness the game itself would
    // report. It is above zero while the pushable has to wait, and it is copied into the contact
    // prepared by hand.
    tZombiePushableContact waiting;
    FillPushableContact(*mProp, *mPushable, waiting);
    EXPECT_GT(waiting.mAttachReadiness, 0.0f);
    contact.mAttachReadiness = waiting.mAttachReadiness;
    mZombie.OnPushableContact(contact, ahead);
    EXPECT_EQ(sCount, 0);
    mPushable->mAttachCooldown = 0.0f;
    // Filling takes in the ended delay but may also replace the values set by hand, so the four
    // catch fields are set again after it.
    FillPushableContact(*mProp, *mPushable, contact);
    contact.mFrontPlaneDistance = 0.0f;
    contact.mFrontTolerance = 0.5f;
    contact.mAttachMode = 1;
    contact.mMaxAttached = mPushable->GetNumZombiesAttachable();
    mZombie.mDesiredState = static_cast<int8_t>(ZOMBIESTATE_IDLE);
    mZombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    // Silences the earlier blow, so the rumble checks at the end speak only for the catch.
    StopAllRumble();
    EXPECT_TRUE(mZombie.OnPushableContact(contact, ahead));
    // Removed before the ASSERT, which returns on failure and would otherwise leave the observer
    // installed.
    mWorld.Broadcasts().SetSendObserver(nullptr);
    ASSERT_EQ(sCount, 1);
    EXPECT_EQ(sSent.mType, 0) << "attached with a hit";
    EXPECT_EQ(sSent.mZombie, &mZombie);
    EXPECT_EQ(sSent.mProp, mProp);
    EXPECT_EQ(static_cast<uint32_t>(sSent.mAnimationToPlay), 0x04933DDDu);
    // The direction is a unit vector made from a level part of length 1 and a lift of 0.2: its
    // length is the root of 1 + 0.04, so y is 0.2 / 1.0198, about 0.196.
    EXPECT_FLOAT_EQ(sSent.mHitDirection.y, 0.2f / std::sqrt(1.04f));
    EXPECT_FLOAT_EQ(sSent.mHitMagnitude, 1.6f);
    EXPECT_TRUE(IsRumblePlaying(1, 2));
    EXPECT_FALSE(IsRumblePlaying(1, 9)) << "a catch is no running blow";
}

// The started game's AI manager, noting the two prop-contact events that the game's own hit answers
// raise before handing them on: the contact list's reaction (zombie, the list's owner, the value, the
// point) and the end of a thrown prop's blow (prop, zombie, point).
class cPropContactAIManager : public cAIManager {
public:
    using cAIManager::cAIManager;
    // The point arrives as an address in an integer word, so it is copied out during the call. The
    // base class is called last with the same arguments, so the game still reacts as usual.
    void OnNotify155(cProp* prop, cZombieInfo* zombie, tAIWord point) override {
        mHitProp = prop;
        mHitZombie = zombie;
        mHitPoint = *reinterpret_cast<const COORD3*>(point);
        ++mHits;
        cAIManager::OnNotify155(prop, zombie, point);
    }
    // Zombie, owner and point are addresses carried as integer words and are cast back, while the
    // value is a plain number and is kept as it comes.
    void OnNotify156(tAIWord zombie, tAIWord owner, tAIWord value, tAIWord point) override {
        mContactZombie = reinterpret_cast<cZombieInfo*>(zombie);
        mContactOwner = reinterpret_cast<const void*>(owner);
        mContactValue = value;
        mContactPoint = *reinterpret_cast<const COORD3*>(point);
        ++mContacts;
        cAIManager::OnNotify156(zombie, owner, value, point);
    }
    int32_t mHits = 0, mContacts = 0;
    cProp* mHitProp = nullptr;
    cZombieInfo* mHitZombie = nullptr;
    cZombieInfo* mContactZombie = nullptr;
    const void* mContactOwner = nullptr;
    tAIWord mContactValue = 0;
    COORD3 mHitPoint{0.0f, 0.0f, 0.0f}, mContactPoint{0.0f, 0.0f, 0.0f};
};

TEST(ZombiePropContactEvents, TheStartedGamesListenersHearTheContactAndTheBlow) {
    SetZombieHitServices(nullptr);
    gametest::cGameWorld world;
    cPropContactAIManager listener(&world.Scene());
    // The listener is set before any contact, since only events raised through the scene's current
    // manager reach it.
    world.Scene().SetAIManagerOverride(&listener);
    cLoneZombie zombie(&world.Scene(), 7);
    tZombieUpdateInfo info;
    tZombiePhysicsEntry body;
    zombie.mUpdateInfo = &info;
    zombie.mPhysicsProxy = &body;
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    zombie.mHealth = 100.0f;
    tDynamicPropTransform transform;
    cDynamicProp prop(nullptr, &transform, 1);
    // Only the address of this int matters; it stands for the list's owner and has to come back
    // unchanged in the event.
    int32_t owner = 0;
    cZombiePropContactList list(&owner);

    // A prop at rest: the zombie's own reaction does nothing, the list's event still goes out.
    tZombiePropContact resting;
    resting.mProp = &prop;
    const COORD3 point(0.5f, 1.0f, 0.25f);
    EXPECT_TRUE(list.Report(zombie, resting, 3, point, point));
    EXPECT_EQ(listener.mContacts, 1);
    EXPECT_EQ(listener.mHits, 0) << "no blow from a prop at rest";
    EXPECT_EQ(listener.mContactZombie, &zombie);
    EXPECT_EQ(listener.mContactOwner, &owner);
    EXPECT_EQ(listener.mContactValue, 3);
    EXPECT_FLOAT_EQ(listener.mContactPoint.z, 0.25f);
    // The game's list has no owner: its event names the prop touched, which the minigames read.
    cZombiePropContactList unowned;
    // The same zombie and prop are accepted again because this is a new list; pairs already
    // reported are remembered by each list on its own.
    EXPECT_TRUE(unowned.Report(zombie, resting, 0, point, point));
    EXPECT_EQ(listener.mContactOwner, &prop);

    // A prop the local player threw strikes: its blow ends with the hit event.
    tZombiePropContact thrown = resting;
    // Thrown, released (state 2) and by the local player: together these make a strike of a
    // contact that did nothing while the prop was at rest.
    thrown.mThrown = true;
    thrown.mOwnerState = 2;
    thrown.mThrownByLocalPlayer = true;
    thrown.mThrownDamage = 10.0f;
    // Called on the zombie directly, not through a list, so the hit event is shown to come from
    // the zombie's own reaction.
    EXPECT_TRUE(zombie.OnPropContact(thrown, point, point));
    EXPECT_EQ(listener.mHits, 1);
    EXPECT_EQ(listener.mHitProp, &prop);
    EXPECT_EQ(listener.mHitZombie, &zombie);
    EXPECT_FLOAT_EQ(listener.mHitPoint.x, 0.5f);
    // The listener is destroyed before the world, so the scene must stop using it first; the
    // zombie's links to the local record and body are cut for the same reason.
    world.Scene().SetAIManagerOverride(nullptr);
    zombie.mUpdateInfo = nullptr;
    zombie.mPhysicsProxy = nullptr;
}

}  // namespace
