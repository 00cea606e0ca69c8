// The NPC party: join and removal, the doomed survivors, the commands, the per-frame update, the
// story's store and restore, and the straggler test.
#include "source/common/ai/npcpartymanager/npcpartymanager.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

// Keeps the list of NPCs in the party and turns orders and events into changes of their status.
// Members are records packed from index 0 up to mMemberCount, each with an actor or, once left
// behind, the state needed to count it down or spawn it again. Orders write a follow target, an
// activity and an animation request into the members' status. Update runs the timers each frame
// and the health and deadline checks about once a second. What needs the game goes through
// GetWorld, which may give null, and a change to the list must be followed by UpdateChainLeader.
bool cNPCPartyManager::sChainFollow = false;

namespace {

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Clears the whole field and copies at most NAME_BYTES - 1 characters, so the name is ended even
// when a longer one is cut. Null gives an empty name.
void SetName(char (&name)[tPartyMemberRecord::NAME_BYTES], const char* text) {
    std::memset(name, 0, sizeof(name));
    if (text != nullptr) std::strncpy(name, text, sizeof(name) - 1);
}

// Gives an empty text, not null, when the actor, its definition or the name is missing, so the
// result can go straight to strcmp and HashName.
const char* CharacterName(const cGameActor* actor) {
    const cNPCItem* item = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
    const char* name = item != nullptr ? item->GetName() : nullptr;
    return name != nullptr ? name : "";
}

// Null for no actor, for no definition and for a definition that isn't a survivor, so it also
// serves as the test for a survivor.
const cSurvivorItem* SurvivorOf(const cGameActor* actor) {
    const cNPCItem* item = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
    return item != nullptr ? item->As<cSurvivorItem>() : nullptr;
}

// The NPC's party state: the survivor part and the human status' member mark.
void SetPartyState(cGameActor* npc, int32_t state) {
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    status->mSurvivor.mPartyState = state;
    // Derived from the state, so that the two can't disagree.
    status->mPartyMember = state != 0;
}

// The three writes belong together: whom to follow, that the NPC is following the party, and the
// follow activity. A null leader is stored as it is.
void Follow(cGameActor* npc, cGameActor* leader) {
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    status->mSurvivor.mFollowTarget = leader;
    status->mAIPart.mFollowingParty = true;
    status->mSurvivor.SetActivity(cNPCPartyManager::ACTIVITY_FOLLOW);
}

// Gives 0 without an actor or NPC status, so DebugText can list a record whose actor is gone.
int32_t ActivityOf(const cGameActor* npc) {
    const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    return status != nullptr ? status->mSurvivor.mActivity : 0;
}

}  // namespace

// An NPC without status counts as busy, so a caller that skips busy ones may use the status
// afterwards without a test of its own, as OnPartyFollow does.
bool cNPCPartyManager::IsBusy(const cGameActor* npc, float sceneSeconds) {
    const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return true;
    const cAnimStateController* third = npc->GetAnimController(2);
    const auto& survivor = status->mSurvivor;
    // Mourning ends by time, counted from mActivityTime: with 100 there and mMournTime 8, the NPC
    // is busy at 107 and free at 108. A reunion counts only once it has started.
    return status->mGrappled || status->mCarrier.Get() != nullptr ||
           (survivor.mActivity == ACTIVITY_REUNITED && survivor.mReunionStarted) ||
           (third != nullptr && third->mCurrentState == BUSY_ANIM_STATE) ||
           (survivor.mActivity == ACTIVITY_MOURNING && sceneSeconds - survivor.mActivityTime < survivor.mMournTime);
}

float cNPCPartyManager::SceneSeconds() const {
    cNPCPartyWorld* world = GetWorld();
    return world != nullptr ? world->GetSceneSeconds() : 0.0f;
}

// ---- The members ----

bool cNPCPartyManager::IsMemberByName(const char* name) const {
    if (name == nullptr) return false;
    for (int32_t i = 0; i < mMemberCount; ++i) {
        // A member left behind has no actor, so its stored name is compared instead.
        // FindMemberByName skips such members, so a name can be a member here and still give null
        // there.
        const cGameActor* actor = mMembers[i].mActor.Get();
        if (std::strcmp(actor != nullptr ? CharacterName(actor) : mMembers[i].mName, name) == 0) return true;
    }
    return false;
}

cGameActor* cNPCPartyManager::FindMemberByName(const char* name) const {
    for (int32_t i = 0; name != nullptr && i < mMemberCount; ++i) {
        cGameActor* actor = mMembers[i].mActor.Get();
        if (actor != nullptr && std::strcmp(CharacterName(actor), name) == 0) return actor;
    }
    return nullptr;
}

