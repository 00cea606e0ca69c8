// The game's answers to what the props' damage, reactions and hit processing ask, in a started game
// scene with nothing faked: who holds a prop, who threw it, a lit explosive, the machine-hit effect
// and a struck part broken off through its event.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropdamage.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The observer is a plain function without access to the fixture, so the events it collects are
// kept at namespace scope and emptied in SetUp.
std::vector<cStaticPropDestroyedBroadcastEvent> gBroken;

void ObserveBroken(cScene*, const cBroadcastEvent& event) {
    // The type tag is compared first because static_cast checks nothing itself. The event is
    // stored as a copy, so a test can read it after the send has returned.
    if (event.mBroadcastType == cStaticPropDestroyedBroadcastEvent::TYPE)
        gBroken.push_back(static_cast<const cStaticPropDestroyedBroadcastEvent&>(event));
}

// The fixture owns the world and the crate item, and remembers each prop it makes so that TearDown
// can destroy them through the environment manager. Tests drive the reactions by filling a hit
// record by hand, passing it to the manager, and then reading the props, the particle count or the
// observed broadcasts.
class PropServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
        mCrate->mDurability = 10.0f;
        // The list is emptied before the observer is installed, so every test counts its events
        // from zero.
        gBroken.clear();
        mWorld->Broadcasts().SetSendObserver(ObserveBroken);
    }
    void TearDown() override {
        // The observer comes off first, while the world that owns the broadcast manager still
        // exists, and nothing sent during the teardown below is recorded.
        mWorld->Broadcasts().SetSendObserver(nullptr);
        // The props are destroyed before the world is released, since the environment manager is
        // reached through it.
        for (cDynamicProp* prop : mProps) Environment()->DestroyPropByPointer(prop);
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cAIManager& AI() { return *Scene().GetAIManager(); }
    cEnvironmentManager* Environment() { return AI().GetEnvironmentManager(); }
    cDynamicProp* Make(const cBaseItem* item, const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mPosition = at;
        // Hit records name the attacker by instance id, so each prop needs its own. The raw part
        // counts up from 1 within a test: the first prop gets raw number 1, the second 2.
        params.mInstanceId = MakePropInstanceId(1, mNextRaw++);
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        prop->mTransform->mPosition = at;
        // Every prop starts at 10 whatever its item says, which gives the damage checks a known
        // starting value.
        prop->mDurability = 10.0f;
        // Only props that were really created are remembered, so TearDown passes no null pointer
        // to the manager.
        mProps.push_back(prop);
        return prop;
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cPortableItem> mCrate;
    std::vector<cDynamicProp*> mProps;
    int32_t mNextRaw = 1;
};

TEST_F(PropServicesTest, HitProcessingLearnsAPropsHolderItsTrackedThrowerAndItsName) {
    cDynamicProp* prop = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->GetExtension(), nullptr);
    cHitServices& hits = AI().GetHitServices();
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);

    // The holder is read from the prop's parent link: it is null before the link is set and the
    // player afterwards. The throw below is recorded separately, after the link has been cleared.
    EXPECT_EQ(hits.GetPropHolder(prop), nullptr);
    prop->GetExtension()->mParentLink.mParent.SetActor(player);
    EXPECT_EQ(hits.GetPropHolder(prop), player);
    prop->GetExtension()->mParentLink.mParent.Clear();

    EXPECT_EQ(hits.GetPropLastThrower(prop), nullptr) << "a prop nobody threw";
    AI().OnPropThrown(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(prop));
    EXPECT_EQ(hits.GetPropLastThrower(prop), player);
    // A thrower the scene no longer holds is nobody's pointer to follow.
    cDynamicProp* other = Make(mCrate.get());
    // The stranger is still alive when the question is asked, so the null answer comes from the
    // scene not holding this actor and not from a dead pointer.
    auto stranger = std::make_unique<cGameActor>(&Scene());
    AI().OnPropThrown(reinterpret_cast<tAIWord>(stranger.get()), reinterpret_cast<tAIWord>(other));
    EXPECT_EQ(hits.GetPropLastThrower(other), nullptr);

    EXPECT_TRUE(hits.HasDefinition(prop));
    EXPECT_TRUE(hits.IsPropNamed(prop, "Crate"));
    EXPECT_FALSE(hits.IsPropNamed(prop, "QueenBeeJar"));
    // A null prop has no name, so the query answers false instead of failing.
    EXPECT_FALSE(hits.IsPropNamed(nullptr, "Crate"));
}

