// The NPC state stream: the NPC AI's part of the AI manager's sectioned state stream.
#include "source/common/ai/npcai/npcstatestream.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propjoinstream.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The same call serves both directions: a writing stream takes the byte from value, a reading one
// puts it there. That lets writer and reader share one field order.
bool Byte(cSerializeStream& stream, uint32_t& cursor, uint8_t& value) {
    return stream.SerializeBlock(cursor, &value, 1, 0);
}

// Sent as the unsigned word with the same bits, so -1 travels as 0xFFFFFFFF and comes back as -1.
// When the word fails, value keeps what it had.
bool Int(cSerializeStream& stream, uint32_t& cursor, int32_t& value) {
    uint32_t word = static_cast<uint32_t>(value);
    if (!SerializeWord(stream, cursor, word)) return false;
    value = static_cast<int32_t>(word);
    return true;
}

// A float from a peer must be a number.
bool Float(cSerializeStream& stream, uint32_t& cursor, float& value) {
    // The bits are copied, not converted: 1.5 travels as 0x3FC00000, where a cast to an integer
    // would send 1.
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    if (!SerializeWord(stream, cursor, word)) return false;
    float read;
    std::memcpy(&read, &word, sizeof(read));
    // An infinity or NaN that was read ends the whole stream, as the false passes up through every
    // caller to SerialiseSections. It is tested before the assignment, so value never takes the
    // bad number.
    if (stream.IsReading() && !std::isfinite(read)) {
        dbLog("NPC stream: a float that is no number refused\n");
        return false;
    }
    value = read;
    return true;
}

bool Point(cSerializeStream& stream, uint32_t& cursor, COORD3& point) {
    return Float(stream, cursor, point.x) && Float(stream, cursor, point.y) && Float(stream, cursor, point.z);
}

// Keeps 0 up to and including NPC_STREAM_NO_STATE; anything outside, such as -1, becomes
// NPC_STREAM_NO_STATE, so a bad state reads as no state and does not fail the stream.
int32_t StateOrNone(int32_t state) { return state >= 0 && state <= NPC_STREAM_NO_STATE ? state : NPC_STREAM_NO_STATE; }

// Passes one event through the stream and, when reading, plays it at once, so its effects are in
// place before the next part is read. The line tells the call sites apart in the broadcast.
bool Dispatched(cNPCStreamWorld& world, cSerializeStream& stream, uint32_t& cursor, cBroadcastEvent& event,
                int32_t line) {
    if (!SerialiseJoinEvent(stream, cursor, world.GetScene(), event)) return false;
    if (stream.IsReading()) {
        // Set after the event has been read, so it replaces whatever routing mode the event held.
        // Each reader plays its own stream and must not send the event on.
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        world.Dispatch(event, line);
    }
    return true;
}

// The count and the slot walk in SerialiseNPCStateStream both rest on this test and must agree on
// it. The name is required because the spawn event carries it and the reader finds the NPC again
// by it.
bool IsStreamedNPC(const cNPCActor* npc) {
    return npc != nullptr && !npc->IsInactive() && npc->GetCharacterDefinition() != nullptr &&
           npc->GetCharacterDefinition()->GetName() != nullptr;
}

}  // namespace

