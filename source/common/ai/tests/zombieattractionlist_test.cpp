// The zombie attraction list: the attractor values, one entry per object and kind, order kept on
// removal, the cap of 49, the offer to nearby zombies, ghost mode and removal of every kind.
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Replaces only the lookups of the local player, the players and the NPCs, so a test decides who
// is present while the rest of the list runs as it is. An index or slot outside the expected ones
// gives null, as an empty one does.
class cTestList : public cZombieAttractionList {
public:
    using cZombieAttractionList::cZombieAttractionList;
    cGameActor* mPlayers[4] = {};
    cGameActor* mNPC = nullptr;  // in slot 3

protected:
    cGameActor* GetLocalPlayer() const override { return mPlayers[0]; }
    cGameActor* GetPlayer(int32_t index) const override { return index >= 0 && index < 4 ? mPlayers[index] : nullptr; }
    cGameActor* GetNPC(int32_t slot) const override { return slot == 3 ? mNPC : nullptr; }
};

class ZombieAttractionListTest : public ::testing::Test {
protected:
    // Init is not called here. A test that wants the local player listed calls it itself, and the
    // others start from an empty list.
    void SetUp() override {
        ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies(), 100));
        mStates.Install(Zombies());
        mPlayer.mRole = ROLE_PLAYER;
        mSurvivor.mRole = ROLE_NPC;
        mList.mPlayers[0] = &mPlayer;
    }
    // The zombies are stopped while the state handlers are still installed and before the
    // manager's updating list, which this loop walks, is cleared. The handlers go last, and they
    // have to go, because mStates is destroyed before the world.
    void TearDown() override {
        for (int32_t n = 0; n < Zombies().GetUpdatingCount(); ++n)
            Zombies().GetUpdatingZombie(n)->SetUpdating(false, &mWorld.Scene());
        Zombies().ClearUpdatingZombies();
        Zombies().SetStateHandlers(nullptr);
    }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    // Makes a prop that lives as long as the fixture. Both vectors hold pointers, so the returned
    // reference and the transform address given to the prop stay good when later calls make the
    // vectors grow.
    cDynamicProp& Prop(const char* name, const COORD3& at) {
        mTransforms.push_back(std::make_unique<tDynamicPropTransform>());
        mTransforms.back()->mPosition = at;
        mProps.push_back(std::make_unique<cDynamicProp>(&mWorld.Scene(), mTransforms.back().get(),
                                                        static_cast<int32_t>(mProps.size())));
        // The name is what counts when the prop is announced to the list: meat and boomsteak are
        // attractors, a baseball bat is not.
        mProps.back()->SetName(name);
        return *mProps.back();
    }
    cZombieInfo* UpdatingZombie(const COORD3& at) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mPosition = at;
        cZombieInfo* zombie = Zombies().CreateZombie(request);
        zombie->SetUpdating(true, &mWorld.Scene());
        // Being set to update is not enough. A new attractor is offered to the zombies that the
        // manager lists as updating, so the zombie has to be added there too.
        Zombies().AddUpdatingZombie(zombie);
        // The scene's own list offered its attractors as the zombie started: this list's start empty.
        tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
        for (tZombieTarget& target : info.mTargets) target = tZombieTarget();
        info.mNumTargets = 0;
        info.mCurrentTarget = 0;
        return zombie;
    }

    gametest::cGameWorld mWorld;
    testsupport::tQuietZombieStates mStates;
    gametest::cTestActor mPlayer{mWorld};
    gametest::cTestActor mSurvivor{mWorld, 1};
    cTestList mList{&mWorld.Scene()};
    // Declared before mProps, so the props are destroyed while the transforms they were given
    // still exist.
    std::vector<std::unique_ptr<tDynamicPropTransform>> mTransforms;
    std::vector<std::unique_ptr<cDynamicProp>> mProps;
};