// GetFirstDeliverable applies the same conditions and must be changed along with this: it gives
// null exactly when the count is 0.
int32_t cNPCPartyManager::CountDeliverable() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mMemberCount; ++i) {
        const cSurvivorItem* survivor = SurvivorOf(mMembers[i].mActor.Get());
        count += survivor != nullptr && mMembers[i].mLeftBehind == 0 && !survivor->mNoHUDorPP ? 1 : 0;
    }
    return count;
}

cGameActor* cNPCPartyManager::GetFirstDeliverable() const {
    for (int32_t i = 0; i < mMemberCount; ++i) {
        cGameActor* actor = mMembers[i].mActor.Get();
        const cSurvivorItem* survivor = SurvivorOf(actor);
        if (survivor != nullptr && mMembers[i].mLeftBehind == 0 && !survivor->mNoHUDorPP) return actor;
    }
    return nullptr;
}

// The loop doesn't stop at a match, so the last member who has an actor and isn't in pre-join
// becomes leader. With none, the handle stays clear.
void cNPCPartyManager::UpdateChainLeader() {
    mChainLeader.Clear();
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (mMembers[i].mPrejoin == 0 && mMembers[i].mActor.Get() != nullptr) mChainLeader = mMembers[i].mActor;
}

// True for an existing member as well, whose pre-join it ends; a caller that needs to know whether
// the NPC is new must ask beforehand. False means a null actor or a full list.
bool cNPCPartyManager::Join(cGameActor* actor) {
    if (actor == nullptr) return false;
    const int32_t index = IndexOf(actor);
    if (index >= 0) {
        mMembers[index].mPrejoin = 0;
        UpdateChainLeader();
        return true;
    }
    if (mMemberCount >= NUM_MEMBERS) return false;
    cNPCPartyWorld* world = GetWorld();
    tPartyMemberRecord& record = mMembers[mMemberCount];
    // The slot may still hold an old record, since OnResetForReload only sets the count to 0.
    record = tPartyMemberRecord();
    record.mActor = tActorHandle::Of(actor);
    SetName(record.mName, CharacterName(actor));
    // SetPartyBuff reaches those who are members when it is called, so a newcomer has to get the
    // mode here.
    if (cNPCStatusInfo* status = actor->GetNPCStatusInfo(); status != nullptr && world != nullptr && world->IsPartyBuffOn())
        status->SetGroupMode(1);
    ++mMemberCount;
    SetPartyState(actor, 1);
    SetMoraleActive(actor, true);
    // Tested for equality, so the award is asked for by the join that reaches this number and not
    // by those that go beyond it.
    if (mMemberCount == PARTY_OF_EIGHT && world != nullptr) world->AwardAchievement(ACHIEVEMENT_PARTY_OF_EIGHT);
    UpdateChainLeader();
    return true;
}

// Join takes the NPC as a full member, and only then is it marked as pre-join. The chain leader is
// found a second time because Join may just have chosen this NPC. An existing member goes back to
// pre-join.
bool cNPCPartyManager::AddMember(cGameActor* actor) {
    if (!Join(actor)) return false;
    mMembers[IndexOf(actor)].mPrejoin = 1;
    UpdateChainLeader();
    // The one survivor who carries money counts the seconds towards its reaction.
    const cNPCItem* item = actor->GetSpawnCharacter();
    // 0 starts the timer, which Init leaves at -1, where UpdateMoney does nothing.
    if (item != nullptr && item->mDisplayName == MONEY_CARRIER_NAME_ID) mMoneyTimer = 0.0f;
    return true;
}

// A member's morale is tested, and it takes the party's reactions, only while it is in the party.
void cNPCPartyManager::SetMoraleActive(cGameActor* actor, bool active) {
    if (cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr) {
        status->mSurvivor.mMoraleActive = active;
        status->mSurvivor.mTakesReactions = active;
    }
}

// Expects a valid index. Morale is switched off while the entry still names its actor; then the
// later entries move down and the freed last one is cleared. Removing index 1 of 4 moves 2 to 1
// and 3 to 2 and clears 3.
void cNPCPartyManager::RemoveAt(int32_t index) {
    SetMoraleActive(mMembers[index].mActor.Get(), false);
    for (int32_t i = index; i + 1 < mMemberCount; ++i) mMembers[i] = mMembers[i + 1];
    mMembers[mMemberCount - 1] = tPartyMemberRecord();
    --mMemberCount;
    // A cursor past the new end starts over: from -1, UpdateFocus tries index 0 first.
    if (mFocusCursor >= mMemberCount) mFocusCursor = -1;
}

