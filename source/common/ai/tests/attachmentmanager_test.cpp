// The attachment manager: the entries of the actor's status, the links kept in step with them, the
// hold slots, removals and the readiness check.
#include "source/common/ai/attachmentmanager/attachmentmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The scene's actors are ours: the test hands the manager its players and NPCs.
class cTestAttachmentManager : public cAttachmentManager {
public:
    using cAttachmentManager::cAttachmentManager;
    // Answers from the test's own table instead of the scene. An index outside the table gives
    // null, and so does a slot no test filled, so a walk over the actor slots meets both real
    // actors and nulls.
    cGameActor* GetActor(int32_t index) const override {
        return index >= 0 && index < NUM_ACTORS ? mActors[index] : nullptr;
    }
    // Players sit at their own index and NPCs four places further on, so NPC 3 is found at index
    // 7. The pointers are borrowed from the fixture.
    cGameActor* mActors[NUM_ACTORS] = {};
};

class AttachmentManager : public ::testing::Test {
protected:
    // An actor's role and index have to agree with the slot it is put in: player 1 goes to slot 1
    // and NPC 3 to slot 4 + 3. An actor left out of the table has no entries, which a later test
    // uses on purpose.
    void SetUp() override {
        mPlayer.mRole = ROLE_PLAYER;
        mPlayer.mIndex = 1;
        mNPC.mRole = ROLE_NPC;
        mNPC.mIndex = 3;
        mManager.mActors[1] = &mPlayer;
        mManager.mActors[4 + 3] = &mNPC;
    }
    // Members are destroyed in reverse order, so the objects in mObjects go before the environment
    // whose props point at them. Unhooking the extensions here keeps a prop from holding a pointer
    // to a freed object while the environment is torn down.
    void TearDown() override {
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mEnvironment.GetPropInSlot(slot))) prop->SetExtension(nullptr);
    }
    // The environment owns the prop, while its game object is owned by mObjects and only pointed
    // at by the prop. The created flag is set by hand because the readiness check holds the start
    // back for a prop without it. The slots argument is how many child props the object can take.
    cDynamicProp* Make(const char* name, int32_t type = GAMEOBJECT_NONE, int32_t slots = 0) {
        cDynamicProp* prop = testsupport::MakeNamedProp(mEnvironment, name, {0, 0, 0});
        mObjects.push_back(std::make_unique<testsupport::cTestGameObject>(prop, type, slots));
        prop->SetExtension(mObjects.back().get());
        prop->mTransform->mFlag2 |= cAttachmentManager::FLAG2_CREATED;
        return prop;
    }
    tActorAttachments& Entries(cGameActor& actor) { return actor.GetStatusInfo().mAttachments; }
    // Counts by walking the whole entry list, so a used entry is found wherever it lies and the
    // result does not rest on a counter kept by the manager.
    int32_t Used(cGameActor& actor) {
        int32_t used = 0;
        for (const tActorAttachments::tEntry& entry : Entries(actor).mEntries) used += entry.IsUsed() ? 1 : 0;
        return used;
    }

    // The order of these members matters: the world comes first because the environment, the
    // manager and the actors are built from its scene, and for the same reason it is destroyed
    // last.
    gametest::cGameWorld mWorld;
    cEnvironmentManager mEnvironment{&mWorld.Scene()};
    cTestAttachmentManager mManager{&mWorld.Scene()};
    cGameActor mPlayer{&mWorld.Scene()};
    cGameActor mNPC{&mWorld.Scene()};
    std::vector<std::unique_ptr<testsupport::cTestGameObject>> mObjects;
};