TEST_F(ZombieAttractionListTest, AttractorsComeWithTheirFixedValues) {
    struct tCase {
        const char* mName;
        int32_t mKind;
        float mRadiusSq;
        int32_t mMaximum;
        int32_t mFlag;
    };
    mList.Init();
    mList.OnPropCreated(reinterpret_cast<tAIWord>(&Prop("HunkOfMeat", COORD3())), 0);
    mList.OnPropCreated(reinterpret_cast<tAIWord>(&Prop("Boomsteak", COORD3())), 0);
    // Not an attractor: it adds no entry, which the count of 4 below confirms.
    mList.OnPropCreated(reinterpret_cast<tAIWord>(&Prop("BaseballBat", COORD3())), 0);
    mList.OnCharacterRegistered(&mSurvivor);
    // The same survivor a second time, which has to leave the one entry as it is.
    mList.OnCharacterRegistered(&mSurvivor);
    const tCase expected[] = {
        {"the local player", 2, 10000.0f, 100, 0},
        {"meat", 1, 56.25f, 3, 1},
        {"a boomsteak", 1, 144.0f, 10, 1},
        {"a survivor, once", 2, 400.0f, 15, 0},
    };
    // Init puts the local player first, and the others follow in the order they were announced.
    // The radii are squared: 10000 is 100 m, 56.25 is 7.5 m, 144 is 12 m and 400 is 20 m.
    ASSERT_EQ(mList.GetCount(), 4);
    for (int32_t n = 0; n < 4; ++n) {
        const cZombieAttractionList::tEntry& entry = *mList.GetEntry(n);
        EXPECT_EQ(entry.mTarget.mKind, expected[n].mKind) << expected[n].mName;
        EXPECT_FLOAT_EQ(entry.mRadiusSq, expected[n].mRadiusSq) << expected[n].mName;
        EXPECT_EQ(entry.mMaximum, expected[n].mMaximum) << expected[n].mName;
        EXPECT_EQ(entry.mFlag, expected[n].mFlag) << expected[n].mName;
    }
    // The killed survivor comes back with the victim's values.
    mList.OnNotify119(0, &mSurvivor);
    ASSERT_EQ(mList.GetCount(), 4);
    // The survivor still has a single entry, now with a reach of 5 m in place of 20 and a maximum
    // of 5 in place of 15.
    EXPECT_FLOAT_EQ(mList.GetEntry(3)->mRadiusSq, 25.0f);
    EXPECT_EQ(mList.GetEntry(3)->mMaximum, 5);
    // Players and NPCs are never chased as objects.
    EXPECT_FALSE(mList.AddActor(&mPlayer, 1.0f, 1, 0));
}

TEST_F(ZombieAttractionListTest, RemovalKeepsTheOrderAndTheFullListRefusesMore) {
    std::vector<cDynamicProp*> props;
    // One prop more than the list can hold. The first is added and removed again, so the remaining
    // ones are enough to fill it.
    for (int32_t n = 0; n < cZombieAttractionList::MAX_ENTRIES + 1; ++n) props.push_back(&Prop("Lure", COORD3()));
    for (int32_t n = 0; n < 3; ++n) EXPECT_TRUE(mList.AddActor(props[n], 1.0f, 1, 0));
    mList.RemoveAt(0);
    ASSERT_EQ(mList.GetCount(), 2);
    EXPECT_EQ(mList.GetEntry(0)->mTarget.mObject, props[1]);
    EXPECT_EQ(mList.GetEntry(1)->mTarget.mObject, props[2]);
    // Two entries are left after the removal, and props 3 to 49 add 47 more, which makes exactly
    // 49.
    for (int32_t n = 3; n < cZombieAttractionList::MAX_ENTRIES + 1; ++n) mList.AddActor(props[n], 1.0f, 1, 0);
    EXPECT_EQ(mList.GetCount(), cZombieAttractionList::MAX_ENTRIES);
    // props[0] was taken off above, so it is refused for want of room and not as a duplicate.
    EXPECT_FALSE(mList.AddActor(props[0], 1.0f, 1, 0)) << "full";
    // The list's own address serves as the object here; any address that is not listed yet would
    // do.
    EXPECT_FALSE(mList.AddUnique(&mList, COORD3(), 1.0f, 1, 0)) << "full";
}