TEST_F(PropServicesTest, ALitExplosiveTakesNoDamageAndAHeldPropHasAPortableHolder) {
    auto grenade = testsupport::MakeItem<cExplosiveItem>("Grenade");
    grenade->mDurability = 10.0f;
    cDynamicProp* prop = Make(grenade.get());
    ASSERT_NE(prop, nullptr);
    // The extension may be missing or of another kind. Either case ends as a null pointer, which
    // the assertion reports before Ignite is called.
    cExplosive* explosive = prop->GetExtension() != nullptr ? prop->GetExtension()->AsExplosive() : nullptr;
    ASSERT_NE(explosive, nullptr);
    EXPECT_TRUE(prop->CanTakeDamage(0));
    // No frame runs between lighting and asking, so the five-second fuse is still burning when the
    // damage check is made.
    explosive->Ignite(5.0f);
    EXPECT_FALSE(prop->CanTakeDamage(0)) << "a lit explosive is not damaged again";

    cDynamicProp* crate = Make(mCrate.get());
    cPropDamageServices& damage = GetPropDamageServices();
    EXPECT_FALSE(damage.HasPortableHolder(*crate));
    crate->GetExtension()->mParentLink.mParent.SetActor(Scene().GetPlayer(0));
    EXPECT_TRUE(damage.HasPortableHolder(*crate));
    crate->GetExtension()->mParentLink.mParent.Clear();
}

TEST_F(PropServicesTest, AMachineHitPlaysItsEffectAndAStruckPartBreaksOffOnEveryMachine) {
    cEffectSpawner* effects = AI().GetEffectSpawner();
    ASSERT_NE(effects, nullptr);
    cParticleEffectManager& particles = effects->GetParticleManager();
    ASSERT_GE(particles.AddDefinition(cEffectSpawner::GetParticleName(MACHINE_HIT_EFFECT)), 0);
    // The count is taken before the hit, so the check below measures only the one effect the hit
    // adds.
    const int32_t live = particles.GetLiveCount();
    auto atm = testsupport::MakeItem<cPhysicsItem>("ATM");
    cDynamicProp* machine = Make(atm.get(), COORD3(0.0f, 0.0f, 4.0f));
    cDynamicProp* attacker = Make(mCrate.get());
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(attacker, nullptr);
    tPropHitRecord hit;
    hit.mHitType = 3;
    hit.mVictim = machine;
    hit.mAttackerId = attacker->GetInstanceId();
    // An id of -1 stands for no attacker, as the last step of this test shows, so the record must
    // carry a real one here.
    ASSERT_NE(hit.mAttackerId, -1);
    Environment()->ReactToPropHit(hit);
    EXPECT_EQ(particles.GetLiveCount(), live + 1) << "effect 219 plays at the attacker";

    // The record is reused: victim and attacker stay as they were, and only the hit type and the
    // part fields change.
    hit.mHitType = 53;
    hit.mPart = 2;
    hit.mPartDetail = 5;
    Environment()->ReactToStaticPartHit(hit);
    ASSERT_EQ(gBroken.size(), 1u);
    EXPECT_EQ(gBroken[0].mPropId, machine->GetInstanceId());
    // The part number 2 comes out as the collision mesh index and the part detail 5 as the render
    // mesh index. The two values differ so that a swap would be noticed.
    EXPECT_EQ(gBroken[0].mColMeshIndex, 2);
    EXPECT_EQ(gBroken[0].mRenderMeshIndex, 5);
    // The list is not emptied before this second call, so a size that stays at 1 means no further
    // event was sent.
    hit.mAttackerId = -1;
    Environment()->ReactToStaticPartHit(hit);
    EXPECT_EQ(gBroken.size(), 1u) << "a part struck by nothing stays";
}