// Runs the same round for five kinds: attach twice, check the entry, the parent and the status
// link, detach twice, and check that all of them are gone. Each round has to leave the actor
// empty, because the next one expects its object in entry 0.
TEST_F(AttachmentManager, EachKindKeepsItsEntryAndStatusLinkInStep) {
    struct tCase {
        int32_t kind;
        // Pointers to members let one loop drive each pair of calls. For the plain prop the
        // detaching call is OnPendingPickup.
        void (cAttachmentManager::*attach)(cGameActor*, cDynamicProp*);
        void (cAttachmentManager::*detach)(cGameActor*, cDynamicProp*);
        tPropHandle cActorStatusInfo::*link;  // null: the hold slots
    };
    const tCase cases[] = {
        {tActorAttachments::KIND_PROP, &cAttachmentManager::OnActorTakesObject, &cAttachmentManager::OnPendingPickup,
         nullptr},
        {tActorAttachments::KIND_VEHICLE, &cAttachmentManager::OnActorAttachVehicle,
         &cAttachmentManager::OnActorDetachVehicle, &cActorStatusInfo::mAttachedVehicle},
        {tActorAttachments::KIND_PUSHABLE, &cAttachmentManager::OnActorAttachPushable,
         &cAttachmentManager::OnActorDetachPushable, &cActorStatusInfo::mAttachedPushable},
        {tActorAttachments::KIND_ROLLABLE, &cAttachmentManager::OnActorAttachKind5,
         &cAttachmentManager::OnActorDetachKind5, &cActorStatusInfo::mAttachedRollable},
        {tActorAttachments::KIND_CANNON, &cAttachmentManager::OnActorAttachKind6,
         &cAttachmentManager::OnActorDetachKind6, &cActorStatusInfo::mAttachedCannon},
    };
    cActorStatusInfo& status = mPlayer.GetStatusInfo();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.kind);
        cDynamicProp* object = Make("Thing");
        // Any value but 1 would do here: it makes the vehicle's attach show that it puts the
        // factor back to 1.
        status.mDrive.mFactor = 0.25f;
        (mManager.*c.attach)(&mPlayer, object);
        (mManager.*c.attach)(&mPlayer, object);  // the same object again: nothing
        // An assertion that stops the test, since the checks below read entry 0 and would mean
        // nothing without exactly one used entry.
        ASSERT_EQ(Used(mPlayer), 1);
        EXPECT_EQ(Entries(mPlayer).mEntries[0].mKind, c.kind);
        EXPECT_EQ(Entries(mPlayer).mEntries[0].mProp.Get(), object);
        EXPECT_EQ(object->GetExtension()->GetParentActor(), &mPlayer);
        if (c.link != nullptr) {
            EXPECT_EQ((status.*c.link).Get(), object);
        }
        // Props and pushables count as held in the hand; a vehicle, a rollable and a cannon are
        // attached without being the held object. The comparison runs both ways, so a kind wrongly
        // put in the hand fails as well.
        const bool inHand = status.GetHeldObject() == object;
        EXPECT_EQ(inHand, c.kind == tActorAttachments::KIND_PROP || c.kind == tActorAttachments::KIND_PUSHABLE);
        if (c.kind == tActorAttachments::KIND_VEHICLE) {
            EXPECT_EQ(status.mDrive.mFactor, 1.0f);
            EXPECT_EQ(status.mDrive.mFlags[0], 1);
            EXPECT_EQ(status.mDrive.mStart, COORD3(0.0f, 0.0f, 0.0f));
        }
        EXPECT_NE(object->mTransform->mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);
        (mManager.*c.detach)(&mPlayer, object);
        EXPECT_EQ(Used(mPlayer), 0);
        EXPECT_EQ(object->GetExtension()->GetParentActor(), nullptr);
        EXPECT_EQ(object->mTransform->mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);
        // The collision bit goes for every kind on detaching, whether or not the attach had set
        // it.
        EXPECT_EQ(object->GetDynamicTransform()->mFlag3 & tPropFlags::FLAG3_HELD_COLLISION, 0u);
        if (c.link != nullptr) {
            EXPECT_EQ((status.*c.link).Get(), nullptr);
        }
        EXPECT_EQ(status.GetHeldObject(), nullptr);
        (mManager.*c.detach)(&mPlayer, object);  // no entry: nothing
    }
}