TEST_F(ZombieAttractionListTest, ANewAttractorIsOfferedToTheUpdatingZombiesWithinItsRadius) {
    cZombieInfo* near = UpdatingZombie(COORD3(5.0f, 0.0f, 0.0f));
    cZombieInfo* far = UpdatingZombie(COORD3(8.0f, 0.0f, 0.0f));
    cZombieInfo* dead = UpdatingZombie(COORD3(1.0f, 0.0f, 0.0f));
    // At 1 m this is the nearest of the three, so only its health can keep the meat from being
    // offered to it.
    dead->SetHealth(0.0f);
    cDynamicProp& meat = Prop("HunkOfMeat", COORD3(0.0f, 3.0f, 0.0f));
    mList.OnPropCreated(reinterpret_cast<tAIWord>(&meat), 0);
    ASSERT_EQ(near->GetUpdateInfo()->mNumTargets, 1) << "within 7.5 m (height aside)";
    EXPECT_EQ(near->GetUpdateInfo()->mTargets[0].mObject, &meat);
    EXPECT_EQ(far->GetUpdateInfo()->mNumTargets, 0);
    EXPECT_EQ(dead->GetUpdateInfo()->mNumTargets, 0);
    // A unique object draws zombies to where it stands; its going clears it from the list and the
    // zombie drops it with ForgetObject as for any other kind.
    const int32_t volume = 0;
    // The radius is squared here too: 4 means 2 m. The zombie at x = 8 is 1 m away and gets the
    // offer; the one at x = 5 is 4 m away and does not.
    EXPECT_TRUE(mList.AddUnique(&volume, COORD3(9.0f, 0.0f, 0.0f), 4.0f, 100, 1));
    EXPECT_FALSE(mList.AddUnique(&volume, COORD3(9.0f, 0.0f, 0.0f), 4.0f, 100, 1)) << "once";
    ASSERT_EQ(far->GetUpdateInfo()->mNumTargets, 1);
    EXPECT_EQ(far->GetUpdateInfo()->mTargets[0].mKind, tZombieTarget::KIND_LOCATION);
    // This takes the object off the list only. The zombie keeps its own target entry until
    // ForgetObject is called on it below.
    mList.OnNotify183(const_cast<int32_t*>(&volume));
    EXPECT_FALSE(mList.IsAttractor(0, &volume)) << "removed whatever its kind";
    far->ForgetObject(&volume);
    EXPECT_EQ(far->GetUpdateInfo()->mNumTargets, 0);
    // The meat taken by an actor is forgotten by the zombies drawn to it.
    mList.OnPlayerTookObject(&mPlayer, &meat);
    EXPECT_FALSE(mList.IsAttractor(1, &meat));
    EXPECT_EQ(near->GetUpdateInfo()->mNumTargets, 0);
}