// With an actor, nameHash is ignored. With a null actor the hash of the name decides, which also
// finds members left behind by their stored name. Returns whether a record was removed.
bool cNPCPartyManager::RemoveMember(cGameActor* actor, uint32_t nameHash) {
    int32_t index = -1;
    if (actor != nullptr) {
        index = IndexOf(actor);
        if (index >= 0) {
            if (cNPCStatusInfo* status = actor->GetNPCStatusInfo()) status->SetGroupMode(0);
            cNPCPartyWorld* world = GetWorld();
            if (world != nullptr && world->IsPartyBuffOn()) world->ResetNature(actor);
        }
    } else {
        for (int32_t i = 0; i < mMemberCount && index < 0; ++i) {
            const cGameActor* member = mMembers[i].mActor.Get();
            const char* name = member != nullptr ? CharacterName(member) : mMembers[i].mName;
            if (HashName(name) == nameHash) index = i;
        }
    }
    if (index >= 0) RemoveAt(index);
    UpdateChainLeader();
    return index >= 0;
}

// Touches the party state only on request; an actor outside the party is left alone, state
// included.
void cNPCPartyManager::Drop(cGameActor* actor, bool clearPartyState) {
    const int32_t index = IndexOf(actor);
    if (index < 0) return;
    if (clearPartyState) SetPartyState(actor, 0);
    RemoveAt(index);
    UpdateChainLeader();
}

// Keeps the record but replaces its actor by a copy of its state, which must be read before the
// handle is cleared. A record whose actor is already gone keeps what it had. The count doesn't
// change, so StoreParty can call this while looping over the indexes.
bool cNPCPartyManager::LeaveBehind(int32_t index, int32_t level) {
    if (index < 0 || index >= mMemberCount) return false;
    tPartyMemberRecord& record = mMembers[index];
    if (cGameActor* actor = record.mActor.Get()) {
        record.mPosition = actor->GetPosition();
        record.mHealth = actor->GetStatusInfo().GetHealth();
        record.mActivity = ActivityOf(actor);
        SetName(record.mName, CharacterName(actor));
        if (cNPCPartyWorld* world = GetWorld()) {
            world->GetFollowItem(actor, record.mFollowItemName, &record.mFollowDistance);
            // Without a held item the name and value are blanked, so that RestoreParty doesn't
            // hand out one from an earlier time.
            if (!world->GetHeldItem(actor, record.mHeldItemName, &record.mHeldItemValue)) {
                SetName(record.mHeldItemName, "");
                record.mHeldItemValue = 0;
            }
        }
    }
    record.mActor.Clear();
    record.mLeftBehind = 1;
    // STORED_LEVEL spares the record the health loss in UpdateOncePerSecond and lets RestoreParty
    // bring it back; with another level it loses health and isn't restored.
    record.mLevel = level;
    UpdateChainLeader();
    return true;
}

// ---- The doomed survivors ----

bool cNPCPartyManager::AddDoomedSurvivor(const char* name, int32_t deadline) {
    if (name == nullptr || name[0] == '\0') return false;
    for (tDoomedSurvivor& entry : mDoomed) {
        if (entry.mName[0] != '\0') continue;
        SetName(entry.mName, name);
        entry.mDeadline = deadline;
        return true;
    }
    return false;
}

bool cNPCPartyManager::RemoveDoomedSurvivor(uint32_t nameHash) {
    for (int32_t i = 0; i < NUM_DOOMED; ++i) {
        // Free entries are skipped before the hash is compared, so that they can't match. Just the
        // first match is removed and the gap closed.
        if (mDoomed[i].mName[0] == '\0' || HashName(mDoomed[i].mName) != nameHash) continue;
        for (int32_t j = i; j + 1 < NUM_DOOMED; ++j) mDoomed[j] = mDoomed[j + 1];
        mDoomed[NUM_DOOMED - 1] = tDoomedSurvivor();
        return true;
    }
    return false;
}

// The world must accept the doom first; if it refuses, both lists stay as they are. Removal goes
// by hash, since the survivor may have no actor.
void cNPCPartyManager::DoomSurvivor(uint32_t nameHash) {
    cNPCPartyWorld* world = GetWorld();
    if (world == nullptr || !world->DoomRecord(nameHash)) return;
    RemoveMember(nullptr, nameHash);
    RemoveDoomedSurvivor(nameHash);
}

// ---- The commands ----