// Shows the two limits side by side: kinds that allow one object at a time, and props that share
// the list until its entries run out. A refused object must be left without a parent, or it would
// be marked as attached with no entry to detach it by.
TEST_F(AttachmentManager, FullListsAndSingleKindsRefuse) {
    // Actors, vehicles, pushables and kinds 5 and 6 one at a time: the second waits for the first to go.
    for (auto [attach, detach] :
         {std::pair{&cAttachmentManager::OnActorAttachVehicle, &cAttachmentManager::OnActorDetachVehicle},
          std::pair{&cAttachmentManager::OnActorAttachPushable, &cAttachmentManager::OnActorDetachPushable},
          std::pair{&cAttachmentManager::OnActorAttachKind5, &cAttachmentManager::OnActorDetachKind5},
          std::pair{&cAttachmentManager::OnActorAttachKind6, &cAttachmentManager::OnActorDetachKind6}}) {
        cDynamicProp* first = Make("First");
        cDynamicProp* second = Make("Second");
        (mManager.*attach)(&mPlayer, first);
        (mManager.*attach)(&mPlayer, second);
        // A refusal has to show on both sides: no second entry for the actor, and no parent on the
        // second object.
        EXPECT_EQ(Used(mPlayer), 1);
        EXPECT_EQ(second->GetExtension()->GetParentActor(), nullptr);
        (mManager.*detach)(&mPlayer, first);
        (mManager.*attach)(&mPlayer, second);
        // Detaching the first frees the kind at once, so the object refused a moment ago is now
        // accepted and takes entry 0 again.
        EXPECT_EQ(Entries(mPlayer).mEntries[0].mProp.Get(), second);
        (mManager.*detach)(&mPlayer, second);
    }
    // Neither of these two is in the manager's table. Being carried does not need a slot; it is
    // the carrier, whose entry list is used, that must have one.
    cGameActor other(&mWorld.Scene());
    cGameActor third(&mWorld.Scene());
    mManager.OnActorCarryStart(&mPlayer, &other);
    mManager.OnActorCarryStart(&mPlayer, &third);
    EXPECT_EQ(Used(mPlayer), 1);
    // Carrying is linked from both ends: the carrier names the carried actor, and the carried
    // actor names its carrier and has a flag set. Ending the carry has to undo both, or one would
    // go on pointing at the other.
    EXPECT_EQ(mPlayer.GetStatusInfo().mCarriedActor.Get(), &other);
    EXPECT_EQ(other.GetStatusInfo().mCarrier.Get(), &mPlayer);
    EXPECT_TRUE(other.GetStatusInfo().mCarried);
    EXPECT_FALSE(third.GetStatusInfo().mCarried);
    mManager.OnActorCarryEnd(&mPlayer, &other);
    EXPECT_EQ(Used(mPlayer), 0);
    EXPECT_FALSE(other.GetStatusInfo().mCarried);
    EXPECT_EQ(mPlayer.GetStatusInfo().mCarriedActor.Get(), nullptr);

    // Props are many at a time, up to 25: the 26th gets no entry and no parent, but is in the hand.
    std::vector<cDynamicProp*> props;
    // Nothing is detached between the takes, so earlier props keep their entries although a later
    // one comes to hand.
    for (int32_t i = 0; i < tActorAttachments::NUM_ENTRIES; ++i) {
        props.push_back(Make("Prop"));
        mManager.OnActorTakesObject(&mPlayer, props.back());
    }
    EXPECT_EQ(Used(mPlayer), tActorAttachments::NUM_ENTRIES);
    // Empties the hand without touching the entries, so that finding the extra prop there
    // afterwards can only come from its own take.
    mPlayer.GetStatusInfo().ClearHandSlots();
    cDynamicProp* extra = Make("Extra");
    mManager.OnActorTakesObject(&mPlayer, extra);
    EXPECT_EQ(mPlayer.GetStatusInfo().GetHeldObject(), extra);
    EXPECT_EQ(extra->GetExtension()->GetParentActor(), nullptr);
    EXPECT_EQ(extra->mTransform->mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);
    EXPECT_FALSE(mManager.FindAttachment(&mPlayer, extra));
    // Index 24 is the 25th and last prop, so this also shows that the search reaches the end of
    // the list.
    EXPECT_TRUE(mManager.FindAttachment(&mPlayer, props[24]));

    // An actor outside the player and NPC slots has no entries.
    cGameActor stranger(&mWorld.Scene());
    mManager.OnActorTakesObject(&stranger, extra);
    EXPECT_EQ(Used(stranger), 0);
}

