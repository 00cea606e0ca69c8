// Prop utility operations: a dispensed prop's throw, the highlighted prop's marks and the stuck-prop
// list.
#include "source/common/ai/environmentmanager/proputilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Stands in for the physics and for the question of what an actor holds. Impulses are kept in call
// order, and mHeld is the answer for whichever actor is asked about.
class cImpulseRecorder : public cPropReactionServices {
public:
    void ApplyLinearImpulse(cDynamicProp&, const COORD3& impulse) override { mLinear.push_back(impulse); }
    void ApplyAngularImpulse(cDynamicProp&, const COORD3& impulse) override { mAngular.push_back(impulse); }
    cDynamicProp* GetHeldObject(cGameActor&) override { return mHeld; }
    cDynamicProp* mHeld = nullptr;
    std::vector<COORD3> mLinear;
    std::vector<COORD3> mAngular;
};

class cKillingEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    // Records the kill and leaves the prop alive, so a test can still look at its flags after its
    // release.
    void KillProp(cDynamicProp* prop, float delay, bool, bool) override { mKilled.push_back({prop, delay}); }
    std::vector<std::pair<cDynamicProp*, float>> mKilled;
};

class PropUtilities : public ::testing::Test {
protected:
    // The services are set globally, while the recorder belongs to the fixture. TearDown has to
    // reset them, or later tests would call into a destroyed object.
    void SetUp() override { SetPropReactionServices(&mImpulses); }
    void TearDown() override {
        SetPropReactionServices(nullptr);
        // The game objects belong to the test, so the props let go of them before the fixture's
        // members are destroyed. Empty slots give null and are passed over.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager.GetPropInSlot(slot))) prop->SetExtension(nullptr);
    }
    cDynamicProp* Make(const char* name, COORD3 at = {0, 0, 0}) {
        return testsupport::MakeNamedProp(mManager, name, at);
    }
    // A prop with a game object of that type, which the test owns.
    cDynamicProp* MakeWithObject(const char* name, int32_t type = GAMEOBJECT_NONE) {
        cDynamicProp* prop = Make(name);
        // Held by pointer so that the object's address, which the prop keeps, stays the same when
        // the vector grows.
        mObjects.push_back(std::make_unique<testsupport::cTestGameObject>(prop, type));
        prop->SetExtension(mObjects.back().get());
        return prop;
    }
    std::vector<std::unique_ptr<testsupport::cTestGameObject>> mObjects;

    gametest::cGameWorld mWorld;
    cImpulseRecorder mImpulses;
    // Declared after the world because it is built from the world's scene, and therefore destroyed
    // before it.
    cKillingEnvironment mManager{&mWorld.Scene()};
};

TEST_F(PropUtilities, AMachineWithoutADispensePointThrowsFromItsOwnPosition) {
    // Fixes the clock that the settle time is counted from: 12 plus 0.3 gives the 12.3 checked
    // below.
    mWorld.Scene().SetElapsedSeconds(12.0f);
    cDynamicProp* machine = Make("VendingMachine", {3.0f, 1.0f, -2.0f});
    cDynamicProp* can = Make("Soda", {50.0f, 0.0f, 0.0f});
    EjectDispensedProp(machine, can, 2.0f);  // s = 3
    // The can is first moved from x = 50 to the machine and thrown from there.
    EXPECT_EQ(can->mTransform->mPosition, COORD3(3.0f, 1.0f, -2.0f));
    ASSERT_EQ(mImpulses.mLinear.size(), 1u);
    EXPECT_FLOAT_EQ(mImpulses.mLinear[0].x, 0.0f);
    EXPECT_FLOAT_EQ(mImpulses.mLinear[0].y, 6.75f);
    EXPECT_FLOAT_EQ(mImpulses.mLinear[0].z, 0.75f);
    ASSERT_EQ(mImpulses.mAngular.size(), 1u);
    // The spin is held only to bounds: up to 0.15 about x and z, and a fifth of that about y.
    EXPECT_LE(std::abs(mImpulses.mAngular[0].x), 0.15f);
    EXPECT_LE(std::abs(mImpulses.mAngular[0].y), 0.03f);
    EXPECT_LE(std::abs(mImpulses.mAngular[0].z), 0.15f);
    EXPECT_FLOAT_EQ(can->mSettleTime, 12.3f);

    // Either null ends the call before an impulse is applied, so the count stays at one.
    EjectDispensedProp(nullptr, can, 1.0f);
    EjectDispensedProp(machine, nullptr, 1.0f);
    EXPECT_EQ(mImpulses.mLinear.size(), 1u);
}