// A knock from a prop the local player holds marks the struck prop for that player and moves it on
// this machine; a prop an NPC holds marks it for nobody.
TEST_F(PropServicesTest, AKnockFromAPropThePlayerHoldsMarksTheStruckPropForThatPlayer) {
    cDynamicProp* bat = Make(mCrate.get());
    cDynamicProp* barrel = Make(mCrate.get(), COORD3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(bat, nullptr);
    ASSERT_NE(barrel, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(Scene().GetLocalUserPlayer(), 0);
    cPropReactionServices& services = GetPropReactionServices();
    EXPECT_EQ(services.GetPlayerIndex(player), 0);
    EXPECT_EQ(services.GetPlayerActor(0), player);
    // An index with no player behind it gives null, so callers have to check before they use the
    // actor.
    EXPECT_EQ(services.GetPlayerActor(4), nullptr);
    EXPECT_EQ(services.GetLocalPlayer(), 0);
    EXPECT_TRUE(services.IsActorLocal(player));
    auto npc = std::make_unique<cGameActor>(&Scene());
    // The role is set by hand so that the actor counts as an NPC; its player index is then -1,
    // unlike the 0 of the local player.
    npc->mRole = ROLE_NPC;
    EXPECT_EQ(services.GetPlayerIndex(npc.get()), -1);

    // The hit record names only the bat. The player is found from the bat's id through this parent
    // link, so the link must be in place before the reaction runs.
    bat->GetExtension()->mParentLink.mParent.SetActor(player);
    tPropHitRecord hit;
    hit.mHitType = 53;
    hit.mVictim = barrel;
    hit.mAttackerId = bat->GetInstanceId();
    hit.mImpulse = COORD3(1.0f, 0.0f, 0.0f);
    Environment()->ReactToPropHit(hit);
    EXPECT_EQ(GetControlMark(*barrel->mControl, 0), 2u) << "marked for the holding player";
    // The knock costs the barrel one point: Make set it to 10, and 9 is left.
    EXPECT_FLOAT_EQ(barrel->mDurability, 9.0f);
    bat->GetExtension()->mParentLink.mParent.Clear();
}

// An ownership hit hands the victim to the player the attacker answers to, and the victim remembers
// that player as its last holder: the one a later blast puts its effect down to.
TEST_F(PropServicesTest, AnOwnershipHitMakesTheAttackersPlayerTheVictimsLastHolder) {
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cPropReactionServices& services = GetPropReactionServices();
    struct tCase {
        const char* mName;
        int32_t mControlOwner;  // the attacker's control word's player
        bool mHeld;             // the player holds the attacker
        bool mSelf;             // the attacker id is the victim's own
        bool mExpectPlayer;
    };
    // Holding or owning the attacker is enough on its own, and without either there is no last
    // holder. In the last row the bat is both held and owned by the player, yet the record names
    // the barrel itself as attacker, so the bat plays no part and the answer stays null.
    const tCase cases[] = {
        {"held by the player, owned by nobody", CONTROL_NOBODY_PLAYER, true, false, true},
        {"owned by the player, held by nobody", 0, false, false, true},
        {"owned by nobody, held by nobody", CONTROL_NOBODY_PLAYER, false, false, false},
        {"the victim's own id", 0, true, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each row gets a new pair of props, because a last holder set in one row would otherwise
        // still be there in the next.
        cDynamicProp* bat = Make(mCrate.get());
        cDynamicProp* barrel = Make(mCrate.get(), COORD3(1.0f, 0.0f, 0.0f));
        ASSERT_NE(bat, nullptr);
        ASSERT_NE(barrel, nullptr);
        // The next line writes through this pointer. It replaces only the owner bits and keeps the
        // rest of the control word.
        ASSERT_NE(bat->mControl, nullptr);
        *bat->mControl = (*bat->mControl & ~CONTROL_OWNER_BITS) | static_cast<uint32_t>(c.mControlOwner);
        if (c.mHeld) bat->GetExtension()->mParentLink.mParent.SetActor(player);
        EXPECT_EQ(services.GetLastHolder(*barrel), nullptr) << "a new prop has no last holder";
        tPropHitRecord hit;
        hit.mHitType = 10;
        hit.mVictim = barrel;
        hit.mAttackerId = c.mSelf ? barrel->GetInstanceId() : bat->GetInstanceId();
        Environment()->ReactToPropHit(hit);
        EXPECT_EQ(services.GetLastHolder(*barrel), c.mExpectPlayer ? player : nullptr);
        // The link is cleared in every row, including those that never set it, so no bat still
        // refers to the player at teardown.
        bat->GetExtension()->mParentLink.mParent.Clear();
    }
}

}  // namespace