void cNPCPartyManager::SetPartyBuff(bool on) {
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (cNPCStatusInfo* status = mMembers[i].mActor.Get() ? mMembers[i].mActor.Get()->GetNPCStatusInfo() : nullptr)
            status->SetGroupMode(on ? 1 : 0);
}

// A follow order cancels the last go-to order, so the destination is cleared even when there is no
// player to follow. Busy members are passed over.
void cNPCPartyManager::OnPartyFollow(cGameActor* player) {
    mDestination = COORD3(0.0f, 0.0f, 0.0f);
    mDestinationSet = 0;
    if (player == nullptr) return;
    cGameActor* chain = mChainLeader.Get();
    const float now = SceneSeconds();
    for (int32_t i = 0; i < mMemberCount; ++i) {
        cGameActor* npc = Commanded(i);
        if (npc == nullptr || IsBusy(npc, now)) continue;
        cNPCStatusInfo& status = *npc->GetNPCStatusInfo();
        // In chain mode the members follow the chain leader and he follows the player; without the
        // npc != chain test he would follow himself. With no chain leader they follow the player.
        cGameActor* leader = sChainFollow && chain != nullptr && npc != chain ? chain : player;
        // A requested animation state is withdrawn, except PENDING_STATE_KEPT, which outlasts the
        // order.
        if (status.mAnimRequest.mState != PENDING_STATE_KEPT) status.mAnimRequest.mState = NO_ANIM_STATE;
        Follow(npc, leader);
    }
}

// Looks for a place on the navigation mesh, first along a line from the point towards the player,
// then on rings around the point. If both fail it returns the last probe of the line, which wasn't
// on the mesh; without a world it returns the point itself.
COORD3 cNPCPartyManager::FindGoToTarget(const COORD3& playerPosition, const COORD3& point) const {
    cNPCPartyWorld* world = GetWorld();
    if (world == nullptr) return point;
    // A twentieth of the way, but at most 1 long. With the player 10 away the step is 0.5 and the
    // probes run from 0 to 9.5; with 60 away it would be 3, is cut to 1, and they run from 0 to
    // 19.
    COORD3 step = (playerPosition - point) * 0.05f;
    const float length = step.Length();
    if (length > 1.0f) step = step * (1.0f / length);
    COORD3 candidate = point;
    COORD3 last = point;
    for (int32_t i = 0; i < 20; ++i) {
        // The ground and mesh tests work on a copy, so the heights they find don't bend the line.
        COORD3 probe = candidate;
        if (world->FindGround(&probe)) probe.y += 0.1f;
        last = probe;
        if (world->IsOnNavMesh(&probe)) return probe;
        candidate = candidate + step;
    }
    for (int32_t ring = 0; ring < 10; ++ring) {
        // Radii run from 0.5 to 5. A ring is tried in full and its hit closest to the point taken,
        // so a smaller ring beats a larger one.
        const float radius = static_cast<float>(ring + 1) * 0.5f;
        bool found = false;
        COORD3 best = point;
        float bestDistance = FLT_MAX;
        for (int32_t k = 0; k < 5; ++k) {
            // (0, 0, radius) turned about the vertical axis.
            const float angle = static_cast<float>(ring) * 0.4f + static_cast<float>(k) * 1.2566371f;
            COORD3 probe(point.x + radius * std::sin(angle), point.y, point.z + radius * std::cos(angle));
            if (world->FindGround(&probe)) probe.y += 0.1f;
            if (!world->IsOnNavMesh(&probe)) continue;
            const float distance = DistanceSquared(probe, point);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = probe;
                found = true;
            }
        }
        if (found) return best;
    }
    return last;
}

// The point as given is kept for the debug output, while the members are sent to the target found
// for it. An empty party leaves the old destination as it was.
void cNPCPartyManager::OnPartyGoTo(cGameActor* player, const COORD3& point) {
    if (mMemberCount == 0) return;
    mDestination = point;
    mDestinationSet = 1;
    if (player == nullptr) return;
    const COORD3 target = FindGoToTarget(player->GetPosition(), point);
    cGameActor* chain = mChainLeader.Get();
    const float now = SceneSeconds();
    for (int32_t i = 0; i < mMemberCount; ++i) {
        cGameActor* npc = Commanded(i);
        if (npc == nullptr) continue;
        cNPCStatusInfo& status = *npc->GetNPCStatusInfo();
        const cSurvivorItem* survivor = SurvivorOf(npc);
        // Comes before the busy test, so such a survivor refuses even while busy and isn't sent to
        // the point.
        if (survivor != nullptr && survivor->mShoppingSpreeBehavior) {
            tPostedReaction refusal;
            refusal.mAnimation = REFUSAL_STATE;
            refusal.mDuration = REFUSAL_SECONDS;
            status.mSurvivor.SetStateWithTimer(refusal);
            continue;
        }
        if (IsBusy(npc, now)) continue;
        if (sChainFollow && npc != chain) {
            Follow(npc, chain);
            continue;
        }
        // The follow target is cleared so that the NPC has no leader while it goes to its own
        // spot. Members sent by one order share the same target.
        status.mSurvivor.mFollowTarget = nullptr;
        status.mSurvivor.SetActivity(ACTIVITY_GOTO_POINT);
        status.mOwnSpot = target;
        status.mAnimRequest.mState = NO_ANIM_STATE;
        status.mAnimRequest.mPosition = COORD3(-99999.0f, -99999.0f, -99999.0f);
    }
}