// The order of the calls is the stream's layout, for writing and reading alike; moving, adding or
// dropping a field changes it for both sides. The first failure stops all later fields.
bool SerialiseNPCPartState(cSerializeStream& stream, uint32_t& cursor, tNPCPartState& s) {
    bool ok = Int(stream, cursor, s.mPartyTarget) && Byte(stream, cursor, s.mFlag0) &&
              Int(stream, cursor, s.mActivity) && Int(stream, cursor, s.mValue0) &&
              Byte(stream, cursor, s.mFollowing) && Byte(stream, cursor, s.mPartyMarked) &&
              Byte(stream, cursor, s.mFlag1) && Int(stream, cursor, s.mValue1) && Byte(stream, cursor, s.mFlag2);
    // The loops still run to their end after a failure, but ok short-circuits, so nothing more is
    // taken from the stream.
    for (COORD3& point : s.mPoints) ok = ok && Point(stream, cursor, point);
    ok = ok && Int(stream, cursor, s.mValue2);
    for (uint8_t& flag : s.mFlags3) ok = ok && Byte(stream, cursor, flag);
    ok = ok && Int(stream, cursor, s.mValue3) && Byte(stream, cursor, s.mFlag4) && Int(stream, cursor, s.mValue4) &&
         Float(stream, cursor, s.mHealth);
    for (int32_t& id : s.mHeldProps) ok = ok && Int(stream, cursor, id);
    ok = ok && Byte(stream, cursor, s.mHasRequest);
    if (!ok) return false;
    // A party target outside 0 to NPC_STREAM_NO_PARTY_TARGET counts as none, and the rest of the
    // record is still used.
    if (stream.IsReading() && (s.mPartyTarget < 0 || s.mPartyTarget > NPC_STREAM_NO_PARTY_TARGET))
        s.mPartyTarget = NPC_STREAM_NO_PARTY_TARGET;
    // The request fields are in the stream only when this byte is exactly 1. A 2, for example, is
    // turned into 0 and the record ends here, so ApplyNPCPartState sees only 0 or 1.
    if (s.mHasRequest != 1) {
        s.mHasRequest = 0;
        return true;
    }
    ok = Int(stream, cursor, s.mRequestState) && Int(stream, cursor, s.mRequestSecondState) &&
         Byte(stream, cursor, s.mRequestBit4) && Point(stream, cursor, s.mRequestPosition) &&
         Float(stream, cursor, s.mRequestHeading) && Byte(stream, cursor, s.mRequestBit0) &&
         Byte(stream, cursor, s.mRequestBit1) && Byte(stream, cursor, s.mRequestBit2) &&
         Int(stream, cursor, s.mRequestAfterHeading) && Byte(stream, cursor, s.mRequestBit3) &&
         Byte(stream, cursor, s.mRequestBit5) && Byte(stream, cursor, s.mRequestBit6);
    // Both states are brought into range here because ApplyNPCPartState copies them into the NPC's
    // request without a check of its own.
    if (ok && stream.IsReading()) {
        s.mRequestState = StateOrNone(s.mRequestState);
        s.mRequestSecondState = StateOrNone(s.mRequestSecondState);
    }
    return ok;
}

// The request's flags by request bit: bit 0 is its own byte, bits 1, 4, 2, 3, 5, 6 and 9 the flag
// bytes in that order.
enum : int32_t { REQUEST_BIT1, REQUEST_BIT4, REQUEST_BIT2, REQUEST_BIT3, REQUEST_BIT5, REQUEST_BIT6, REQUEST_BIT9 };

// The writer's half, undone by ApplyNPCPartState. The record starts from its defaults, so an actor
// without an NPC status leaves a default record.
void CaptureNPCPartState(cScene*, cGameActor& npc, tNPCPartState& s) {
    s = tNPCPartState{};
    const cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    if (status == nullptr) return;
    const cGameActor* follow = status->mSurvivor.mFollowTarget;
    // A pointer means nothing on another machine, so the followed player travels as its index.
    // Following nobody, a non-player, or a player whose index is out of range gives
    // NPC_STREAM_NO_PARTY_TARGET.
    s.mPartyTarget = follow != nullptr && follow->IsPlayer() && follow->mIndex >= 0 &&
                             follow->mIndex < NPC_STREAM_NO_PARTY_TARGET
                         ? follow->mIndex
                         : NPC_STREAM_NO_PARTY_TARGET;
    s.mActivity = status->mSurvivor.mActivity;
    s.mFollowing = status->mAIPart.mFollowingParty ? 1 : 0;
    s.mPartyMarked = status->mAIPart.mPartyNoticeMarked ? 1 : 0;
    s.mHealth = status->GetHealth();
    // One index runs over both arrays, so NPC_STREAM_HELD_PROPS must not exceed the length of
    // mHeldPropIds.
    for (int32_t i = 0; i < NPC_STREAM_HELD_PROPS; ++i) s.mHeldProps[i] = status->mAIPart.mHeldPropIds[i];
    const cAnimRequest& r = status->mAnimRequest;
    // The record has no field for a target, a held object, mValue or bit 9, so a request using any
    // of them could not be rebuilt and is left out. Bit 4 must also be set: a request with a valid
    // state but bit 4 clear gives 0.
    s.mHasRequest = r.mState != NPC_STREAM_NO_STATE && r.mFlags[REQUEST_BIT4] != 0 && r.mTarget == nullptr &&
                            r.mHeldObject == nullptr && r.mValue == 0 && r.mFlags[REQUEST_BIT9] == 0
                        ? 1
                        : 0;
    if (s.mHasRequest == 0) return;
    s.mRequestState = r.mState;
    s.mRequestSecondState = r.mSecondState;
    s.mRequestBit4 = r.mFlags[REQUEST_BIT4];
    s.mRequestPosition = r.mPosition;
    s.mRequestHeading = r.mHeading;
    s.mRequestBit0 = r.mFlag;
    s.mRequestBit1 = r.mFlags[REQUEST_BIT1];
    s.mRequestBit2 = r.mFlags[REQUEST_BIT2];
    s.mRequestAfterHeading = r.mSecondValue;
    s.mRequestBit3 = r.mFlags[REQUEST_BIT3];
    s.mRequestBit5 = r.mFlags[REQUEST_BIT5];
    s.mRequestBit6 = r.mFlags[REQUEST_BIT6];
}