TEST_F(PropUtilities, TheHighlightShowsTheActorsPlayerAlone) {
    cDynamicProp* crate = Make("Crate");
    cDynamicProp* highlighted = nullptr;
    *crate->mControl = (2u << 3) | (1u << 9);
    // Index 4 is outside the players, so the prop is remembered as highlighted but its control
    // word keeps 16 + 512 = 528 unchanged.
    SetHighlightedProp(highlighted, 4u, crate);  // the actor belongs to nobody: marks stay
    EXPECT_EQ(highlighted, crate);
    EXPECT_EQ(*crate->mControl, (2u << 3) | (1u << 9));
    SetHighlightedProp(highlighted, 1u, crate);
    // Player 1 appears as bit 1 of the field that starts at bit 5, which is 64, and as the plain
    // number 1 in the owner bits.
    EXPECT_EQ(*crate->mControl & CONTROL_MARK_BITS, 2u << 5);
    EXPECT_EQ(*crate->mControl & CONTROL_OWNER_BITS, 1u);
    // Null just empties the caller's pointer, which is passed by reference.
    SetHighlightedProp(highlighted, 1u, nullptr);
    EXPECT_EQ(highlighted, nullptr);
}

TEST_F(PropUtilities, RemovingAStuckPropClosesTheGapAndAlwaysClearsItsMark) {
    tStuckPropList list;
    cDynamicProp* props[3] = {Make("Knife"), Make("Axe"), Make("Saw")};
    for (int32_t i = 0; i < 3; ++i) {
        list.mEntries[i].mProp = props[i];
        // Only the knife is to be killed when it comes loose, so the later releases can show that
        // the kill depends on the entry.
        list.mEntries[i].mKillOnRelease = i == 0;
        props[i]->mTransform->mFlag2 |= tStuckPropList::FLAG2_STUCK;
    }
    list.mCount = 3;
    // Knife, Axe, Saw becomes Axe, Saw, null: the order is kept, the freed last entry is cleared,
    // and the kill is asked for with a delay of 2 seconds.
    mManager.RemoveStuckProp(list, props[0]);
    ASSERT_EQ(mManager.mKilled.size(), 1u);
    EXPECT_EQ(mManager.mKilled[0].first, props[0]);
    EXPECT_FLOAT_EQ(mManager.mKilled[0].second, 2.0f);
    EXPECT_EQ(list.mCount, 2);
    EXPECT_EQ(list.mEntries[0].mProp, props[1]);
    EXPECT_EQ(list.mEntries[1].mProp, props[2]);
    EXPECT_EQ(list.mEntries[2].mProp, nullptr);
    EXPECT_EQ(props[0]->mTransform->mFlag2 & tStuckPropList::FLAG2_STUCK, 0u);

    mManager.RemoveStuckProp(list, props[2]);  // no kill on release
    EXPECT_EQ(mManager.mKilled.size(), 1u);
    EXPECT_EQ(list.mCount, 1);
    // A prop that is marked but not listed still loses its mark. Otherwise it would count as stuck
    // with no entry left to release it from.
    cDynamicProp* unlisted = Make("Spoon");
    unlisted->mTransform->mFlag2 |= tStuckPropList::FLAG2_STUCK;
    mManager.RemoveStuckProp(list, unlisted);
    EXPECT_EQ(unlisted->mTransform->mFlag2 & tStuckPropList::FLAG2_STUCK, 0u);
    EXPECT_EQ(list.mCount, 1);
    mManager.RemoveStuckProp(list, nullptr);
}