// ---- The story's store and restore ----

void cNPCPartyManager::StoreParty() {
    cNPCPartyWorld* world = GetWorld();
    for (int32_t i = 0; i < mMemberCount; ++i) {
        cGameActor* actor = mMembers[i].mActor.Get();
        if (actor == nullptr) continue;
        cGameActor* carrier = actor->GetStatusInfo().mCarrier.Get();
        if (carrier != nullptr && world != nullptr) world->ReleaseCarried(carrier, actor);
        LeaveBehind(i, STORED_LEVEL);
        if (world != nullptr) world->DestroyNPC(actor);
    }
    // NPCs in a special state of their own would be left standing without their scene: they go too.
    for (int32_t slot = 0; world != nullptr && slot < NUM_MEMBERS; ++slot) {
        cGameActor* npc = world->GetNPC(slot);
        const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
        // This walks the world's slots, not the members, whose handles the loop above has cleared.
        if (status != nullptr && npc->IsActive() && npc->IsPlayerControlState0() && status->mAIPart.mSpecialState != 0)
            world->DestroyNPC(npc);
    }
}

// Brings back the records at STORED_LEVEL; those left behind at another level stay away. If the
// spawn fails, the mark is still taken off, so a later call doesn't try that record again.
void cNPCPartyManager::RestoreParty() {
    cNPCPartyWorld* world = GetWorld();
    if (world == nullptr) return;
    for (int32_t i = 0; i < mMemberCount; ++i) {
        tPartyMemberRecord& record = mMembers[i];
        if (record.mLeftBehind == 0 || record.mLevel != STORED_LEVEL) continue;
        cGameActor* npc = world->SpawnNPC(record.mName, record.mPosition, 0.0f, record.mHeldItemName,
                                          record.mHeldItemValue);
        if (npc != nullptr) {
            npc->GetStatusInfo().SetHealth(record.mHealth);
            world->SetFollowItem(npc, record.mFollowItemName, record.mFollowDistance);
            record.mActor = tActorHandle::Of(npc);
            SetPartyState(npc, 1);
            // The stored mActivity isn't used here: a restored member starts idle.
            if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mSurvivor.SetActivity(ACTIVITY_IDLE);
        }
        record.mLeftBehind = 0;
        record.mLevel = NO_LEVEL;
    }
    UpdateChainLeader();
}

// ---- The AI events ----

void cNPCPartyManager::Init() {
    for (tPartyMemberRecord& record : mMembers) record = tPartyMemberRecord();
    for (tDoomedSurvivor& entry : mDoomed) entry = tDoomedSurvivor();
    mMemberCount = 0;
    mDestination = COORD3(0.0f, 0.0f, 0.0f);
    mDestinationSet = 0;
    mSecondTimer = 0.0f;
    // -1 means that the timer is off, whereas 0 would let it run. For the focus cursor, -1 means
    // no member yet.
    mMoneyTimer = -1.0f;
    mChainLeader.Clear();
    mFocusCursor = -1;
    mFocusActor.Clear();
    mFocusTimer = 0.0f;
    mVehicleFlag = 0;
}

