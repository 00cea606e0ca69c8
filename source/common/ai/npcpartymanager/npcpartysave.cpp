// The party's save record (carried across a level change and restored around the arrival point) and
// its co-op record (the host's party for a joining machine). Both are read whole into a copy and
// checked once; a record that fails anywhere applies nothing.
#include <cmath>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/serializeguard.h"

namespace {

// Raw fields through the stream in order; the first failing one fails the rest.
class cFields {
public:
    // The stream and position are held by reference, so the caller's position moves on with each
    // field.
    cFields(cSerializeStream& stream, uint32_t& position) : mStream(stream), mPosition(position) {}
    template <class T>
    cFields& operator()(T& value) {
        // Once mOk is false the short circuit keeps SerializeBlock from being called again, so
        // later values stay as they were and callers can chain many fields and test Ok() once. The
        // same call reads or writes, depending on the stream's direction.
        mOk = mOk && mStream.SerializeBlock(mPosition, reinterpret_cast<uint8_t*>(&value), sizeof(T), 0);
        return *this;
    }
    bool Ok() const { return mOk; }

private:
    cSerializeStream& mStream;
    uint32_t& mPosition;
    bool mOk = true;
};

using tName = char[tPartyMemberRecord::NAME_BYTES];

// A restored member's survivor definition hears the restore: every behaviour's own step, then each
// friend behaviour takes the member and its friend again.
void RestoreSurvivorBehaviours(cGameActor* npc) {
    cNPCItem* item = npc->GetSpawnCharacter();
    cSurvivorItem* survivor = item != nullptr ? item->As<cSurvivorItem>() : nullptr;
    if (survivor == nullptr) return;
    survivor->OnRestore();
    for (int32_t i = 0; i < survivor->GetBehaviourCount(); ++i)
        if (cFriendBehaviour* friendly = survivor->GetBehaviour(i)->As<cFriendBehaviour>()) friendly->RestoreFriend(npc);
}

// The search is bounded by the array, so a name that fills every byte with no zero is refused
// instead of being read past its end.
bool Terminated(const tName& name) { return std::memchr(name, '\0', sizeof(name)) != nullptr; }

// A name as text: the bytes after its end are zero.
void Tidy(tName& name) {
    // The limit of one less than the size means at least the last byte is always cleared, even for
    // a name without a terminator. A 3-letter name keeps bytes 0 to 2 and has the rest zeroed.
    const size_t length = strnlen(name, sizeof(name) - 1);
    std::memset(name + length, 0, sizeof(name) - length);
}

// Null text gives an empty name. Longer text is cut to NAME_BYTES - 1 characters, and the zero
// left by the memset ends it.
void Copy(tName& name, const char* text) {
    std::memset(name, 0, sizeof(name));
    if (text != nullptr) std::strncpy(name, text, sizeof(name) - 1);
}

bool Finite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Both ends are included, so callers pass the last valid index, not the count.
bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

using tSavedSlot = tSavedPartySlot;

constexpr int32_t NUM_ACTOR_INDEXES = 14;  // four players and ten NPCs
constexpr int32_t MAX_SEATS = 16;

// NUM_PLAYERS itself passes for the player field. It is one past the last player index, and
// RestoreSaved looks up no player for it. The float checks keep NaN and infinity out of positions
// and health.
bool ValidMember(const tPartyMemberRecord& r) {
    return Terminated(r.mName) && Terminated(r.mHeldItemName) && Terminated(r.mFollowItemName) &&
           InRange(r.mLevel, 0, cNPCPartyManager::NUM_LEVELS - 1) &&
           InRange(r.mPlayer, 0, cNPCPartyManager::NUM_PLAYERS) &&
           InRange(r.mActivity, 0, cNPCPartyManager::NUM_ACTIVITIES - 1) && std::isfinite(r.mHealth) &&
           std::isfinite(r.mFollowDistance) && Finite(r.mPosition) && Finite(r.mDestination);
}

// A value of -1 passes for the seat, driver and pusher and means there is none. Seats otherwise
// run from 0 to 15 and actor indexes from 0 to 13.
bool ValidSlot(const tSavedSlot& s) {
    return std::isfinite(s.mHeading) && InRange(s.mLeftBehindPlayer, 0, cNPCPartyManager::NUM_PLAYERS) &&
           InRange(s.mFollowedPlayer, 0, cNPCPartyManager::NUM_PLAYERS) && InRange(s.mVehicleSeat, -1, MAX_SEATS - 1) &&
           InRange(s.mCarrierPlayer, 0, cNPCPartyManager::NUM_PLAYERS) &&
           InRange(s.mDriver, -1, NUM_ACTOR_INDEXES - 1) && InRange(s.mPusher, -1, NUM_ACTOR_INDEXES - 1);
}

bool ValidDoomed(const tDoomedSurvivor& d) { return Terminated(d.mName); }

// A null actor, an actor that is no player and a player index outside 0 to 3 all give NO_PLAYER.
int32_t PlayerIndexOf(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() && InRange(actor->GetPlayerIndex(), 0, 3) ? actor->GetPlayerIndex()
                                                                                           : tPartyMemberRecord::NO_PLAYER;
}

// The order and types of these fields are the saved layout, for reading and writing alike. The
// record's mPlayer, mFollowItemName and mFollowDistance are not part of it, so after a read they
// hold their initial values until Serialise fills mPlayer from the slot.
bool SerialiseSlot(cFields& f, tPartyMemberRecord& r, tSavedSlot& s) {
    f(s.mPresent)(r.mName)(s.mHeading)(r.mPosition)(r.mHealth)(r.mHeldItemName)(r.mHeldItemValue)(r.mPrejoin)(
        r.mLeftBehind)(r.mLevel)(s.mLeftBehindPlayer)(s.mFollowedPlayer)(s.mVehicleSeat)(s.mCarrierPlayer)(
        r.mActivity)(r.mDestination)(s.mDriver)(s.mPusher);
    return f.Ok();
}

}  // namespace