// The reader's half of CaptureNPCPartState. It overwrites the NPC's values, except for the held
// props, which are merged into the existing list.
void ApplyNPCPartState(cNPCStreamWorld& world, cGameActor& npc, const tNPCPartState& s) {
    cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    if (status == nullptr) return;
    status->mSurvivor.mActivity = s.mActivity;
    status->mAIPart.mFollowingParty = s.mFollowing != 0;
    status->mAIPart.mPartyNoticeMarked = s.mPartyMarked != 0;
    // Held props this machine knows join the list once, while it has room.
    int32_t (&held)[tNPCAIPart::NUM_HELD_PROP_IDS] = status->mAIPart.mHeldPropIds;
    // With a list of 7, empty, empty and the ids 7 and 9 in the record, 7 is already listed and 9
    // goes into the second place. With no empty place left, an id is dropped.
    for (int32_t id : s.mHeldProps) {
        if (id == tNPCAIPart::NO_PROP_ID || !world.PropExists(id)) continue;
        bool listed = false;
        int32_t free = -1;
        // The scan does not stop at the first empty place, since the id may be listed after it. It
        // runs afresh for each id, so one that appears twice in the record is found listed the
        // second time.
        for (int32_t i = 0; i < tNPCAIPart::NUM_HELD_PROP_IDS; ++i) {
            listed = listed || held[i] == id;
            if (free < 0 && held[i] == tNPCAIPart::NO_PROP_ID) free = i;
        }
        if (!listed && free >= 0) held[free] = id;
    }
    // The request is cleared first; a carried one fills it.
    cAnimRequest& r = status->mAnimRequest;
    // NPC_STREAM_NO_STATE in mState is what marks the request as not pending; CaptureNPCPartState
    // tests for the same value.
    r.mState = r.mSecondState = NPC_STREAM_NO_STATE;
    // Null and 0 are also right for a carried request, as CaptureNPCPartState sends only requests
    // without target, held object or value.
    r.mTarget = nullptr;
    r.mHeldObject = nullptr;
    r.mValue = 0;
    r.mFlag = 0;
    for (int32_t bit : {REQUEST_BIT3, REQUEST_BIT4, REQUEST_BIT5, REQUEST_BIT6, REQUEST_BIT9}) r.mFlags[bit] = 0;
    if (s.mHasRequest == 1) {
        r.mState = s.mRequestState;
        r.mSecondState = s.mRequestSecondState;
        r.mFlags[REQUEST_BIT4] = s.mRequestBit4;
        r.mPosition = s.mRequestPosition;
        r.mHeading = s.mRequestHeading;
        r.mFlag = s.mRequestBit0;
        r.mFlags[REQUEST_BIT1] = s.mRequestBit1;
        r.mFlags[REQUEST_BIT2] = s.mRequestBit2;
        r.mSecondValue = s.mRequestAfterHeading;
        r.mFlags[REQUEST_BIT3] = s.mRequestBit3;
        r.mFlags[REQUEST_BIT5] = s.mRequestBit5;
        r.mFlags[REQUEST_BIT6] = s.mRequestBit6;
    }
    // The party target and the health last.
    cScene* scene = world.GetScene();
    // The index is tested again here, so a record that did not come through SerialiseNPCPartState
    // cannot ask for a player out of range. A missing or inactive player leaves no follow target.
    cGameActor* player = scene != nullptr && s.mPartyTarget >= 0 && s.mPartyTarget < NPC_STREAM_NO_PARTY_TARGET
                             ? scene->GetPlayer(s.mPartyTarget)
                             : nullptr;
    status->mSurvivor.mFollowTarget = player != nullptr && !player->IsInactive() ? player : nullptr;
    status->SetHealth(s.mHealth);
}

// Without a scene, AI manager or broadcast manager the event is dropped silently, and the stream
// reads on.
void cNPCStreamWorld::Dispatch(cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "npcstatestream.cpp", line);
}

cGameActor* cNPCStreamWorld::FindNPCByName(const char* name) {
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->FindNPCByName(name, false) : nullptr;
}

// Without an environment manager no id is known, so ApplyNPCPartState then adds no held props.
bool cNPCStreamWorld::PropExists(int32_t id) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr && environment->GetPropByInstanceId(id) != nullptr;
}

