// The AI manager's per-frame actor rules over the scene's zombies, players and NPCs: zombie contact,
// zombie push-aside and survivor separation. They write velocities and push requests only.
#include <algorithm>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t MAX_CONTACTS_PER_ZOMBIE = 16;
// One local player plus the ten NPC slots, so the pusher array can hold every candidate.
constexpr int32_t MAX_PUSHERS = 11;
constexpr int32_t NUM_NPC_SLOTS = 10;
constexpr int32_t NUM_PLAYER_SLOTS = 4;
constexpr float MAX_SETTLE_TIME = 1.0f;
// While this animation event plays the player shoves zombies as if carrying.
constexpr uint32_t ANIM_EVENT_SHOVE = 0x94560f48u;

// Whether the local player pushes zombies this frame; a zombie it grapples is not pushed.
bool IsPushingPlayer(const cGameActor& player, const cZombieInfo** excluded) {
    // Only the grapple branch writes the excluded zombie, so the caller must start it at null. If
    // no zombie is recorded as grappled it stays null, and then no zombie is left out.
    const cHumanStatusInfo& status = player.GetStatusInfo();
    const bool set158 = status.IsInAnimStateSet158();
    if (status.IsInAnimState188() || status.IsInAnimStateSet305()) {
        *excluded = status.mGrappledZombie;
        return true;
    }
    // State set 158 cancels only the carrying and the animation event cases; each of the other
    // states makes the player push regardless.
    return (status.mCarrying && !set158) || status.IsInAnimState770() || status.IsInAnimStateSet123() ||
           status.IsInAnimStateSet746() || status.IsInAnimStateSet650() || status.IsInAnimState816() ||
           status.IsExtraControllerInState857() || (player.HasActiveAnimEvent(ANIM_EVENT_SHOVE) && !set158);
}

}  // namespace

// Gathers the contacts of each updating zombie through the mZombieContacts callback and lets
// ApplyZombieContact cut the velocity of its body. Without a scene, a zombie manager or that
// callback the rule does nothing.
void cAIManager::ApplyZombieContactRule() {
    const cZombieManager* zombies = mScene ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr || mZombieContacts == nullptr) return;
    for (int32_t n = 0; n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
        // The zombie's own body: the proxy object of the physics entry it walks on.
        cPhysicsProxyObject* body = zombie->mPhysicsProxy != nullptr ? zombie->mPhysicsProxy->mProxy : nullptr;
        // The null tests come before the uses in this same condition, so their order matters. A
        // settle time of exactly 1.0 still passes; anything above leaves the zombie's velocity
        // alone.
        if (update == nullptr || update->mSettleTime > MAX_SETTLE_TIME || body == nullptr ||
            body->GetRigidBody() == nullptr)
            continue;
        tZombieContact contacts[MAX_CONTACTS_PER_ZOMBIE];
        // The callback's result is capped because it is used as the loop bound over a fixed array
        // of 16. A result of zero or less skips the loop.
        const int32_t count =
            std::min(mZombieContacts(zombie, contacts, MAX_CONTACTS_PER_ZOMBIE), MAX_CONTACTS_PER_ZOMBIE);
        for (int32_t c = 0; c < count; ++c) {
            // ApplyZombieContact would hand the velocity back unchanged for other kinds; skipping
            // here spares reading the body.
            if (contacts[c].mKind != tZombieContact::KIND_RIGID) continue;
            // Velocity is read again for each contact rather than once per zombie, so a correction
            // set for an earlier contact is not overwritten from a stale value.
            const COORD3 before = body->GetLinearVelocity();
            const COORD3 after = ApplyZombieContact(body->GetPosition(), before, contacts[c]);
            // Without a time step the velocity is set as it is, and the body woken.
            if (after.x != before.x || after.y != before.y || after.z != before.z) body->SetVelocity(after, 0.0f);
        }
    }
}