// Membership is asked before Join, which returns true for old and new members alike. For an old
// one the call just ends the pre-join; a new one also gets the follow order and its animation
// banks. quiet holds back the reaction alone.
void cNPCPartyManager::OnNPCJoinParty(cGameActor* npc, bool quiet) {
    const bool wasMember = IsMember(npc);
    if (!Join(npc) || wasMember) return;
    cNPCPartyWorld* world = GetWorld();
    cGameActor* player = world != nullptr ? world->GetLocalPlayer() : nullptr;
    if (!quiet && world != nullptr) world->SendReaction(REACTION_JOINED, npc, nullptr);
    Follow(npc, player);
    cHumanStatusInfo& status = npc->GetStatusInfo();
    for (bool& request : status.mPartyMarks) request = false;
    // A member's own animations are no longer loaded by its behaviours once it has joined.
    if (const cSurvivorItem* survivor = SurvivorOf(npc))
        for (int32_t i = 0; i < survivor->GetBehaviourCount(); ++i) {
            cSurvivorBehaviourItem* behaviour = survivor->GetBehaviour(i);
            const cAnimationBehaviour* animation = behaviour != nullptr ? behaviour->AsAnimation() : nullptr;
            if (animation != nullptr && animation->LoadsOnJoin()) animation->RequestBank();
        }
}

// RemoveMember doesn't touch the activity, so the NPC is still marked as rescued once it is out of
// the party.
void cNPCPartyManager::OnSurvivorDelivered(cGameActor* npc) {
    if (cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr)
        status->mSurvivor.SetActivity(ACTIVITY_RESCUED);
    RemoveMember(npc, 0);
}

// A hit with random damage goes to an actor who has a vehicle, player or not. The reactions of the
// living members are sent only if the actor is a player.
void cNPCPartyManager::OnPlayerVehicleChange(cGameActor* player) {
    cNPCPartyWorld* world = GetWorld();
    if (player == nullptr || world == nullptr) return;
    if (cVehicle* vehicle = player->GetStatusInfo().GetVehicle()) {
        cGameActor* user = vehicle->GetDriver() != nullptr ? vehicle->GetDriver() : player;
        tHitInfo hit(nullptr, user, player, vehicle->GetOwner(), VEHICLE_HIT_KIND, player->GetHeading(),
                     player->GetPosition());
        hit.mDamage = world->RandomRange(VEHICLE_HIT_LOW, VEHICLE_HIT_HIGH);
        world->ProcessHit(hit);
    }
    if (!player->IsPlayer()) return;
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (cGameActor* npc = Commanded(i); npc != nullptr && npc->GetStatusInfo().GetHealth() > 0.0f)
            world->SendReaction(REACTION_VEHICLE, npc, player);
}

// Each link may be missing, so null runs down the chain: a prop that isn't dynamic, has no
// extension, isn't pushable or has no pusher ends in nothing being done.
void cNPCPartyManager::OnPropDestroyed(cProp* prop) {
    cDynamicProp* dynamic = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
    cDynamicPropExtension* extension = dynamic != nullptr ? dynamic->GetExtension() : nullptr;
    const cPushable* pushable = extension != nullptr ? extension->AsPushable() : nullptr;
    cGameActor* pusher = pushable != nullptr ? pushable->GetPusher() : nullptr;
    cNPCPartyWorld* world = GetWorld();
    if (pusher != nullptr && world != nullptr) world->LetGoOfPushable(pusher, dynamic);
}

// The dead member is removed first, so the loop below doesn't reach it. Its doomed entry goes too,
// or the deadline would go on running. The reaction is sent even when the actor wasn't a member.
void cNPCPartyManager::OnMemberKilled(cGameActor* actor) {
    if (actor == nullptr) return;
    RemoveMember(actor, 0);
    RemoveDoomedSurvivor(HashName(CharacterName(actor)));
    cNPCPartyWorld* world = GetWorld();
    if (world == nullptr) return;
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (cGameActor* npc = Commanded(i); npc != nullptr && npc->GetStatusInfo().GetHealth() > 0.0f)
            world->SendReaction(REACTION_MEMBER_KILLED, npc, actor);
}

// Does less than Init: old records stay behind a count of 0, and the doomed survivors and timers
// are kept.
void cNPCPartyManager::OnResetForReload() {
    mMemberCount = 0;
    mFocusCursor = -1;
    mFocusActor.Clear();
    mChainLeader.Clear();
    mDestination = COORD3(0.0f, 0.0f, 0.0f);
    mDestinationSet = 0;
}

// Members who followed the departed player are given to the local one; others keep their leader.
// The early return for an unknown player also keeps null from matching members without a follow
// target.
void cNPCPartyManager::OnPlayerLeftSession(int32_t player) {
    cNPCPartyWorld* world = GetWorld();
    cGameActor* gone = world != nullptr ? world->GetPlayer(player) : nullptr;
    cGameActor* local = world != nullptr ? world->GetLocalPlayer() : nullptr;
    if (gone == nullptr) return;
    for (int32_t i = 0; i < mMemberCount; ++i)
        if (cNPCStatusInfo* status = mMembers[i].mActor.Get() ? mMembers[i].mActor.Get()->GetNPCStatusInfo() : nullptr)
            if (status->mSurvivor.mFollowTarget == gone) status->mSurvivor.mFollowTarget = local;
}