// The layout is a count, then for each NPC the spawn event, a loading byte with its event if set,
// the attachment count and events, and the part state. The spawn comes first because the rest
// refers to the NPC it creates. A failure midway does not undo the NPCs already read.
bool SerialiseNPCStateStream(cNPCStreamWorld& world, cSerializeStream& stream, uint32_t& cursor) {
    cScene* scene = world.GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return false;
    const bool reading = stream.IsReading();
    int32_t count = 0;
    if (!reading)
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) count += IsStreamedNPC(actors->GetNPC(slot)) ? 1 : 0;
    if (!SerialiseJoinCount(stream, cursor, count, NPC_STREAM_MAX_NPCS)) return false;
    const int32_t localPlayer = scene->GetLocalUserPlayer();
    // Used by the writer alone, and carried over from one NPC to the next. With streamed NPCs in
    // slots 2 and 5 the count is 2: the first pass stops at 2 and steps to 3, the second walks on
    // to 5. The walk has no bound but that count.
    int32_t slot = 0;
    for (int32_t n = 0; n < count; ++n) {
        cNPCActor* npc = nullptr;
        if (!reading) {
            while (!IsStreamedNPC(actors->GetNPC(slot))) ++slot;
            npc = actors->GetNPC(slot);
        }
        // The spawn that creates the NPC again, in the same slot.
        cSpawnNPCBroadcastEvent spawn;
        if (!reading) {
            std::snprintf(spawn.mName, sizeof(spawn.mName), "%s", npc->GetCharacterDefinition()->GetName());
            spawn.mPosition = npc->GetPosition();
            spawn.mHeading = npc->GetHeading();
            spawn.mDefaultBehaviour = NPC_STREAM_SPAWN_VALUE;
            const cNPCStatusInfo* status = npc->GetNPCStatusInfo();
            spawn.mIsJoinedSurvivor = npc->IsSurvivorNPC() && status != nullptr && status->mAIPart.mFollowingParty;
            spawn.mIndexToUse = slot;
        }
        if (!Dispatched(world, stream, cursor, spawn, __LINE__)) return false;
        // Its loading for the local player.
        uint8_t loading = !reading && world.IsLoadingFor(*npc, localPlayer) ? 1 : 0;
        // The byte goes out even when 0, since it tells the reader whether a loading event
        // follows.
        if (!Byte(stream, cursor, loading)) return false;
        if (loading != 0) {
            cCharacterLoadingBroadcastEvent event(0, localPlayer, npc, false);
            if (!Dispatched(world, stream, cursor, event, __LINE__)) return false;
        }
        // Its attachments.
        int32_t attachments = 0;
        if (!reading)
            for (const tActorAttachments::tEntry& entry : npc->GetStatusInfo().mAttachments.mEntries)
                attachments += entry.mKind != tActorAttachments::KIND_NONE && entry.mProp.Get() != nullptr ? 1 : 0;
        if (!SerialiseJoinCount(stream, cursor, attachments, NPC_STREAM_MAX_ATTACHMENTS)) return false;
        // The index entry persists across the passes: with props in entries 1 and 3, the first
        // pass takes 1 and leaves entry at 2, the second walks to 3. The skip test must stay the
        // opposite of the counting test above, or the walk would leave the array.
        for (int32_t a = 0, entry = 0; a < attachments; ++a) {
            cPlayerAttachToObjectDataBroadcastEvent attach;
            if (!reading) {
                const tActorAttachments::tEntry* entries = npc->GetStatusInfo().mAttachments.mEntries;
                while (entries[entry].mKind == tActorAttachments::KIND_NONE || entries[entry].mProp.Get() == nullptr)
                    ++entry;
                attach.Set(npc, entries[entry++].mProp.Get(), 0, true);
            }
            if (!Dispatched(world, stream, cursor, attach, __LINE__)) return false;
        }
        // Its part state, read whole into a record of its own before it is applied.
        tNPCPartState state;
        if (!reading) CaptureNPCPartState(scene, *npc, state);
        if (!SerialiseNPCPartState(stream, cursor, state)) return false;
        // The writer is done with this NPC and steps past its slot; what follows is for the reader
        // only.
        if (!reading) {
            ++slot;
            continue;
        }
        // The name came from the stream and may fill its array without a terminator, so the copy
        // gets one before it is searched for and logged.
        char name[cSpawnNPCBroadcastEvent::NAME_LENGTH];
        std::memcpy(name, spawn.mName, sizeof(name));
        name[sizeof(name) - 1] = '\0';
        // Dispatching the spawn returns no actor, so the NPC is looked up by name. If there is
        // none, reading goes on with the next NPC, as this one's state has already been taken from
        // the stream whole.
        if (cGameActor* created = world.FindNPCByName(name))
            ApplyNPCPartState(world, *created, state);
        else
            dbLog("NPC stream: no NPC %s was created; its state is dropped\n", name);
    }
    return true;
}

// The world lives only for this call. A null scene is not tested here: SerialiseNPCStateStream
// returns false for it before touching the stream.
bool cNPCAI::SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t) {
    if (stream == nullptr || position == nullptr) return false;
    cNPCStreamWorld world(GetScene());
    return SerialiseNPCStateStream(world, *stream, *position);
}