// Sets and clears the parent directly, without the manager, for each object type. The parent flag
// is set for every type, while the held collision bit depends on the type and, for a pushable, on
// whether the parent's status names it.
TEST_F(AttachmentManager, AParentActorMarksThePropAndOnlyHeldPropsKeepTheirCollision) {
    struct tCase {
        int32_t type;
        bool pushing;  // the parent's status holds a pushable
        bool collides;
    } const cases[] = {
        {GAMEOBJECT_NONE, false, true},
        {GAMEOBJECT_GUN, false, true},
        {GAMEOBJECT_VEHICLE, false, false},
        {GAMEOBJECT_BIKE, false, false},
        {GAMEOBJECT_WHEELCHAIR_BIKE, false, false},
        {GAMEOBJECT_ZOMBIE_TANK, false, false},
        {GAMEOBJECT_CANNON, false, false},
        {GAMEOBJECT_ROLLABLE, false, false},
        {GAMEOBJECT_PUSHABLE, false, true},
        {GAMEOBJECT_PUSHABLE, true, false},
    };
    cActorStatusInfo& status = mPlayer.GetStatusInfo();
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.pushing ? " pushed" : ""));
        cDynamicProp* prop = Make("Thing", c.type);
        // For the pushed row the parent's link has to be in place before SetParent, which chooses
        // the collision bit there and then. The two pushable rows differ in this link alone:
        // without it the bit stays, with it the bit is taken off.
        status.mAttachedPushable = c.pushing ? tPropHandle::Of(prop) : tPropHandle();
        tDynamicPropTransform& transform = *prop->GetDynamicTransform();
        transform.mFlag3 |= tPropFlags::FLAG3_HELD_COLLISION;  // a stale bit goes where it must
        prop->GetExtension()->SetParent(&mPlayer);
        EXPECT_EQ(prop->GetExtension()->GetParentActor(), &mPlayer);
        EXPECT_NE(transform.mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);
        EXPECT_EQ((transform.mFlag3 & tPropFlags::FLAG3_HELD_COLLISION) != 0, c.collides);
        EXPECT_EQ(transform.mVisibility, cDynamicProp::FULL_VISIBILITY);
        prop->GetExtension()->ClearParent();
        EXPECT_EQ(prop->GetExtension()->GetParentActor(), nullptr);
        EXPECT_EQ(transform.mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);
        EXPECT_EQ(transform.mFlag3 & tPropFlags::FLAG3_HELD_COLLISION, 0u);
        prop->GetExtension()->SetParent(&mPlayer);
        prop->GetExtension()->SetParent(nullptr);  // null clears as ClearParent does
        EXPECT_EQ(transform.mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);
        EXPECT_EQ(transform.mFlag3 & tPropFlags::FLAG3_HELD_COLLISION, 0u);
    }
    // The last row ran with the link set, so it is cleared here to leave the actor's status
    // without a pushable.
    status.mAttachedPushable.Clear();
}

// A prop has one holder at a time: the second actor's take also removes the first actor's entry
// and empties its hand, without a separate detach by the caller.
TEST_F(AttachmentManager, TakingAPropOutOfAnotherActorsHandsMovesIt) {
    cDynamicProp* bat = Make("Bat");
    mManager.OnActorTakesObject(&mNPC, bat);
    ASSERT_TRUE(mManager.FindAttachment(&mNPC, bat));
    ASSERT_EQ(mNPC.GetStatusInfo().GetHeldObject(), bat);

    mManager.OnActorTakesObject(&mPlayer, bat);
    EXPECT_FALSE(mManager.FindAttachment(&mNPC, bat));
    EXPECT_EQ(Used(mNPC), 0);
    EXPECT_EQ(mNPC.GetStatusInfo().GetHeldObject(), nullptr);
    EXPECT_TRUE(mManager.FindAttachment(&mPlayer, bat));
    EXPECT_EQ(mPlayer.GetStatusInfo().GetHeldObject(), bat);
    EXPECT_EQ(bat->GetExtension()->GetParentActor(), &mPlayer);
    EXPECT_NE(bat->mTransform->mFlag2 & tPropFlags::FLAG2_PARENT_IS_ACTOR, 0u);

    // Taken again by the actor that holds it: one entry still.
    mManager.OnActorTakesObject(&mPlayer, bat);
    EXPECT_EQ(Used(mPlayer), 1);
}