void cNPCPartyManager::UpdateFocus(float seconds) {
    if (mFocusTimer > 0.0f) mFocusTimer -= seconds;
    if (mFocusTimer > 0.0f) return;
    mFocusTimer = FOCUS_SECONDS;
    // The search begins after the current member and comes back to him last: cursor 2 of 4 tries
    // 3, 0, 1, 2. In an empty party the loop doesn't run, so nothing is divided by 0.
    for (int32_t step = 1; step <= mMemberCount; ++step) {
        const int32_t index = (mFocusCursor + step) % mMemberCount;
        if (cGameActor* actor = mMembers[index].mActor.Get()) {
            mFocusCursor = index;
            mFocusActor = tActorHandle::Of(actor);
            return;
        }
    }
    mFocusCursor = -1;
    mFocusActor.Clear();
}

// Health falls on every machine, but just the host or an offline game sends the doom. The record
// isn't removed here, so the doom is sent again each time until it is gone.
void cNPCPartyManager::UpdateOncePerSecond() {
    cNPCPartyWorld* world = GetWorld();
    if (world == nullptr) return;
    const bool decides = world->IsHostOrOffline();
    for (int32_t i = 0; i < mMemberCount; ++i) {
        tPartyMemberRecord& record = mMembers[i];
        if (record.mLeftBehind == 0 || record.mLevel == STORED_LEVEL) continue;
        record.mHealth -= LEFT_BEHIND_LOSS;
        if (record.mHealth <= 0.0f && decides) world->SendDoom(HashName(record.mName));
    }
    const int32_t now = world->GetWholeSeconds();
    // While an NPC of that name can be found, an expired entry waits and is tested again the next
    // second.
    for (const tDoomedSurvivor& entry : mDoomed)
        if (entry.mName[0] != '\0' && decides && now >= entry.mDeadline && world->FindNPC(entry.mName) == nullptr)
            world->SendDoom(HashName(entry.mName));
}

// The money carrier's timer runs while it moves; every ten seconds its case may rattle.
void cNPCPartyManager::UpdateMoney(float seconds) {
    if (mMoneyTimer <= -1.0f) return;
    cGameActor* carrier = nullptr;
    for (int32_t i = 0; i < mMemberCount && carrier == nullptr; ++i) {
        cGameActor* actor = mMembers[i].mActor.Get();
        const cNPCItem* item = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
        if (item != nullptr && item->mDisplayName == MONEY_CARRIER_NAME_ID) carrier = actor;
    }
    // The timer stands still, keeping its value, while the carrier is away or outside this
    // animation set.
    if (carrier == nullptr || !carrier->GetStatusInfo().IsInAnimStateSet298()) return;
    mMoneyTimer += seconds;
    if (mMoneyTimer < MONEY_SECONDS) return;
    if (cNPCPartyWorld* world = GetWorld()) world->PlayMoneyReaction(carrier);
    mMoneyTimer = 0.0f;
}

// The money timer runs before the early return, so it sees each frame. The second timer goes back
// to 0, not down by 1: a frame of 2.5 seconds costs those left behind one loss, not two.
void cNPCPartyManager::Update(float seconds) {
    UpdateFocus(seconds);
    mSecondTimer += seconds;
    UpdateMoney(seconds);
    if (mSecondTimer < 1.0f) return;
    mSecondTimer = 0.0f;
    UpdateOncePerSecond();
}

// ---- Debug output ----

void cNPCPartyManager::Render(int32_t) {
    cDebugRender* render = sDebug ? GetDebugRender() : nullptr;
    if (render == nullptr || mDestinationSet == 0) return;
    static constexpr float COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float fullCircle = -1.0f;
    render->DrawCircle(mDestination, 0.0f, DESTINATION_MARKER_RADIUS, &fullCircle, COLOUR, 0.0f, 0);
}