TEST_F(PropUtilities, TheHeldPropIsToldByItsPlaceInTheItemNameTable) {
    cGameActor actor(nullptr);
    EXPECT_FALSE(ActorHeldPropIs(&actor, 0));  // holds nothing
    // The match goes by the held prop's name: BaseballBat is at place 0. Place 1, -1 and 370 all
    // give false, so a caller may pass an index it has not checked.
    mImpulses.mHeld = Make("BaseballBat");
    EXPECT_TRUE(ActorHeldPropIs(&actor, 0));
    EXPECT_FALSE(ActorHeldPropIs(&actor, 1));
    EXPECT_FALSE(ActorHeldPropIs(&actor, -1));
    EXPECT_FALSE(ActorHeldPropIs(&actor, 370));
    EXPECT_FALSE(ActorHeldPropIs(nullptr, 0));
}

}  // namespace

namespace {

TEST_F(PropUtilities, APropGoesIntoTheFirstFreeAttachmentEntryOnlyWhileTheHandIsFree) {
    cAttachmentManager manager(&mWorld.Scene());
    cGameActor actor(&mWorld.Scene());
    actor.mRole = ROLE_PLAYER;
    actor.mIndex = 2;
    // Attachments are found by role and index, so both are set before this call. The stranger
    // further down has neither and gets null.
    tActorAttachments* attachments = manager.GetAttachments(&actor);
    ASSERT_NE(attachments, nullptr);

    cDynamicProp* bat = MakeWithObject("Bat");
    // One attach writes several places that have to agree: the entry, the current prop, the hand
    // slot, the prop's parent and the actor's status. The checks below go through them one by one.
    EXPECT_TRUE(AttachPropToActor(&manager, &actor, bat, false));
    EXPECT_EQ(attachments->mEntries[0].mProp.Get(), bat);
    EXPECT_EQ(attachments->mEntries[0].mKind, tActorAttachments::KIND_HELD_PROP);
    EXPECT_EQ(attachments->mCurrent.Get(), bat);
    EXPECT_EQ(attachments->mHandSlot.Get(), bat);
    EXPECT_EQ(bat->GetParentAsActor(), &actor);
    EXPECT_EQ(actor.GetStatusInfo().GetHeldObject(), bat) << "in the right hand";

    // A second prop finds the hand taken, whether exclusive or not.
    cDynamicProp* mask = MakeWithObject("Mask");
    EXPECT_FALSE(AttachPropToActor(&manager, &actor, mask, false));
    EXPECT_FALSE(AttachPropToActor(&manager, &actor, mask, true));
    // A refused prop must not be left with a parent, or it would follow an actor that has no
    // record of it.
    EXPECT_EQ(mask->GetParentAsActor(), nullptr);

    // Entries of other kinds fill the list: with all 25 used nothing is taken.
    attachments->mEntries[0] = {};
    for (tActorAttachments::tEntry& entry : attachments->mEntries) {
        entry.mProp = tPropHandle::Of(mask);
        // Kind 2 takes up an entry without taking the hand. The plain attach then fails for want
        // of a free entry, while the exclusive one, refused above because the hand was taken, goes
        // through.
        entry.mKind = 2;
    }
    EXPECT_FALSE(AttachPropToActor(&manager, &actor, bat, false));
    // The exclusive attachment takes no entry.
    EXPECT_TRUE(AttachPropToActor(&manager, &actor, bat, true));
    EXPECT_EQ(attachments->mExclusive.Get(), bat);

    cGameActor stranger(&mWorld.Scene());  // neither a player nor an NPC slot
    EXPECT_EQ(manager.GetAttachments(&stranger), nullptr);
    EXPECT_FALSE(AttachPropToActor(&manager, &stranger, bat, false));
    EXPECT_FALSE(AttachPropToActor(nullptr, &actor, bat, false));
    EXPECT_FALSE(AttachPropToActor(&manager, &actor, nullptr, true));
}

TEST_F(PropUtilities, AnInteractionListLetsGoOfAPropInEveryPlace) {
    cDynamicProp* a = Make("A");
    cDynamicProp* b = Make("B");
    cDynamicProp* c = Make("C");
    tInteractionList list;
    list.mEntries[0] = a;
    list.mEntries[1] = b;
    list.mEntries[2] = c;
    list.mCount = 3;
    list.mSentCount = 3;
    list.mCurrent = b;
    list.mLastUsed = b;
    // The middle entry is removed, so C moves down from place 2 to place 1 and the old last place
    // is cleared. Both counts drop, and the current and last used pointers are emptied because
    // they named this prop.
    RemoveFromInteractionList(&list, b);
    EXPECT_EQ(list.mCount, 2);
    EXPECT_EQ(list.mSentCount, 2);
    EXPECT_EQ(list.mEntries[0], a);
    EXPECT_EQ(list.mEntries[1], c);
    EXPECT_EQ(list.mEntries[2], nullptr);
    EXPECT_EQ(list.mCurrent, nullptr);
    EXPECT_EQ(list.mLastUsed, nullptr);
    RemoveFromInteractionList(&list, b);  // no longer listed: the counts stay
    EXPECT_EQ(list.mCount, 2);
    RemoveFromInteractionList(nullptr, a);
}

TEST_F(PropUtilities, ADestroyedPropLeavesThePlayersInteractionLists) {
    cAIManager* ai = mWorld.Scene().GetAIManager();
    // The environment and the interaction lists have to come from the same scene's AI manager, so
    // this test uses the world's own environment and not the fixture's.
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr;
    ASSERT_NE(environment, nullptr);
    ASSERT_NE(online, nullptr);
    cDynamicProp* crate = testsupport::MakeNamedProp(*environment, "Crate", COORD3());
    tInteractionList& list = *online->GetInteractionList(3);
    list.mEntries[0] = crate;
    list.mCount = list.mSentCount = 1;
    list.mCurrent = crate;
    // Destroying the prop has to clear the lists itself, since they hold bare pointers that would
    // otherwise point at a freed prop.
    EXPECT_TRUE(environment->DestroyProp(crate->GetSlot()));
    EXPECT_EQ(list.mCount, 0);
    EXPECT_EQ(list.mEntries[0], nullptr);
    EXPECT_EQ(list.mCurrent, nullptr);
    // Index 3 has a list and index 4 has none.
    EXPECT_EQ(online->GetInteractionList(4), nullptr);
}

TEST_F(PropUtilities, MissionPropsAreLetGoAnnouncedAndDestroyedWithTheWeaponsParent) {
    cAIManager* ai = mWorld.Scene().GetAIManager();
    ASSERT_NE(ai, nullptr);
    cMissionManager missions(&mWorld.Scene());
    cDynamicProp* briefcase = Make("Briefcase");
    cDynamicProp* cart = Make("Cart");
    cDynamicProp* gun = MakeWithObject("Gun", GAMEOBJECT_PLAYER_WEAPON);
    // For a player weapon hung on another prop, the parent is the one destroyed, so this link
    // decides that the cart is queued in place of the gun.
    gun->GetExtension()->mParentLink.mParent.SetProp(cart);
    missions.SetPlayerProp(0, briefcase);
    missions.SetPlayerProp(3, gun);
    // Later checks compare with this number, so requests that were already waiting do not matter.
    const int32_t queued = mManager.GetNumDestroyRequests();
    ReleaseMissionProps(&missions, *ai, mManager);
    EXPECT_EQ(mManager.GetNumDestroyRequests(), queued + 2);  // the briefcase and the gun's cart
    // The return value does not tell a new request from a repeated one, as both calls give true.
    // The count does: it rises for the gun and stays for the briefcase.
    EXPECT_TRUE(mManager.DestroyPropByPointer(gun));          // the gun itself was not queued
    EXPECT_EQ(mManager.GetNumDestroyRequests(), queued + 3);
    EXPECT_TRUE(mManager.DestroyPropByPointer(briefcase));  // queued already: not twice
    EXPECT_EQ(mManager.GetNumDestroyRequests(), queued + 3);
    EXPECT_EQ(missions.GetPlayerProp(0), nullptr);
    EXPECT_EQ(missions.GetPlayerProp(3), nullptr);
    ReleaseMissionProps(nullptr, *ai, mManager);
}

TEST_F(PropUtilities, TheDialogueQueueGoesToTheUserPlayersRecordsAndEmpties) {
    cDialogueManager dialogue(nullptr);
    cOnlineAI online(nullptr);
    dialogue.QueueLine(1, 0x11);
    dialogue.QueueLine(7, 0x77);   // not a user player: dropped
    dialogue.QueueLine(-1, 0x99);  // no speaker
    dialogue.QueueLine(1, 0x12);
    dialogue.QueueLine(0, 0x01);
    // The lines go out in queue order, so player 1 gets 0x11 before 0x12 although two other lines
    // stood between them. Lines without a record to go to are dropped, not kept for later.
    FlushDialogueQueue(&dialogue, &online);
    EXPECT_EQ(dialogue.GetNumQueuedLines(), 0);
    EXPECT_FALSE(dialogue.IsLineQueued());
    const tOnlinePlayerRecord& one = *online.GetPlayerRecord(1);
    ASSERT_EQ(one.mNumLines, 2);
    EXPECT_EQ(one.mLines[0], 0x11u);
    EXPECT_EQ(one.mLines[1], 0x12u);
    EXPECT_EQ(online.GetPlayerRecord(0)->mNumLines, 1);
    EXPECT_EQ(online.GetPlayerRecord(2)->mNumLines, 0);

    // A full record keeps what it has; the queue empties all the same.
    for (int32_t i = 0; i < tOnlinePlayerRecord::MAX_LINES; ++i) dialogue.QueueLine(2, static_cast<uint32_t>(i));
    // One line more than a record holds. It is lost, since the queue is emptied whether or not the
    // line found room.
    dialogue.QueueLine(2, 0xFF);
    FlushDialogueQueue(&dialogue, &online);
    EXPECT_EQ(online.GetPlayerRecord(2)->mNumLines, tOnlinePlayerRecord::MAX_LINES);
    EXPECT_EQ(dialogue.GetNumQueuedLines(), 0);
    FlushDialogueQueue(nullptr, &online);
}

TEST_F(PropUtilities, AGunsPendingTargetIsTakenOnceAtItsBoneOrAboveIt) {
    cDynamicProp* prop = Make("Pistol");
    cGun gun(prop);
    cGameActor holder(&mWorld.Scene());
    gun.mParentLink.mParent.SetActor(&holder);
    testsupport::cLoneZombie zombie;
    zombie.StorePosition(COORD3(1.0f, 2.0f, 3.0f));
    MATRIX44 bones[16];
    // Bone 15 is placed off the zombie's own axis, so the two possible answers differ: (1, 3.5,
    // 3.2) at the bone, and (1, 3, 3), the position raised by 1, when the bone is not used.
    bones[15].SetTranslation(COORD3(1.0f, 3.5f, 3.2f));

    struct tCase {
        const char* mWhat;
        int32_t mBones;
        uint8_t mFlag45;
        COORD3 mExpected;
        bool mAimCleared;
    };
    // Bone 15 exists only from 16 matrices on, so a pose of 15 falls back like no pose at all.
    // mFlag45 forces the same raised position even with the bone there, and it alone leaves the
    // holder's aim request standing.
    const tCase cases[] = {
        {"without a pose", 0, 0, COORD3(1.0f, 3.0f, 3.0f), true},
        {"pose without bone 15", 15, 0, COORD3(1.0f, 3.0f, 3.0f), true},
        {"at bone 15", 16, 0, COORD3(1.0f, 3.5f, 3.2f), true},
        {"aimed at as a body", 16, 1, COORD3(1.0f, 3.0f, 3.0f), false},
    };
    for (const tCase& c : cases) {
        cAnimationPoseBuffer pose;
        pose.AllocateMatrices(c.mBones);
        for (int32_t bone = 0; bone < c.mBones; ++bone) pose.GetMatrices()[bone] = bones[bone];
        zombie.mPoseBuffer = c.mBones > 0 ? &pose : nullptr;
        zombie.mFlag45 = c.mFlag45;
        // Raised again for each case, because an earlier case clears it.
        holder.GetStatusInfo().mAimRequested = true;
        gun.mPendingTarget = tZombieHandle::Of(&zombie);
        COORD3 out;
        EXPECT_TRUE(TakePendingTargetPosition(&gun, out)) << c.mWhat;
        EXPECT_EQ(out, c.mExpected) << c.mWhat;
        EXPECT_EQ(holder.GetStatusInfo().mAimRequested, !c.mAimCleared) << c.mWhat;
        // Taking the position uses the target up, so one pending target cannot steer two shots.
        EXPECT_FALSE(gun.mPendingTarget.IsSet()) << c.mWhat;
        EXPECT_FALSE(TakePendingTargetPosition(&gun, out)) << c.mWhat;  // taken
    }
    COORD3 out;
    EXPECT_FALSE(TakePendingTargetPosition(nullptr, out));
    // A target freed and handed out again before the shot is no target.
    gun.mPendingTarget = tZombieHandle::Of(&zombie);
    // The zombie's address is the same after it is freed and reused, but the handle tells the two
    // uses apart. The outdated target is dropped and does not stay pending.
    zombie.MarkFree();
    zombie.TakeInUse(0, 0);
    EXPECT_FALSE(TakePendingTargetPosition(&gun, out));
    EXPECT_FALSE(gun.mPendingTarget.IsSet());
    // The holder was declared after the gun and is destroyed first, so the gun lets go of it here.
    gun.mParentLink.Clear();
}

}  // namespace