bool cNPCPartyManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (stream == nullptr || position == nullptr) return false;
    cFields f(*stream, *position);
    tPartyMemberRecord records[NUM_MEMBERS];
    tSavedSlot slots[NUM_MEMBERS];
    tDoomedSurvivor doomed[NUM_DOOMED];
    int32_t count = mMemberCount;
    if (!stream->IsReading()) {
        cNPCPartyWorld* world = GetWorld();
        const int32_t level = world != nullptr ? world->GetLevelId() : NO_LEVEL;
        for (int32_t i = 0; i < mMemberCount; ++i) {
            tPartyMemberRecord& r = records[i];
            tSavedSlot& s = slots[i];
            // The copy starts from the stored member, so fields with no live source below keep
            // their stored values, and mMembers itself is not changed by saving.
            r = mMembers[i];
            s.mPresent = 1;
            cGameActor* actor = r.mActor.Get();
            const cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
            // A member with no live NPC is written from its stored record and marked as left
            // behind. Its player goes into the slot because the layout has no place for mPlayer,
            // and its stored level is kept.
            if (status == nullptr) {
                s.mLeftBehindPlayer = r.mPlayer;
                r.mLeftBehind = 1;
                continue;
            }
            Copy(r.mName, actor->GetSpawnCharacter() != nullptr ? actor->GetSpawnCharacter()->GetName() : "");
            s.mHeading = actor->GetHeading();
            r.mPosition = actor->GetPosition();
            r.mHealth = status->GetHealth();
            // The name and value are cleared together when no item is held, since the copied
            // record may still name an earlier one.
            if (world == nullptr || !world->GetHeldItem(actor, r.mHeldItemName, &r.mHeldItemValue)) {
                Copy(r.mHeldItemName, "");
                r.mHeldItemValue = 0;
            }
            s.mFollowedPlayer = PlayerIndexOf(status->mSurvivor.mFollowTarget);
            s.mCarrierPlayer = PlayerIndexOf(status->mCarrier.Get());
            if (const cVehicle* vehicle = status->GetVehicle(); vehicle != nullptr && world != nullptr) {
                s.mVehicleSeat = vehicle->IsSeated(actor) ? vehicle->GetSeatOfActor(actor) : -1;
                // The driver is looked up only for a seated member. RestoreSaved needs both the
                // seat and the driver to be 0 or more before it seats anyone.
                s.mDriver = s.mVehicleSeat >= 0 ? world->GetActorIndex(vehicle->GetDriver()) : -1;
            }
            r.mActivity = status->mSurvivor.mActivity == ACTIVITY_REUNITED ? ACTIVITY_IDLE : status->mSurvivor.mActivity;
            // ValidMember refuses an activity out of range, and one refused member would make the
            // whole save unusable on loading, so it is stored as idle.
            if (!InRange(r.mActivity, 0, NUM_ACTIVITIES - 1)) r.mActivity = ACTIVITY_IDLE;
            r.mDestination = status->mOwnSpot;
            r.mLeftBehind = r.mRemoteLeftBehind;
            // A left-behind member carries the current level's id, which RestoreSaved compares
            // with the level it is restoring into.
            r.mLevel = r.mRemoteLeftBehind != 0 ? level : NO_LEVEL;
            // On reading, this becomes the record's mPlayer, the player that a member left behind
            // on the restored level will follow.
            s.mLeftBehindPlayer = s.mFollowedPlayer;
        }
        for (int32_t i = mMemberCount; i < NUM_MEMBERS; ++i) records[i] = tPartyMemberRecord();
        std::memcpy(doomed, mDoomed, sizeof(doomed));
    }
    f(count);
    // All NUM_MEMBERS slots pass through the stream whatever the count, so the record has a fixed
    // length.
    for (int32_t i = 0; i < NUM_MEMBERS; ++i)
        if (!SerialiseSlot(f, records[i], slots[i])) return false;
    for (tDoomedSurvivor& d : doomed) f(d.mName)(d.mDeadline);
    if (!f.Ok()) return false;
    if (!stream->IsReading()) return true;

    // The used slots are the first count ones, each whole.
    bool valid = InRange(count, 0, NUM_MEMBERS);
    // With a count of 2, slots 0 and 1 must have mPresent equal to 1 and the others 0; a gap or
    // any other value refuses the record. A count out of range stops the loop before it starts.
    for (int32_t i = 0; valid && i < NUM_MEMBERS; ++i)
        valid = slots[i].mPresent == (i < count ? 1 : 0) &&
                (slots[i].mPresent == 0 || (ValidMember(records[i]) && ValidSlot(slots[i])));
    for (const tDoomedSurvivor& d : doomed) valid = valid && ValidDoomed(d);
    if (!valid) {
        dbLog("[NPCPARTY] The saved party is malformed: nothing of it is taken\n");
        return false;
    }
    // Without SERIALISE_APPLY a read is only a check: it reports whether the record is good and
    // leaves the party untouched.
    if ((flags & SERIALISE_APPLY) == 0) return true;
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) {
        Tidy(records[i].mName);
        Tidy(records[i].mHeldItemName);
        Tidy(records[i].mFollowItemName);
        // The restore reads the left-behind player in the player field and the followed one beside it.
        records[i].mPlayer = slots[i].mLeftBehindPlayer;
    }
    // Everything has been checked by now, because RestoreSaved clears the current party at once
    // and has no way to report failure.
    RestoreSaved(records, slots, flags);
    for (int32_t i = 0; i < NUM_DOOMED; ++i) {
        mDoomed[i] = doomed[i];
        Tidy(mDoomed[i].mName);
    }
    return true;
}