// Writes labels in the world at each live member, then a list on the screen. The list moves the
// caller's cursor down, so text written after it goes below.
void cNPCPartyManager::DebugText(int32_t, tDebugTextCursor* cursor, float lineHeight) {
    cDebugRender* render = sDebug ? GetDebugRender() : nullptr;
    if (render == nullptr || cursor == nullptr) return;
    const char* yes = "Yes";
    const char* no = "No";
    char line[96];
    for (int32_t i = 0; i < mMemberCount; ++i) {
        const cGameActor* actor = mMembers[i].mActor.Get();
        const cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
        if (status == nullptr) continue;
        const COORD3 at = actor->GetPosition();
        // A member's labels share one world position; the offset grows by a line height with each
        // and keeps them apart.
        float offset[2] = {0.0f, 0.0f};
        auto label = [&](const char* text) {
            render->DrawText3D(text, at.x, at.y, at.z, 1.0f, 1.0f, 1.0f, 1.0f, offset);
            offset[1] += cDebugRender::GetLineHeight();
        };
        label("Survivor Manager ");
        std::snprintf(line, sizeof(line), "Destination Point Set: %s", mDestinationSet != 0 ? yes : no);
        label(line);
        std::snprintf(line, sizeof(line), "Destination: [%3.2f, %3.2f, %3.2f]", static_cast<double>(mDestination.x),
                      static_cast<double>(mDestination.y), static_cast<double>(mDestination.z));
        label(line);
        std::snprintf(line, sizeof(line), "Keep Zombies Alive Around This Guy: %s",
                      mFocusActor.Get() == actor ? yes : no);
        label(line);
        std::snprintf(line, sizeof(line), "Grappled: %s", status->mGrappled ? yes : no);
        label(line);
    }
    auto write = [&](const char* text) {
        render->DrawText(cursor->mX, cursor->mY, 1.0f, 1.0f, 1.0f, 1.0f, text, 0.0f, false, 1.0f);
        cursor->mY += lineHeight;
    };
    write("NPC Party:");
    for (int32_t i = 0; i < mMemberCount; ++i) {
        const cGameActor* actor = mMembers[i].mActor.Get();
        std::snprintf(line, sizeof(line), "%i : %i : %s", i, ActivityOf(actor),
                      actor != nullptr ? CharacterName(actor) : mMembers[i].mName);
        write(line);
    }
}

// ---- The straggler test ----

namespace {

// The squared distance to the nearest player; the largest float without players.
float NearestPlayer(const COORD3& position, const COORD3* players, int32_t numPlayers) {
    float nearest = FLT_MAX;
    for (int32_t i = 0; i < numPlayers; ++i) {
        const float distance = DistanceSquared(position, players[i]);
        if (distance < nearest) nearest = distance;
    }
    return nearest;
}

}  // namespace

// Returns one bit per slot. An absent member has its bit set, a busy or gathered one has it clear.
// One of the rest is a straggler when it is too far from the players or from its target and no
// companion covers it.
uint32_t cNPCPartyManager::FindStragglers(const tPartyMemberState (&members)[NUM_MEMBERS], const COORD3* players,
                                          int32_t numPlayers, bool gathering) {
    if (!players) numPlayers = 0;
    float nearest[NUM_MEMBERS];
    // Needed in full before the main loop, since the cover test also looks at members further down
    // the list. The distances are squares, so the limits are squared too.
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) nearest[i] = NearestPlayer(members[i].mPosition, players, numPlayers);
    uint32_t bits = 0;
    for (int32_t i = 0; i < NUM_MEMBERS; ++i) {
        const tPartyMemberState& member = members[i];
        if (!member.mPresent) {
            bits |= 1u << i;
            continue;
        }
        if (member.mBusy || member.mGathered) continue;
        // While gathering, the distance to the players counts only for members with
        // GATHER_ACTIVITY. Without players the distance is FLT_MAX.
        const bool farFromPlayers = gathering ? member.mActivity == GATHER_ACTIVITY &&
                                                    nearest[i] > GATHER_STRAGGLE_DISTANCE * GATHER_STRAGGLE_DISTANCE
                                              : nearest[i] > STRAGGLE_DISTANCE * STRAGGLE_DISTANCE;
        const bool farFromTarget =
            DistanceSquared(member.mPosition, member.mTarget) > TARGET_STRAGGLE_DISTANCE * TARGET_STRAGGLE_DISTANCE;
        if (!farFromPlayers && !farFromTarget) continue;
        bool covered = false;
        for (int32_t j = 0; j < NUM_MEMBERS && !covered; ++j) {
            if (j == i || !members[j].mPresent) continue;
            // Of two members close together at 30 and 32 from the player, both too far, the first
            // covers the second, as 900 < 1024, and only the first gets a bit. The comparison is
            // strict so that two at equal distance don't cover each other and both drop out.
            covered = DistanceSquared(member.mPosition, members[j].mPosition) <= COVER_DISTANCE * COVER_DISTANCE &&
                      nearest[j] < nearest[i];
        }
        if (!covered) bits |= 1u << i;
    }
    return bits;
}