namespace {

TEST_F(PropUtilities, ASurvivorTakesOnlyAGiftableWeaponNotGivenBefore) {
    cGameActor survivor(&mWorld.Scene());
    cGameActor player(&mWorld.Scene());
    survivor.mSkeletonKind = GIFT_SKELETON_KIND;
    auto gun = testsupport::MakeItem<cWeaponItem>("WaterGun");
    auto stick = testsupport::MakeItem<cWeaponItem>("PonyStick");
    auto crate = testsupport::MakeItem<cBaseItem>("Crate");
    cDynamicProp* held = Make("Held");
    // The gift is whatever the player holds, and the recorder answers that with this one prop. The
    // cases below change its item definition instead of making new props.
    mImpulses.mHeld = held;
    // One byte for each gift of the table, all zero at the start: nothing has been given yet.
    uint8_t given[NUM_GIFT_ITEMS] = {};
    cMissionManager* missions = mWorld.Scene().GetAIManager()->GetMissionManager();
    ASSERT_NE(missions, nullptr);

    held->mItemDef = gun.get();
    EXPECT_FALSE(WouldAcceptGift(&survivor, &player, given));  // not giftable
    gun->mGiftable = true;
    EXPECT_TRUE(WouldAcceptGift(&survivor, &player, given));
    // FindGiftItem turns the item's name into its place in this array, so a repeat is recognised
    // by the kind of item and not by the single prop.
    given[FindGiftItem("WaterGun")] = 1;
    EXPECT_FALSE(WouldAcceptGift(&survivor, &player, given));  // given already
    held->mItemDef = stick.get();
    stick->mGiftable = true;
    EXPECT_TRUE(WouldAcceptGift(&survivor, &player, given));  // not a gift of the table: new

    // While a mission of type 5 runs, survivors take no gifts.
    cMissionDefinition special;
    special.mMissionType = 5;
    cMission* running = missions->AddMission(&special);
    ASSERT_NE(running, nullptr);
    // The mission is added first and then started. The refusal lasts only while it runs: after
    // EndMission the same stick is accepted again.
    missions->StartMission(running);
    EXPECT_FALSE(WouldAcceptGift(&survivor, &player, given));
    missions->EndMission(running);
    EXPECT_TRUE(WouldAcceptGift(&survivor, &player, given));
    // The mission was made from a definition local to this test, so it is removed before that
    // definition goes out of scope.
    missions->ClearMissions();
    survivor.mSkeletonKind = 3;
    EXPECT_FALSE(WouldAcceptGift(&survivor, &player, given));
    survivor.mSkeletonKind = GIFT_SKELETON_KIND;
    held->mItemDef = crate.get();
    EXPECT_FALSE(WouldAcceptGift(&survivor, &player, given));  // no weapon item
    mImpulses.mHeld = nullptr;
    EXPECT_FALSE(WouldAcceptGift(&survivor, &player, given));
    EXPECT_FALSE(WouldAcceptGift(nullptr, &player, given));
    // The item definitions belong to this test, while the prop stays in the fixture's manager, so
    // the prop must drop its pointer before they are freed.
    held->mItemDef = nullptr;
}

}  // namespace