void cNPCPartyManager::RestoreSaved(const tPartyMemberRecord (&saved)[NUM_MEMBERS],
                                    const tSavedPartySlot (&slots)[NUM_MEMBERS], uint32_t flags) {
    cNPCPartyWorld* world = GetWorld();
    const int32_t level = world != nullptr ? world->GetLevelId() : NO_LEVEL;
    const bool levelChange = (flags & SERIALISE_LEVEL_CHANGE) != 0;
    cGameActor* local = world != nullptr ? world->GetLocalPlayer() : nullptr;
    for (tPartyMemberRecord& record : mMembers) record = tPartyMemberRecord();
    mMemberCount = 0;
    // Counts the start points handed out, not the members restored.
    int32_t placed = 0;
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) {
        if (!slots[i].mPresent) continue;
        tPartyMemberRecord r = saved[i];
        r.mActor.Clear();
        int32_t follow = slots[i].mFollowedPlayer;
        // Only these four activities survive a restore; a member doing anything else comes back
        // idle.
        if (r.mActivity != ACTIVITY_FOLLOW && r.mActivity != ACTIVITY_GOTO_POINT && r.mActivity != ACTIVITY_SAFEHOUSE &&
            r.mActivity != ACTIVITY_WANDER)
            r.mActivity = ACTIVITY_IDLE;
        // Later choices override earlier ones: the saved position, then a point behind the local
        // player, then a free start point. A member left behind on this level returns to its saved
        // position, and so does everyone when this is no level change.
        COORD3 place = r.mPosition;
        float heading = 0.0f;
        if (local != nullptr) {
            const float facing = local->GetHeading();
            // With a heading of 0 the sine is 0 and the cosine 1, so the point lies BEHIND_PLAYER
            // back along z at the player's own height.
            const COORD3 behind = local->GetPosition() -
                                  COORD3(std::sin(facing), 0.0f, std::cos(facing)) * BEHIND_PLAYER;
            // A result of exactly zero on all axes is not used, and the saved position stands.
            if (behind.x != 0.0f || behind.y != 0.0f || behind.z != 0.0f) place = behind;
        }
        if (placed < 8 && world != nullptr) {
            COORD3 point;
            float pointHeading = 0.0f;
            // Each locator supplies four points, eight in all: with placed at 5 this asks for
            // point 1 of locator 1. A failed lookup does not advance placed, so the next member
            // asks for the same point.
            if (world->FindStartPoint(START_LOCATORS[placed / 4], placed % 4, &point, &pointHeading)) {
                place = point;
                heading = pointHeading;
                ++placed;
            }
        }
        if (world != nullptr && world->IsSafeHouseLevel() && r.mLeftBehind == 0) Copy(r.mHeldItemName, "");
        if (r.mLeftBehind != 0 && r.mLevel == level) {
            place = r.mPosition;
            follow = r.mPlayer;
        }
        if (levelChange) {
            // The destination of a goto order belongs to the level just left, so the member
            // follows player 0 instead, or idles if it was left behind. Members with mPrejoin set
            // keep their order.
            if (r.mActivity == ACTIVITY_GOTO_POINT && r.mPrejoin == 0) {
                r.mActivity = r.mLeftBehind != 0 ? ACTIVITY_IDLE : ACTIVITY_FOLLOW;
                if (r.mLeftBehind == 0) follow = 0;
            }
        } else {
            place = r.mPosition;
        }
        tPartyMemberRecord& slot = mMembers[mMemberCount++];
        // A member left on another level stays in the party as a record without an actor. Its
        // level and player are kept, so a later save can write it again through the branch for
        // members with no live NPC.
        if (r.mLeftBehind != 0 && r.mLevel != level) {
            slot = r;
            continue;
        }
        slot = r;
        // The member is on this level now, so the stored copy loses its left-behind marks. The
        // local r still has them for the steps below.
        slot.mLeftBehind = 0;
        slot.mLevel = NO_LEVEL;
        slot.mPlayer = tPartyMemberRecord::NO_PLAYER;
        if (world == nullptr) continue;
        // An NPC already present under that name is reused where it stands; place, heading and
        // held item are only handed to a newly spawned one.
        cGameActor* npc = world->FindNPC(r.mName);
        if (npc == nullptr) npc = world->SpawnNPC(r.mName, place, heading, r.mHeldItemName, r.mHeldItemValue);
        cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
        // If no NPC could be had, the member still counts in the party, with an empty actor
        // handle.
        if (status == nullptr) continue;
        status->SetHealth(r.mHealth);
        slot.mActor = tActorHandle::Of(npc);
        status->mSurvivor.mPartyState = 1;
        status->mPartyMember = true;
        RestoreSurvivorBehaviours(npc);
        if (slots[i].mVehicleSeat >= 0 && slots[i].mDriver >= 0)
            world->SeatInVehicle(npc, slots[i].mDriver, slots[i].mVehicleSeat);
        // These members get back their own spot and activity and skip the group mode and follow
        // setup below.
        if (r.mPrejoin != 0) {
            status->mOwnSpot = r.mDestination;
            status->mSurvivor.SetActivity(r.mActivity);
            continue;
        }
        if (world->IsPartyBuffOn()) status->SetGroupMode(1);
        if (r.mActivity == ACTIVITY_GOTO_POINT) {
            status->mSurvivor.mFollowTarget = nullptr;
            status->mSurvivor.SetActivity(ACTIVITY_GOTO_POINT);
            status->mOwnSpot = r.mDestination;
        } else {
            // A follow value outside the player range, or a missing or inactive player, leaves no
            // target, yet the member is still set to follow. Idle and wandering members also come
            // through here and end up following.
            cGameActor* player = follow >= 0 && follow < NUM_PLAYERS ? world->GetPlayer(follow) : nullptr;
            status->mSurvivor.mFollowTarget = player != nullptr && !player->IsInactive() ? player : nullptr;
            status->mAIPart.mFollowingParty = true;
            status->mSurvivor.SetActivity(ACTIVITY_FOLLOW);
        }
    }
    // Runs once the whole list is rebuilt.
    UpdateChainLeader();
}

