// The safe house's visit: the party's delivery at level start, the rescue sequence that has each
// delivered survivor hand over its gift and leave, and the first visit's story and boiler room entry.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"

namespace {

constexpr int32_t ACTOR_KIND_TUNDRA = 9;
constexpr int32_t CAMERA_MODE_RESCUE = 30;
constexpr int32_t CAMERA_MODE_FOLLOW = 1;
constexpr int32_t CAMERA_MODE_DEFAULT = 3;
constexpr int32_t CAMERA_VIEW_KIND_FOLLOW = 11;
constexpr int32_t ARRIVAL_ANIM_STATE = 751;
constexpr int32_t ARRIVAL_ANIM_KIND = 14;
constexpr int32_t GIFT_ANIM_STATE = 673;
constexpr int32_t SEATED_ACTIVITY = 23;
constexpr int32_t HUD_SCREEN_STORY = 20;
constexpr int32_t GIFT_KEY_ITEM_FIRST = 85001;
// No gift is handed out and no arrival sorted before mSequenceTimer has reached this many seconds.
constexpr float SEQUENCE_STEP = 5.0f;
constexpr float SYNC_DELAY = 1.0f;
constexpr float SEAT_SPHERE_RADIUS = 1.0f;
// FillSeats spawns at HIDDEN_HEIGHT, -100, so this limit has to stay above that height and below
// every real seat. An NPC at -100 still waits for its seat; one at or above -99 is left alone.
constexpr float HIDDEN_BELOW = -99.0f;
constexpr const char* FIRST_VISIT_CINEMATIC = "021_vodevida";
constexpr const char* FIRST_RESCUE_CINEMATIC = "022_survivors_in_the_safehouse";
constexpr const char* TUNDRA_SEAT = "tundrasit_location";

// The three passes that bring the best gift to the front.
bool GivesMoney(const cNPCItem& item) { return item.mGiftMoney > 0; }
bool GivesItem(const cNPCItem& item) { return item.mGift != 0 || item.mGiftComboCard != 0; }
bool GivesFirstKeyItem(const cNPCItem& item) { return item.mGift == GIFT_KEY_ITEM_FIRST; }

}  // namespace

// A full queue refuses the actor with false and keeps the ten it holds in their order.
bool cSafeHouseManager::tActorQueue::Push(cGameActor* actor) {
    if (mCount >= QUEUE_CAPACITY) return false;
    mActors[mCount++] = actor;
    return true;
}

cGameActor* cSafeHouseManager::tActorQueue::Pop() {
    if (mCount == 0) return nullptr;
    cGameActor* front = mActors[0];
    // With one actor queued this moves zero bytes, and the count then drops to 0.
    std::memmove(mActors, mActors + 1, sizeof(mActors[0]) * static_cast<size_t>(mCount - 1));
    --mCount;
    return front;
}

// ---- Level start ----

void cSafeHouseManager::OnWorldReady() {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr || !IsSafeHouseLevel()) return;
    DeliverParty();
    mPlayerAreas[0] = mPlayerAreas[1] = 0;
    for (auto& row : mRoomPlacements)
        for (int32_t& entry : row) entry = -1;
    // Without room logic the placements are still cleared to -1 above, but nobody is seated here.
    if (!mNoRoomLogic) {
        CollectMissionSurvivors();
        mStopIndex = 255;
        mArea0Reserve = 5;
        if (!world->IsCoopClientWaitingForPeers()) mFillCursor = 0;
        // The literal 5 matches mArea0Reserve: a capacity of 10 seats up to 5, and the co-op
        // capacity of 5 gives a count of 0 and seats nobody.
        if (!mNoFillingOfArea0) FillSeats(0, sRoomCapacity - 5);
    }
    if (world->GetStoryModule() == 0) world->DispatchAVEvent(92);
}

void cSafeHouseManager::DeliverParty() {
    cSafeHouseWorld* world = GetWorld();
    cGameActor* first = world->GetFirstDeliverable();
    if (first != nullptr) {
        // mFirstArrivalDone is shared with the branch for an empty party, so only one of the two
        // story openings is started: the rescue cinematic after the gifts, or the first visit
        // cinematic at once.
        if (!mFirstArrivalDone && mArrivalStoryEnabled) {
            mFirstArrivalDone = 1;
            mFirstRescueCinematicPending = 1;
        }
        if (!mQuickRescue) {
            world->SetRescueScene(true);
            world->SetCameraMode(CAMERA_MODE_RESCUE, world->GetActorKind(first) == ACTOR_KIND_TUNDRA);
        }
        world->RequestAnimState(first, ARRIVAL_ANIM_STATE, ARRIVAL_ANIM_KIND);
    } else if (!mFirstArrivalDone && mArrivalStoryEnabled && world->IsStoryIntact()) {
        // Nobody was delivered, so the visit opens with its cinematic, and OnCinematicEnd uses the
        // pending flag to move the player to the boiler room.
        mFirstArrivalDone = 1;
        mBoilerRoomEntryPending = 1;
        world->PlayCinematic(FIRST_VISIT_CINEMATIC, false);
    }
    // The party drops each delivered member; a party that does not would hold the loop, so it runs at
    // most once per queue place.
    for (int32_t step = 0; step < QUEUE_CAPACITY && (first = world->GetFirstDeliverable()) != nullptr; ++step) {
        if (!mQuickRescue) world->SetClockPaused(true);
        world->SetActivity(first, 17);
        world->DropFromParty(first);
        OnSurvivorDelivered(first, false);
        // Update clears this again once all characters are loaded.
        mWaitingForCharacters = 1;
    }
    world->DispatchAVEvent(127);
}