// A child prop sits in one of its parent's slots and links back to the parent. An actor's take
// must free that slot first, so that the bottle does not count both as on the shelf and as in the
// player's hands.
TEST_F(AttachmentManager, PropToPropLinksComeOffBeforeAnActorTakesTheChild) {
    cDynamicProp* shelf = Make("Shelf", GAMEOBJECT_NONE, 2);
    cDynamicProp* bottle = Make("Bottle");
    cDynamicProp* can = Make("Can");
    cDynamicProp* box = Make("Box");
    mManager.OnPropAttachProp(shelf, bottle);
    mManager.OnPropAttachProp(shelf, bottle);  // attached already
    mManager.OnPropAttachProp(shelf, can);
    // Two after three calls, because attaching the bottle again did not use up another slot. The
    // shelf was made with two, so it is now full.
    EXPECT_EQ(cAttachmentManager::CountAttachedProps(shelf), 2);
    mManager.OnPropAttachProp(shelf, box);  // full: refused, the box stays free
    EXPECT_EQ(box->GetExtension()->mParentLink.mParent.GetProp(), nullptr);
    EXPECT_EQ(bottle->GetExtension()->mParentLink.mParent.GetProp(), shelf);
    EXPECT_TRUE(mManager.FindChildProp(shelf, bottle));

    mManager.OnActorTakesObject(&mPlayer, bottle);
    EXPECT_FALSE(mManager.FindChildProp(shelf, bottle));
    EXPECT_EQ(cAttachmentManager::CountAttachedProps(shelf), 1);
    EXPECT_EQ(bottle->GetExtension()->GetParentActor(), &mPlayer);
    EXPECT_TRUE(mManager.FindAttachment(&mPlayer, bottle));
    mManager.OnPropDetachProp(shelf, can);
    EXPECT_EQ(cAttachmentManager::CountAttachedProps(shelf), 0);
    EXPECT_EQ(can->GetExtension()->mParentLink.mParent.GetProp(), nullptr);
}

// The right hand answers before the left although the left was filled first, so the order comes
// from the slots and not from the time of filling.
TEST_F(AttachmentManager, HoldSlotsAnswerInTheirOrderAndWornItemsStay) {
    cActorStatusInfo& status = mPlayer.GetStatusInfo();
    cDynamicProp* left = Make("Left");
    cDynamicProp* right = Make("Right");
    cDynamicProp* head = Make("Head");
    cDynamicProp* pelvis = Make("Pelvis");
    status.mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND] = tPropHandle::Of(left);
    status.mHoldSlots[cActorStatusInfo::HOLD_HEAD] = tPropHandle::Of(head);
    status.mHoldSlots[cActorStatusInfo::HOLD_PELVIS] = tPropHandle::Of(pelvis);
    EXPECT_EQ(status.GetHeldProp(), left);
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(right);
    EXPECT_EQ(status.GetHeldProp(), right);

    gametest::cNamed<cPhysicsItem> hat("Hat");
    hat.mBodyPartClothingIsAttachedTo = 1;
    head->mItemDef = &hat;
    // The release returns the prop whether or not it let go of it, so a caller cannot tell a worn
    // item from the result; the slot has to be looked at.
    EXPECT_EQ(ReleaseHeldObject(&mPlayer, head), head);
    EXPECT_EQ(status.mHoldSlots[cActorStatusInfo::HOLD_HEAD].Get(), head) << "worn";
    EXPECT_EQ(ReleaseHeldObject(&mPlayer, right), right);
    // With the right hand empty again, the answer falls back to the left hand, whose slot was not
    // touched.
    EXPECT_EQ(status.GetHeldProp(), left);
    EXPECT_EQ(status.mItemActionTime, -1.0f);

    status.ClearHandSlots();
    EXPECT_EQ(status.GetHeldProp(), nullptr);
    EXPECT_EQ(status.mHoldSlots[cActorStatusInfo::HOLD_PELVIS].Get(), pelvis) << "the fourth slot stays";
    // The item definition is a local of this test while the prop lives on in the environment, so
    // the pointer is taken off before the definition goes.
    head->mItemDef = nullptr;
}