bool cNPCPartyManager::SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t) {
    if (stream == nullptr || position == nullptr) return false;
    cFields f(*stream, *position);
    cNPCPartyWorld* world = GetWorld();
    tPartyMemberRecord records[NUM_MEMBERS];
    int32_t npcSlots[NUM_MEMBERS];
    tDoomedSurvivor doomed[NUM_DOOMED];
    COORD3 destination = mDestination;
    uint8_t destinationSet = mDestinationSet;
    int32_t count = mMemberCount;
    const bool reading = stream->IsReading();
    if (!reading) {
        for (int32_t i = 0; i < mMemberCount; ++i) {
            records[i] = mMembers[i];
            cGameActor* actor = records[i].mActor.Get();
            // An actor handle is local to this machine, so the NPC's slot number travels in its
            // place, with -1 for none.
            npcSlots[i] = actor != nullptr && world != nullptr ? world->GetNPCSlot(actor) : -1;
        }
        std::memcpy(doomed, mDoomed, sizeof(doomed));
    }
    if (!f(count).Ok()) return false;
    // The count sets how many records the loop reads into fixed arrays, so it must be checked
    // before the loop and not with the other fields afterwards.
    if (reading && !InRange(count, 0, NUM_MEMBERS)) {
        dbLog("[NPCPARTY] The co-op party record claims %d members: nothing of it is taken\n", count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        tPartyMemberRecord& r = records[i];
        // Unlike the save record, only the first count members are sent, and their stored fields
        // go out without being refreshed from the live actors. Both machines must agree on this
        // order.
        f(npcSlots[i])(r.mPrejoin)(r.mLeftBehind)(r.mPosition)(r.mDestination)(r.mLevel)(r.mPlayer)(r.mName)(
            r.mHeldItemName)(r.mFollowItemName)(r.mFollowDistance)(r.mHealth)(r.mHeldItemValue)(r.mSpare)(
            r.mActivity)(r.mRemoteLeftBehind);
    }
    f(destination)(destinationSet);
    for (tDoomedSurvivor& d : doomed) f(d.mName)(d.mDeadline);
    if (!f.Ok()) return false;
    if (!reading) return true;
    bool valid = Finite(destination);
    // NPC slots run from 0 to 9, and -1 stands for a member without an NPC.
    for (int32_t i = 0; valid && i < count; ++i) valid = ValidMember(records[i]) && InRange(npcSlots[i], -1, 9);
    for (const tDoomedSurvivor& d : doomed) valid = valid && ValidDoomed(d);
    if (!valid) {
        dbLog("[NPCPARTY] The co-op party record is malformed: nothing of it is taken\n");
        return false;
    }
    for (tPartyMemberRecord& record : mMembers) record = tPartyMemberRecord();
    for (int32_t i = 0; i < count; ++i) {
        mMembers[i] = records[i];
        Tidy(mMembers[i].mName);
        Tidy(mMembers[i].mHeldItemName);
        Tidy(mMembers[i].mFollowItemName);
        cGameActor* npc = npcSlots[i] >= 0 && world != nullptr ? world->GetNPC(npcSlots[i]) : nullptr;
        // A member whose slot gives no NPC is still taken, without a live actor.
        mMembers[i].mActor = tActorHandle::Of(npc);
    }
    mMemberCount = count;
    mDestination = destination;
    // Any nonzero byte from the stream is stored as 1.
    mDestinationSet = destinationSet != 0 ? 1 : 0;
    for (int32_t i = 0; i < NUM_DOOMED; ++i) {
        mDoomed[i] = doomed[i];
        Tidy(mDoomed[i].mName);
    }
    UpdateChainLeader();
    return true;
}