// ---- The rescue sequence ----

void cSafeHouseManager::Update(float seconds) {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr || !IsSafeHouseLevel()) return;
    // Runs first, so that a quick rescue empties the arrivals before the timed steps below can see
    // them.
    if (mQuickRescue) HandOutAtOnce();
    MoveHiddenNPCsToSeats();
    mSequenceTimer += seconds;
    // Gifts go before the sorting below. With two givers A and B, the first sorting queues both
    // without resetting the timer, the next Update lets A give, B follows 5 seconds later, and
    // after 5 more the second sorting sends both to mLeaving.
    if (mSequenceTimer >= SEQUENCE_STEP && mGifts.mCount > 0) {
        world->PostAVResetEvent();
        NextGiftGiver();
    }
    if (mArrival.mCount > 0 || mGifts.mCount > 0) world->SetClockPaused(true);
    if (mSequenceTimer >= SEQUENCE_STEP && mArrival.mCount > 0) {
        SortArrivals();
        // With no gift left to give, the timer restarts for the short delay before the sync point.
        // With gifts queued it keeps its value, so the first giver acts on the next Update.
        if (mGifts.mCount == 0) {
            if (!mFirstRescueCinematicPending) world->DispatchAVEvent(113);
            mSequenceTimer = 0.0f;
        }
    }
    // The leaving actors stay queued here; OnRescueSequenceDone empties the queue when the sync
    // point arrives.
    if (mSequenceTimer >= SYNC_DELAY && mArrival.mCount == 0 && mGifts.mCount == 0 && mLeaving.mCount > 0) {
        world->SetRescueScene(false);
        world->SendRescueDoneSyncPoint();
    }
    // While the first rescue cinematic is pending the timer is held at the delay, so the sync
    // point goes out on the next Update after the last sorting instead of a second later.
    if (mArrival.mCount == 0 && mGifts.mCount == 0 && mFirstRescueCinematicPending) mSequenceTimer = SYNC_DELAY;
    if (mWaitingForCharacters && world->AreAllCharactersLoaded()) mWaitingForCharacters = 0;
}

// FillSeats spawns survivors far below the level and stores their seat. This runs on each Update
// and moves one up when its assets are loaded and the seat is out of view; until then it is tried
// again.
void cSafeHouseManager::MoveHiddenNPCsToSeats() {
    cSafeHouseWorld* world = GetWorld();
    for (int32_t slot = 0; slot < ROOM_SEATS; ++slot) {
        cGameActor* npc = world->GetNPCSlot(slot);
        if (npc == nullptr || world->GetActorPosition(npc).y >= HIDDEN_BELOW) continue;
        cNPCItem* item = world->GetCharacterItem(npc);
        if (item == nullptr || !world->AreCharacterAssetsLoaded(item)) continue;
        COORD3 seat;
        float heading = 0.0f;
        if (!world->GetSeat(npc, &seat, &heading)) continue;
        // Nobody is seen appearing in a seat.
        if (!world->IsSphereInMainView(seat, SEAT_SPHERE_RADIUS)) world->PlaceActor(npc, seat, heading);
    }
}

// Each giver passes through here twice, and mGiftPending tells the visits apart. The first sets
// the flag and queues the gift; NextGiftGiver then returns the actor to the arrivals, and the
// second clears the flag and lets it leave. An actor without a gift quote leaves on its first
// visit.
void cSafeHouseManager::SortArrivals() {
    cSafeHouseWorld* world = GetWorld();
    while (cGameActor* actor = mArrival.Pop()) {
        cNPCItem* item = world->GetCharacterItem(actor);
        if (item == nullptr) continue;
        if (item->mGiftQuote != 0 && !item->mGiftPending) {
            item->mGiftPending = 1;
            mGifts.Push(actor);
        } else {
            item->mGiftPending = 0;
            mLeaving.Push(actor);
        }
    }
    // A later pass overrides an earlier one, so the first key item beats other items and cards,
    // and those beat money. From money, card, nothing, the money pass changes nothing, the item
    // pass turns the queue to card, nothing, money, and the key item pass goes full circle and
    // leaves it so.
    for (bool (*passes)(const cNPCItem&) : {GivesMoney, GivesItem, GivesFirstKeyItem}) {
        // The step count is fixed beforehand: if nobody passes the test, one full turn restores
        // the order.
        const int32_t steps = mGifts.mCount;
        for (int32_t step = 0; step < steps; ++step) {
            const cNPCItem* front = world->GetCharacterItem(mGifts.mActors[0]);
            if (front != nullptr && passes(*front)) break;  // it stays in front for the rest of the pass
            mGifts.Push(mGifts.Pop());
        }
    }
}