// Covers the readiness check first, since it needs attached props, and the removals after it. Each
// hold-up is put back before the next is tried, so that each refusal has one cause.
TEST_F(AttachmentManager, RemovedPropsLeaveEveryActorAndStowedPropsNeverHoldUpTheStart) {
    cDynamicProp* bat = Make("Bat");
    cDynamicProp* cart = Make("Cart");
    cDynamicProp* ball = Make("Ball");
    mManager.OnActorTakesObject(&mPlayer, bat);
    // The bat moves from the player to the NPC, which then has two entries with the cart, while
    // the player has only the ball.
    mManager.OnActorTakesObject(&mNPC, bat);
    mManager.OnActorAttachPushable(&mNPC, cart);
    mManager.OnActorAttachKind5(&mPlayer, ball);
    EXPECT_EQ(mManager.GetKind5Object(&mPlayer), ball);
    EXPECT_TRUE(mManager.IsEverythingAttached());

    // A prop not fully created holds the start back until it is, or until it is stowed.
    bat->mTransform->mFlag2 &= ~0x4u;
    EXPECT_FALSE(mManager.IsEverythingAttached());
    bat->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    EXPECT_TRUE(mManager.IsEverythingAttached());
    bat->mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
    // The boss weapon is checked through the status link alone, as no entry is made for it. It is
    // set up before the bat's flag is restored, so that by the next check it is the one thing not
    // yet created.
    mNPC.GetStatusInfo().mBossWeapon = tPropHandle::Of(Make("Boss"));
    mNPC.GetStatusInfo().mBossWeapon.Get()->mTransform->mFlag2 = 0;
    bat->mTransform->mFlag2 |= 0x4u;
    EXPECT_FALSE(mManager.IsEverythingAttached()) << "the boss weapon";
    mNPC.GetStatusInfo().mBossWeapon.Clear();
    mPlayer.GetStatusInfo().mVehicleSpawnState = cActorStatusInfo::VEHICLE_SPAWN_WAITING;
    EXPECT_FALSE(mManager.IsEverythingAttached());
    mPlayer.GetStatusInfo().mVehicleSpawnState = cActorStatusInfo::VEHICLE_SPAWN_READY;

    // The call names no actor: the manager has to find the holders itself, here the NPC for the
    // bat and the cart and the player for the ball.
    for (cDynamicProp* prop : {bat, cart, ball}) mManager.OnObjectRemoved(prop);
    EXPECT_EQ(Used(mPlayer), 0);
    EXPECT_EQ(Used(mNPC), 0);
    EXPECT_EQ(mPlayer.GetStatusInfo().GetHeldObject(), nullptr);
    EXPECT_EQ(mNPC.GetStatusInfo().GetHeldObject(), nullptr);
    EXPECT_EQ(mNPC.GetStatusInfo().mAttachedPushable.Get(), nullptr);
}

TEST_F(AttachmentManager, DetachingTheHeldObjectStowsIt) {
    cDynamicProp* bat = Make("Bat");
    mManager.DetachHeldObject(&mPlayer);  // empty hands: nothing
    mManager.OnActorTakesObject(&mPlayer, bat);
    mManager.DetachHeldObject(&mPlayer);
    EXPECT_EQ(mPlayer.GetStatusInfo().GetHeldObject(), nullptr);
    EXPECT_EQ(bat->IsHidden(), 1);
    // The detach hid the prop but did not destroy it, so it can be brought out again.
    bat->SetStowed(false, &mWorld.Scene(), true);
    EXPECT_EQ(bat->IsHidden(), 0);
}

// A seat's place is the definition's offset brought into the world by the car's transform: seat 1
// at x = -1 on a car at x = 10 gives 9, and y stays 2.
TEST_F(AttachmentManager, SeatPositionsComeFromTheDefinitionForValidSeatsOnly) {
    gametest::cNamed<cVehicleItem> item("Car");
    item.mSeats[0] = COORD3(1.0f, 2.0f, 3.0f);
    item.mSeats[1] = COORD3(-1.0f, 2.0f, 3.0f);
    cDynamicProp* car = testsupport::MakeNamedProp(mEnvironment, "Car", {10.0f, 0.0f, 0.0f});
    cVehicle vehicle(car);
    car->SetExtension(&vehicle);
    car->mItemDef = &item;
    vehicle.SetNumSeats(2);
    COORD3 at;
    ASSERT_TRUE(vehicle.GetSeatWorldPosition(1, &at));
    EXPECT_NEAR(at.x, 9.0f, 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    // With two seats set, 2 is the first index past the end. The output starts at 5, 5, 5 to show
    // that a refusal writes zeros instead of leaving the old value there.
    for (int32_t seat : {-1, 2, 4, 1000}) {
        at = COORD3(5.0f, 5.0f, 5.0f);
        EXPECT_FALSE(vehicle.GetSeatWorldPosition(seat, &at)) << seat;
        EXPECT_EQ(at, COORD3(0.0f, 0.0f, 0.0f));
    }
    car->mItemDef = nullptr;
    // Seat 0 is valid by the count, but without a definition there is no offset to read, so this
    // fails too.
    EXPECT_FALSE(vehicle.GetSeatWorldPosition(0, &at));
    // The vehicle is a local and the car is not, so the car must let go of it before the test
    // returns.
    car->SetExtension(nullptr);
}

}  // namespace