// Works in two passes: first collect this frame's pushers, then test each updating zombie against
// all of them. The pushes end up in mProxyPush, not in a velocity.
void cAIManager::ApplyZombiePushAsideRule() {
    if (mScene == nullptr || mScene->GetZombieManager() == nullptr) return;
    tPusher pushers[MAX_PUSHERS];
    int32_t count = 0;
    const cZombieInfo* excluded = nullptr;
    // Only the local user's player is considered, and it goes in first, while the array is certain
    // to have room.
    if (const cGameActor* player = mScene->GetPlayer(mScene->GetLocalUserPlayer())) {
        if (IsPushingPlayer(*player, &excluded)) {
            pushers[count++] = tPusher{player->GetPosition(), tPusher::PLAYER_RADIUS_SQUARED, player->GetHeading(), 1};
        }
    }
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS && count < MAX_PUSHERS; ++slot) {
        const cGameActor* npc = mScene->GetNPC(slot);
        // NPCs of kind 7 never push; kind 9 pushes with the wide radius chosen below.
        if (npc == nullptr || npc->mDormant || npc->mFlagged || npc->mActorKind == 7) continue;
        const float radiusSquared =
            npc->mActorKind == 9 ? tPusher::WIDE_RADIUS_SQUARED : tPusher::PLAYER_RADIUS_SQUARED;
        // The last field is handed to CanBePushed as its argument: 0 for an NPC in player control
        // state 2, otherwise 1 as for the player.
        pushers[count++] = tPusher{npc->GetPosition(), radiusSquared, npc->GetHeading(),
                                   uint8_t(npc->IsPlayerControlState2() ? 0 : 1)};
    }
    if (count == 0) return;
    const cZombieManager& zombies = *mScene->GetZombieManager();
    for (int32_t n = 0; n < zombies.GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies.GetUpdatingZombie(n);
        // A zombie without its update record cannot be marked as pushed, so it is not pushed at all.
        if (zombie == excluded || zombie->GetUpdateInfo() == nullptr) continue;
        // There is no break after a hit, so pushes from several actors add up. Two pushers giving
        // (1, 0, 0) and (-1, 0, 0) cancel out, yet the zombie is still marked as pushed.
        for (int32_t p = 0; p < count; ++p) {
            COORD3 push(0.0f, 0.0f, 0.0f);
            // Asked per pusher because the answer may depend on that pusher's check value. Both
            // tests must pass before push is used.
            if (!zombie->CanBePushed(pushers[p].mPushCheck) ||
                !ComputePushAside(zombie->GetPosition(), pushers[p], &push)) {
                continue;
            }
            // Added to what mProxyPush already holds, not assigned. A zombie straight ahead adds
            // zero but still gets the flag and mode below.
            zombie->mProxyPush = zombie->mProxyPush + push;
            zombie->GetUpdateInfo()->mPushedFlag = 1;
            zombie->GetUpdateInfo()->mPushedMode = 2;
        }
    }
}

// Pairs every active party member with every active player and turns each tSeparation into
// requests on the member's status. Players are not changed by it.
void cAIManager::ApplySurvivorSeparationRule() {
    if (mScene == nullptr) return;
    // Hashed once, on the first call that has a scene, and then compared with each character's
    // name hash.
    static const uint32_t neverFlinches = HashName("cast_zaverud");
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cGameActor* member = mScene->GetNPC(slot);
        if (member == nullptr || member->mDormant || member->mFlagged || !member->GetStatusInfo().mPartyMember)
            continue;
        cHumanStatusInfo& status = member->GetStatusInfo();
        for (int32_t index = 0; index < NUM_PLAYER_SLOTS; ++index) {
            const cGameActor* player = mScene->GetPlayer(index);
            if (player == nullptr || player->mDormant || player->mFlagged) continue;
            tSeparationInput input;
            input.mPlayer = player->GetPosition();
            input.mPlayerHeading = player->GetHeading();
            input.mSurvivor = member->GetPosition();
            // The wide states are read from the survivor, the shove states from the player;
            // swapping them would change both the distances and the flinch test.
            input.mSurvivorInWideStates = status.IsInAnimStateSet21();
            input.mPlayerInShoveStates = player->GetStatusInfo().IsInAnimStateSet298();
            input.mSurvivorDown = member->IsDown();
            const cNPCItem* character = member->GetSpawnCharacter();
            // A member without a spawn character counts as one that can flinch.
            input.mSurvivorNeverFlinches = character != nullptr && character->GetNameHash() == neverFlinches;
            const tSeparation result = ComputeSurvivorSeparation(input);
            // A counter, raised once per close player: a member near two players gains 2 in one
            // call.
            if (result.mRefilterProxy) ++status.mProxyRefilters;
            if (result.mRequestReaction) {
                // One reaction is kept per member, so when several players trigger it the angle
                // from the highest player index remains.
                status.mRequestedReaction = 29;
                status.mRequestedReactionValue = result.mReactionAngle;
            }
            if (result.mPush) status.SetPushRequest(result.mPushVector);
        }
    }
}