void cSafeHouseManager::NextGiftGiver() {
    cSafeHouseWorld* world = GetWorld();
    cGameActor* actor = mGifts.Pop();
    cNPCItem* item = actor != nullptr ? world->GetCharacterItem(actor) : nullptr;
    // Such an actor is dropped without touching the timer, so the next giver need not wait another
    // step.
    if (item == nullptr || !item->mGiftPending) return;
    world->RequestAnimState(actor, GIFT_ANIM_STATE, 0);
    if (cGameActor* player = world->GetLocalPlayer()) {
        world->PostGiftQuote(item, player);
        // A survivor with several gifts gets one notification, with the item ahead of money and
        // money ahead of the card. With none of them only the quote is posted.
        const int32_t kind = item->mGift != 0            ? 0
                             : item->mGiftMoney > 0      ? 2
                             : item->mGiftComboCard > 0  ? 1
                                                         : -1;
        if (kind >= 0) world->QueueGiftNotification(kind, item);
    }
    // Back to the arrivals with mGiftPending still set, which makes SortArrivals pass the actor on
    // to mLeaving.
    mArrival.Push(actor);
    mSequenceTimer = 0.0f;
}

void cSafeHouseManager::HandOutAtOnce() {
    cSafeHouseWorld* world = GetWorld();
    // Cleared at once, so the shortcut serves a single Update and later deliveries take the normal
    // sequence.
    mQuickRescue = 0;
    cGameActor* player = world->GetLocalPlayer();
    while (cGameActor* actor = mArrival.Pop()) {
        cNPCItem* item = world->GetCharacterItem(actor);
        if (item == nullptr) continue;
        // The gift is paid before the NPC is destroyed; an arrival without a gift quote is just
        // removed.
        if (item->mGiftQuote != 0 && player != nullptr) world->HandOverGift(item, player);
        world->DestroyNPC(actor);
    }
}

void cSafeHouseManager::OnRescueSyncPoint(int32_t kind, void* manager) {
    if (kind != 17 || manager == nullptr) return;
    dbLog("Rescue Sequence is done\n");
    static_cast<cSafeHouseManager*>(manager)->OnRescueSequenceDone();
}

void cSafeHouseManager::OnRescueSequenceDone() {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr) return;
    world->SetCameraMode(world->GetCameraViewKind() == CAMERA_VIEW_KIND_FOLLOW ? CAMERA_MODE_FOLLOW : CAMERA_MODE_DEFAULT,
                         false);
    world->SetClockPaused(false);
    world->DispatchAVEvent(140);
    world->DispatchAVEvent(114);
    // The leaving actors go before FillArea runs, because FillSeats seats nobody once ten NPCs
    // exist and skips a survivor whose NPC is still there. The Tundra kind is not destroyed but
    // put on its own seat, and FillSeats never picks srv_tundra.
    while (cGameActor* actor = mLeaving.Pop()) {
        if (world->GetActorKind(actor) != ACTOR_KIND_TUNDRA) {
            world->DestroyNPC(actor);
            continue;
        }
        tSafeHouseLocator seat;
        if (world->FindLocator(TUNDRA_SEAT, &seat)) world->PlaceActor(actor, seat.mPosition, seat.mHeading);
        world->SetActivity(actor, SEATED_ACTIVITY);
    }
    FillArea(0);
    // If the story or the screen does not allow the cinematic now, the flag stays set and a later
    // end of the sequence can still play it.
    if (mFirstRescueCinematicPending && world->IsStoryIntact() && world->GetFrontEndScreen() == HUD_SCREEN_STORY) {
        mFirstRescueCinematicPending = 0;
        mBoilerRoomEntryPending = 1;
        world->PlayCinematic(FIRST_RESCUE_CINEMATIC, true);
    }
}

void cSafeHouseManager::OnCinematicEnd(const cCinematic*) {
    cSafeHouseWorld* world = GetWorld();
    // The pending flag decides, not the cinematic passed in. It is cleared before the move, so one
    // request gives one entry.
    if (!mBoilerRoomEntryPending || world == nullptr) return;
    mBoilerRoomEntryPending = 0;
    world->MoveToBoilerRoom();
}

void cSafeHouseManager::OnResetForReload() {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr) return;
    if (IsSafeHouseLevel()) {
        world->DispatchAVEvent(149);
        mCurrentGiftProp = nullptr;
    }
    // Done on other levels too, so no arrival stays unsorted when the level changes.
    SortArrivals();
}

void cSafeHouseManager::OnCharacterLoadCheck() {
    cSafeHouseWorld* world = GetWorld();
    // This check only raises the flag; lowering it is left to Update.
    if (world != nullptr && !world->AreAllCharactersLoaded()) mWaitingForCharacters = 1;
}