// A zombie that starts updating after the attractors were listed is offered those in reach: the
// local player from 100 m, meat only while fewer zombies than its maximum pursue it.
TEST_F(ZombieAttractionListTest, AZombieIsOfferedTheListedAttractorsInItsReach) {
    mList.Init();
    const cDynamicProp& meat = Prop("HunkOfMeat", COORD3(0.0f, 0.0f, 2.0f));
    // Added while no zombie of this test updates yet, so the targets checked below can only come
    // from OfferTargets.
    ASSERT_TRUE(mList.AddActor(&meat, cZombieAttractionList::MEAT_RADIUS_SQ, cZombieAttractionList::MEAT_MAXIMUM, 1));
    cZombieInfo* near = UpdatingZombie(COORD3(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mList.OfferTargets(near));
    // The meat is about 5.4 m away, inside its 7.5 m. The targets come in the order of the list,
    // with the player first.
    ASSERT_EQ(near->GetUpdateInfo()->mNumTargets, 2);
    EXPECT_EQ(near->GetUpdateInfo()->mTargets[0].mObject, &mPlayer);
    EXPECT_EQ(near->GetUpdateInfo()->mTargets[1].mObject, &meat);
    // The result tells whether the zombie was given anything new, so a second offer of the same
    // attractors returns false.
    EXPECT_FALSE(mList.OfferTargets(near)) << "each listed once";
    cZombieInfo* far = UpdatingZombie(COORD3(60.0f, 0.0f, 60.0f));
    // (60, 60) is about 85 m from the origin, within the player's 100 m but far outside the meat's
    // reach. (80, 80) below is about 113 m and beyond both.
    EXPECT_TRUE(mList.OfferTargets(far));
    EXPECT_EQ(far->GetUpdateInfo()->mNumTargets, 1) << "the player alone within 100 m";
    cZombieInfo* beyond = UpdatingZombie(COORD3(80.0f, 0.0f, 80.0f));
    EXPECT_FALSE(mList.OfferTargets(beyond));
    cZombieInfo* mercenary = UpdatingZombie(COORD3(1.0f, 0.0f, 0.0f));
    // This body type is offered nothing, although it stands close to the player and to the meat.
    mercenary->mBodyType = 23;
    EXPECT_FALSE(mList.OfferTargets(mercenary));
    // Three zombies pursuing the meat fill its maximum: a fourth is offered the player only.
    for (int32_t n = 0; n < cZombieAttractionList::MEAT_MAXIMUM; ++n)
        ASSERT_TRUE(UpdatingZombie(COORD3(1.0f, 0.0f, static_cast<float>(n)))->SelectPropTarget(&meat));
    cZombieInfo* fourth = UpdatingZombie(COORD3(-1.0f, 0.0f, 0.0f));
    // The zombie is about 2.2 m from the meat, so distance is not the reason it goes without it.
    EXPECT_TRUE(mList.OfferTargets(fourth));
    ASSERT_EQ(fourth->GetUpdateInfo()->mNumTargets, 1);
    EXPECT_EQ(fourth->GetUpdateInfo()->mTargets[0].mObject, &mPlayer);
}

TEST_F(ZombieAttractionListTest, GhostModeTakesTheLocalPlayerOffAndBringsItBack) {
    // The configuration is global to the process, so the value found here is put back at the end
    // for the tests that follow.
    const auto saved = gConfig.vardo_ghost_mode;
    mList.Init();
    ASSERT_TRUE(mList.IsAttractor(2, &mPlayer));
    gConfig.vardo_ghost_mode = 1;
    // Setting the switch changes nothing by itself; the list notices the new value in Update.
    mList.Update(0.0f);
    EXPECT_FALSE(mList.IsAttractor(2, &mPlayer));
    EXPECT_TRUE(mList.IsGhostMode());
    gConfig.vardo_ghost_mode = 0;
    mList.Update(0.0f);
    const cZombieAttractionList::tEntry* entry = mList.Find(&mPlayer);
    ASSERT_NE(entry, nullptr);
    // The player returns with the values that Init gives: 100 m, squared, and a maximum of 100.
    EXPECT_FLOAT_EQ(entry->mRadiusSq, 10000.0f);
    EXPECT_EQ(entry->mMaximum, 100);
    gConfig.vardo_ghost_mode = saved;
}

// The ignore-humans switch waits for an NPC: turned on with none about it changes nothing, and the NPC
// that then comes is taken off; turned off, the NPC is back with the player's values.
TEST_F(ZombieAttractionListTest, IgnoringHumansWaitsForAnNPCAndThenTakesItOffAndBack) {
    const auto saved = gConfig.zombies_ignore_all_humans;
    gConfig.zombies_ignore_all_humans = 0;
    mList.Init();
    // Listed directly, while the NPC slots are still empty. The survivor is therefore an attractor
    // that the list cannot yet find as an NPC.
    ASSERT_TRUE(mList.Add(&mSurvivor, 10000.0f, 100, 0));
    gConfig.zombies_ignore_all_humans = 1;
    mList.Update(0.0f);
    EXPECT_TRUE(mList.IsAttractor(2, &mSurvivor)) << "not an NPC of the slots yet";
    mList.mNPC = &mSurvivor;
    // The switch has not changed since the last update. It still has to act now, so an update that
    // found no NPC must not count it as dealt with.
    mList.Update(0.0f);
    EXPECT_FALSE(mList.IsAttractor(2, &mSurvivor));
    EXPECT_TRUE(mList.IsAttractor(2, &mPlayer)) << "the player stays";
    gConfig.zombies_ignore_all_humans = 0;
    mList.Update(0.0f);
    const cZombieAttractionList::tEntry* entry = mList.Find(&mSurvivor);
    ASSERT_NE(entry, nullptr);
    // These are the player's 100 m and maximum of 100, not the 20 m and 15 that a survivor gets
    // when it is registered.
    EXPECT_FLOAT_EQ(entry->mRadiusSq, 10000.0f);
    EXPECT_EQ(entry->mMaximum, 100);
    mList.mNPC = nullptr;
    gConfig.zombies_ignore_all_humans = saved;
}

// The scene's own list: a zombie that starts updating takes the attractors listed before it woke (and
// may attack); once it has forgotten them all, its next target-sort turn takes them again.
TEST_F(ZombieAttractionListTest, AWakingZombieAndOneThatForgotItsTargetsTakeTheListedAttractors) {
    struct cSortTurnWorld : cZombieProbeWorld {
        // Answers yes for pool 6 and for any zombie, so that the next UpdateProbes is this
        // zombie's target-sort turn and no other pool gets a turn.
        bool IsPick(int32_t pool, const cZombieInfo&) override { return pool == 6; }
    } probes;
    cZombieAttractionList* list = GetZombieAttractionList(&mWorld.Scene());
    ASSERT_NE(list, nullptr);
    // Has to come before the zombie is set to update, because that is the moment at which it is
    // offered what the list already holds.
    ASSERT_TRUE(list->Add(&mPlayer, cZombieAttractionList::PLAYER_RADIUS_SQ, cZombieAttractionList::PLAYER_MAXIMUM, 0));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    request.mPosition = COORD3(5.0f, 0.0f, 0.0f);
    cZombieInfo* zombie = Zombies().CreateZombie(request);
    ASSERT_NE(zombie, nullptr);
    zombie->SetUpdating(true, &mWorld.Scene());
    Zombies().AddUpdatingZombie(zombie);
    tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
    const auto listsPlayer = [&] {
        for (int32_t i = 0; i < info.mNumTargets; ++i)
            if (info.mTargets[i].mObject == &mPlayer) return true;
        return false;
    };
    // The number is remembered and not assumed to be 1, as the scene's own list may hold more than
    // the player. Later the zombie has to get back just as many.
    const int32_t listed = info.mNumTargets;
    EXPECT_TRUE(listsPlayer());
    EXPECT_EQ(info.mAttackEnabled, 1) << "a zombie's update info allows attacks";
    while (info.mNumTargets > 0) cZombieInfo::RemoveTargetEntry(info, 0, 0.0f);
    // Installed for this one call only: probes is a local of the test and must not stay behind as
    // the global probe world.
    SetZombieProbeWorld(&probes);
    zombie->UpdateProbes(0.0f);
    SetZombieProbeWorld(nullptr);
    EXPECT_EQ(info.mNumTargets, listed);
    EXPECT_TRUE(listsPlayer());
    // The list belongs to the scene, and the fixture destroys mPlayer before the world, so the
    // entry must not outlive the test.
    list->RemoveObject(&mPlayer);
}

}  // namespace
