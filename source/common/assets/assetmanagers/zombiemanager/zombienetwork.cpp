// Zombie network ownership and dead reckoning: who decides each zombie, the claims and their
// timers, the contention of two claims, the snapshots sent to the peer and those received from it.
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/onlineai/netauthority.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"

namespace {

using tInfo = tZombieDeadReckonInfo;
using tSnapshot = tZombieDeadReckonSnapshot;

// Ownership lives in the flags and two timers of a zombie's dead reckoning record, and nearly
// everything here reads or changes that record. Received data is checked and stored by
// CacheZombieDeadReckonInfoFromNetwork, then waits until UpdateNetworkOwnership accepts or refuses
// it. An update first claims or renews the zombies being updated here, next settles arrived data
// and runs the timers, and last sends snapshots of zombies still owned here. A claim that is no
// longer renewed, or a peer that goes quiet, loses the zombie when a timer ends.
// ResetAuthorityOfUser frees the zombies of a departed user without that wait.
constexpr int32_t KIND_NONE = 0;
// The one kind that wins a contention; the other kinds back off when they meet each other.
constexpr int32_t KIND_I = 2;
constexpr int32_t LAST_KNOWN_KIND = 2;
constexpr int32_t MOUNTED_BATTLE = 18;
// User numbers run from 0 to 3, the range NetUserName has names for.
constexpr int32_t MAX_USER = 3;

// The kind this machine holds the zombie with, kept in the same flags word as the kind last
// received from the peer, under a separate mask.
int32_t LocalKind(const tInfo& record) {
    return static_cast<int32_t>((record.mFlags & tInfo::OWNERSHIP_KIND_MASK) >> tInfo::OWNERSHIP_KIND_SHIFT);
}
int32_t ReceivedKind(const tInfo& record) {
    return static_cast<int32_t>((record.mFlags & tInfo::RECEIVED_KIND_MASK) >> tInfo::RECEIVED_KIND_SHIFT);
}
void SetReceivedKind(tInfo& record, int32_t kind) {
    // Clears the old bits first, then masks the shifted value so that a kind too large for its
    // field cannot spill into neighbouring flags.
    record.mFlags = (record.mFlags & ~tInfo::RECEIVED_KIND_MASK) |
                    ((static_cast<uint32_t>(kind) << tInfo::RECEIVED_KIND_SHIFT) & tInfo::RECEIVED_KIND_MASK);
}
// The two snapshots form a double buffer: the flag picks the one in use and this returns the
// other. With the flag clear, slot 1 is incoming; flipping the flag makes slot 1 current and slot
// 0 the next to be filled.
tSnapshot& IncomingSnapshot(tInfo& record) {
    return record.mSnapshots[(record.mFlags & tInfo::CURRENT_SNAPSHOT) != 0 ? 0 : 1];
}

// A missing scene, AI manager, battle manager or battle counts as not running.
bool IsMountedBattleRunning(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetBattle(MOUNTED_BATTLE) : nullptr;
    return battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING;
}

// A random backoff in [0, 5) seconds from stream 3.
float DrawBackoff() {
    // Adding 1.0 to the largest random value keeps the fraction below one. A draw halfway through
    // the range gives 0.5, half of MAX_BACKOFF_SECONDS.
    const double fraction = static_cast<double>(Rand(cZombieManager::BACKOFF_STREAM)) /
                            (static_cast<double>(RandMax(cZombieManager::BACKOFF_STREAM)) + 1.0);
    return static_cast<float>(fraction * cZombieManager::MAX_BACKOFF_SECONDS);
}

}  // namespace

// For log text: user 0 gives U1, user 3 gives U4, and any other number, such as that of no owner,
// gives UN.
const char* cZombieManager::NetUserName(int32_t user) {
    static const char* const NAMES[] = {"U1", "U2", "U3", "U4"};
    return user >= 0 && user <= MAX_USER ? NAMES[user] : "UN";
}

// The kind is the index into the letters, so 2 gives I; a value outside 0 to 2 gives an asterisk
// instead of reading past the array.
char cZombieManager::NetOwnershipLetter(int32_t kind) {
    static const char LETTERS[] = {'N', 'P', 'I'};
    return kind >= 0 && kind <= LAST_KNOWN_KIND ? LETTERS[kind] : '*';
}

// The single place here through which owners are changed. When SetNetAuthority returns true the
// position blend is dropped as well, so a blend begun under the former owner does not carry on. A
// zombie without a record is left alone.
void cZombieManager::SetZombieAuthority(cZombieInfo& zombie, int32_t user) {
    tInfo* record = zombie.GetDeadReckonInfo();
    if (record == nullptr) return;
    // The zombie renderer's owner marking would be refreshed here; it draws no such marking yet.
    if (SetNetAuthority(record->mFlags, user)) record->mFlags &= ~tInfo::POSITION_BLEND;
}

void cZombieManager::UpdateNetworkZombies(float dt) {
    if (mZombies == nullptr) return;
    // Ownership is settled before sending, so a zombie lost or released in this update is no
    // longer sent as ours.
    UpdateNetworkOwnership(dt);
    SendDeadReckoning();
}

void cZombieManager::UpdateNetworkOwnership(float dt) {
    if (mZombies == nullptr) return;
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
// Expands to the four arguments that the "Zombie(%d %s L%c R%c)" part of the log formats takes. It
// evaluates its parameters more than once, so pass plain variables.
#define ZOMBIE_NET_ARGS(zombie, record)                                                                  \
    (zombie).GetZombieIndex(), NetUserName((record).GetOwner()), NetOwnershipLetter(LocalKind(record)), \
        NetOwnershipLetter(ReceivedKind(record))

    // Claims: this machine takes what it updates and nobody owns, and keeps what it owns.
    for (int32_t n = 0; n < mUpdatingCount; ++n) {
        cZombieInfo* zombie = mUpdating[n];
        tInfo* record = zombie != nullptr ? zombie->GetDeadReckonInfo() : nullptr;
        if (record == nullptr) continue;
        if (GetPoolOfZombie(zombie->GetZombieIndex()) == SHARED_POOL) {
            // Shared-pool zombies are taken without looking at the present owner, because they are
            // not contended between machines.
            SetZombieAuthority(*zombie, local);
            if (local == NET_AUTHORITY_NONE) record->mFlags &= ~tInfo::BACKOFF;
            record->mAuthorityTimer = SHARED_POOL_AUTHORITY_SECONDS;
        } else if (record->GetOwner() == NET_AUTHORITY_NONE) {
            // Still waiting after a contention, so it must not be claimed until the second loop
            // ends the backoff.
            if ((record->mFlags & tInfo::BACKOFF) != 0) continue;
            dbPrintfDisabled("Zombie(%d %s L%c R%c) - new locally owned zombie\n", ZOMBIE_NET_ARGS(*zombie, *record));
            SetZombieAuthority(*zombie, local);
            record->mAuthorityTimer = AUTHORITY_SECONDS;
        } else if (record->GetOwner() == local) {
            // Renewal happens just for zombies in the updating list. One that leaves the list
            // keeps its owner until AUTHORITY_SECONDS have run down in the loop below.
            record->mAuthorityTimer = AUTHORITY_SECONDS;
        }
    }

    // What arrived, and the timers.
    const bool mountedBattle = IsMountedBattleRunning(mScene);
    for (int32_t i = 0; i < mNumZombies; ++i) {
        cZombieInfo& zombie = (*mZombies)[i];
        tInfo* record = zombie.GetDeadReckonInfo();
        if (record == nullptr) continue;
        tInfo& r = *record;
        if (GetPoolOfZombie(i) == SHARED_POOL) {
            // Every machine owns its own shared-pool zombies.
            r.mFlags &= ~tInfo::NETWORK_DATA;
        } else if ((r.mFlags & tInfo::NETWORK_DATA) != 0) {
            // Cleared whatever the outcome, so a packet is judged once; for a zombie not in use
            // the data is simply dropped.
            r.mFlags &= ~tInfo::NETWORK_DATA;
            // With this setting the peer's data is taken without the lock or contention checks,
            // and the zombie is given to the other of users 0 and 1.
            if (zombie.IsInUse() && gConfig.lock_local_remote_zombie_control) {
                r.mFlags ^= tInfo::CURRENT_SNAPSHOT;
                r.mFlags |= tInfo::SNAPSHOT_WAITING;
                zombie.SetUpdating(true, mScene);
                SetZombieAuthority(zombie, local == 0 ? 1 : 0);
                r.mFlags &= ~tInfo::POSITION_BLEND;
            } else if (zombie.IsInUse()) {
                tSnapshot& incoming = IncomingSnapshot(r);
                const int32_t sender = incoming.GetSenderOwner();
                const int32_t senderKind = incoming.GetSenderOwnershipKind();
                // A locked zombie takes data from its present owner and nobody else. Refused data
                // stays in the incoming slot, as the current-snapshot flag is not flipped.
                if ((r.mFlags & tInfo::OWNERSHIP_LOCK) != 0 && sender != r.GetOwner()) {
                    dbPrintfDisabled("OWNERSHIP LOCK RECV: Zombie(%d %s L%c R%c) ... DR(%s R%c)\n",
                                     ZOMBIE_NET_ARGS(zombie, r), NetUserName(sender), NetOwnershipLetter(senderKind));
                } else {
                    dbPrintfDisabled("RECV: Zombie(%d %s L%c R%c) ... DR(%s R%c)\n", ZOMBIE_NET_ARGS(zombie, r),
                                     NetUserName(sender), NetOwnershipLetter(senderKind));
                    // Cleared before the contention is decided; the waiting flag is set again
                    // further down when the data is accepted.
                    r.mFlags &= ~(tInfo::SNAPSHOT_WAITING | tInfo::SNAPSHOT_APPLIED);
                    bool accept = true;
                    // Both machines believe they own the zombie. The rules below must give
                    // matching answers on both sides, or it would end up with two owners or none.
                    if (r.GetOwner() == local) {
                        dbPrintfDisabled("RECV CONTENTION: Zombie(%d %s L%c R%c) ... DR(%s R%c)\n",
                                         ZOMBIE_NET_ARGS(zombie, r), NetUserName(sender),
                                         NetOwnershipLetter(senderKind));
                        const int32_t localKind = LocalKind(r);
                        const bool localI = localKind == KIND_I;
                        const bool remoteI = senderKind == KIND_I;
                        if (localI && remoteI) {
                            // The lower user number wins. With users 0 and 1, user 0 tests 0 >= 1
                            // and keeps the zombie, while user 1 tests 1 >= 0 and accepts the
                            // data, so both agree without another message.
                            accept = local >= sender;
                            dbPrintfDisabled(accept ? "\tCONTENTION: Remote winner, accepting data...\n"
                                                    : "\tCONTENTION: Local winner, discarding data...\n");
                        } else if (localI || remoteI) {
                            // Just one side holds kind I, and that side wins whatever the user
                            // numbers are.
                            accept = remoteI;
                            dbPrintfDisabled(accept ? "\tRemote winner, accepting data...\n"
                                                    : "\tLocal winner, discarding data...\n");
                        } else {
                            dbPrintfDisabled("\tNo winner, backing off -> USER_PLAYER_NONE\n");
                            SetZombieAuthority(zombie, NET_AUTHORITY_NONE);
                            if (zombie.GetState() != ZOMBIESTATE_SLOTFONDLING) zombie.ResetToIdleState();
                            // The wait is random so that two machines backing off from the same
                            // zombie are unlikely to claim it again at the same moment.
                            r.mBackoffTimer = DrawBackoff();
                            r.mFlags |= tInfo::BACKOFF;
                            accept = false;
                        }
                    }
                    if (accept) {
                        if (sender == local) {
                            dbPrintfDisabled(
                                "Zombie(%d %s L%c R%c) - recvd packet, remote user says local user owns zombie!\n",
                                ZOMBIE_NET_ARGS(zombie, r));
                            // Leaves the owner and the current snapshot as they were, and skips
                            // this zombie's timers for this update too.
                            continue;
                        }
                        SetZombieAuthority(zombie, sender);
                        r.mFlags &= ~tInfo::POSITION_BLEND;
                        // An unknown kind is ignored and the previously received one stays.
                        if (senderKind >= KIND_NONE && senderKind <= LAST_KNOWN_KIND) SetReceivedKind(r, senderKind);
                        // For a zombie owned by the peer this flag serves as a lease: each
                        // accepted packet restarts it at AUTHORITY_SECONDS, and if none follows in
                        // time the timer code below frees the zombie.
                        r.mFlags |= tInfo::BACKOFF;
                        r.mFlags ^= tInfo::CURRENT_SNAPSHOT;
                        r.mBackoffTimer = AUTHORITY_SECONDS;
                        // A zombie not being updated here is moved straight to the received place.
                        // One being updated keeps its position for now and has the snapshot marked
                        // as waiting, and mercenaries and looters are not moved while the mounted
                        // battle runs.
                        if (!zombie.GetUpdating() && !(mountedBattle && zombie.IsMercenaryOrLooter())) {
                            const tSnapshot& current = r.GetCurrentSnapshot();
                            zombie.SetHeading(current.mHeading);
                            zombie.SetPosition(current.mPosition, true);
                        }
                        r.mFlags &= ~tInfo::POSITION_BLEND;
                        r.mFlags |= tInfo::SNAPSHOT_WAITING;
                    }
                }
            }
        }

        // A locked zombie runs neither timer, so its ownership cannot time out.
        if ((r.mFlags & tInfo::OWNERSHIP_LOCK) != 0) continue;
        if (r.GetOwner() == local) {
            r.mAuthorityTimer -= dt;
            if (r.mAuthorityTimer <= 0.0f) {
                dbPrintfDisabled("Zombie(%d %s L%c R%c) - local timeout - authority none\n", ZOMBIE_NET_ARGS(zombie, r));
                r.mFlags &= ~tInfo::OWNERSHIP_KIND_MASK;
                zombie.ResetToIdleState();
                SetZombieAuthority(zombie, NET_AUTHORITY_NONE);
                // Without a backoff left over, the claims loop may take the zombie again on the
                // next update.
                r.mFlags &= ~tInfo::BACKOFF;
            }
        }
        if ((r.mFlags & tInfo::BACKOFF) != 0) {
            // A zombie held or in a ragdoll keeps what it has: nobody claims it.
            if (zombie.IsHeldOrRagdoll()) {
                // Restarted at full length, so the countdown begins afresh once the zombie is let
                // go.
                r.mBackoffTimer = AUTHORITY_SECONDS;
            } else {
                r.mBackoffTimer -= dt;
                if (r.mBackoffTimer <= 0.0f) {
                    dbPrintfDisabled(
                        "Zombie(%d %s L%c R%c) - backoff timeout - disabling ownership flag + authority none\n",
                        ZOMBIE_NET_ARGS(zombie, r));
                    SetReceivedKind(r, KIND_NONE);
                    r.mFlags &= ~tInfo::BACKOFF;
                    // Two cases end here. After a contention there is no owner, and clearing the
                    // flag is enough to allow a new claim. After a peer's silence the zombie still
                    // has a remote owner, so it is set idle and freed.
                    if (r.GetOwner() != local && r.GetOwner() != NET_AUTHORITY_NONE) {
                        zombie.ResetToIdleState();
                        SetZombieAuthority(zombie, NET_AUTHORITY_NONE);
                    }
                }
            }
        }
    }
#undef ZOMBIE_NET_ARGS
}

// Queues the current snapshots of zombies this machine owns, at spaced intervals. It does nothing
// without an active session client.
void cZombieManager::SendDeadReckoning() {
    if (mZombies == nullptr || GetActiveSessionClient() == nullptr) return;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr;
    if (online == nullptr) return;
    // Only while a game plays (flows 5 and 7).
    const cFlow* flow = cFlow::Instance();
    if (flow == nullptr || !flow->IsGameplayFlowActive()) return;
    cZombieSynchroniser& synchroniser = online->GetZombieSynchroniser();
    const int32_t local = mScene->GetLocalUserPlayer();
    for (int32_t n = 0; n < mUpdatingCount; ++n) {
        cZombieInfo* zombie = mUpdating[n];
        tInfo* record = zombie != nullptr ? zombie->GetDeadReckonInfo() : nullptr;
        if (record == nullptr || record->GetOwner() != local) continue;
        if (GetPoolOfZombie(zombie->GetZombieIndex()) == SHARED_POOL) continue;
        const tSnapshot& snapshot = record->GetCurrentSnapshot();
        // After a takeover the current snapshot may still be the one received from the former
        // owner. Checking the user named in it keeps that data from being sent back as ours.
        if (snapshot.mAnimation == 0 || snapshot.GetSenderOwner() != (local & 0x3)) continue;
        // Nothing about a held zombie is sent until it dies.
        if (zombie->GetState() != ZOMBIESTATE_DEAD && zombie->IsHeldOrRagdoll()) continue;
        // The delay counts calls that get this far, not seconds. With a delay of 3, the next three
        // calls are skipped and the fourth sends.
        if (record->GetSendDelay() != 0) {
            record->DecrementSendDelay();
            continue;
        }
        dbPrintfDisabled("SEND: Zombie(%d %s L%c R%c) ... DR(%s L%c)\n", zombie->GetZombieIndex(),
                         NetUserName(record->GetOwner()), NetOwnershipLetter(LocalKind(*record)),
                         NetOwnershipLetter(ReceivedKind(*record)), NetUserName(snapshot.GetSenderOwner()),
                         NetOwnershipLetter(snapshot.GetSenderOwnershipKind()));
        synchroniser.QueueZombieDeadReckoning(zombie->GetZombieIndex(), snapshot);
        // What a turn is measured from before it is sent again early.
        if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mSentFacing = info->mFacing;
        record->SetSendDelay(SEND_INTERVAL_FRAMES);
    }
}

// Checks a received snapshot and stores it without deciding ownership, which is left to
// UpdateNetworkOwnership. False means the data was refused or there was no record to hold it.
bool cZombieManager::CacheZombieDeadReckonInfoFromNetwork(int32_t index, const tZombieDeadReckonSnapshot& buffer,
                                                          int32_t senderUser) {
    if (mNumZombies == 0) {
        dbPrintfDisabled("cZombieManager::CacheZombieDeadReckonInfoFromNetwork - no zombie pool here: stale data "
                         "from the other side (a loading issue)\n");
        // Data arriving before the pool exists is dropped but reported as handled, unlike a bad
        // index.
        return true;
    }
    if (index < 0 || index >= mNumZombies) {
        dbLog("cZombieManager::CacheZombieDeadReckonInfoFromNetwork index out of bound %d, mNumZombies %d\n", index,
              mNumZombies);
        return false;
    }
    // The sender is who the session received the message from; a buffer naming anyone else lies.
    if (senderUser < 0 || senderUser > MAX_USER || buffer.GetSenderOwner() != senderUser) {
        dbLog("cZombieManager::CacheZombieDeadReckonInfoFromNetwork zombie %d: the buffer names user %d, sent by "
              "user %d, dropped\n",
              index, buffer.GetSenderOwner(), senderUser);
        return false;
    }
    // Checked before storing, since an accepted heading and position can be written straight to
    // the zombie, where a NaN would spread through later arithmetic.
    if (!IsZombieSyncRecordFinite(buffer)) {
        dbLog("cZombieManager::CacheZombieDeadReckonInfoFromNetwork zombie %d: heading or position from user %d is "
              "not finite, dropped\n",
              index, senderUser);
        return false;
    }
    tInfo* record = mZombies != nullptr ? mZombies->Find(index)->GetDeadReckonInfo() : nullptr;
    if (record == nullptr) return false;
    StoreReceivedZombieSyncRecord(*record, buffer);
    return true;
}

void cZombieManager::ResetAuthorityOfUser(int32_t user) {
    if (mZombies == nullptr) return;
    // In a network game the zombies become free for whichever machine claims them; otherwise the
    // local user takes them at once.
    const int32_t next = IsNetworkGame() ? NET_AUTHORITY_NONE : (mScene != nullptr ? mScene->GetLocalUserPlayer() : 0);
    for (int32_t i = 0; i < mNumZombies; ++i) {
        cZombieInfo& zombie = (*mZombies)[i];
        tInfo* record = zombie.GetDeadReckonInfo();
        if (record == nullptr || record->GetOwner() != user) continue;
        // The lock has to go as well: a locked zombie refuses data from other users and does not
        // time out, so it could stay stuck.
        zombie.SetOwnershipLocked(false);
        SetZombieAuthority(zombie, next);
        // A lease left from the departed owner would otherwise hold off new claims until it ran
        // out.
        if (next == NET_AUTHORITY_NONE) record->mFlags &= ~tInfo::BACKOFF;
    }
}

// Frees the zombies of each user number with no player in the scene. Without a scene, all four
// count as gone.
void cZombieManager::OnUsersChanged() {
    for (int32_t user = 0; user <= MAX_USER; ++user) {
        // A player gone from the scene has left; the session's leaving mark will count as well once
        // the session layer keeps one.
        if (mScene != nullptr && mScene->GetPlayerOrNPC(user, 0) != nullptr) continue;
        ResetAuthorityOfUser(user);
    }
    // Outside a network game, unowned zombies are handed to the local user too.
    if (!IsNetworkGame()) ResetAuthorityOfUser(NET_AUTHORITY_NONE);
}

// Removes the player from the target lists of the zombies being updated. The pointer is just
// compared, not followed.
void cZombieManager::RemovePlayerFromTargets(const cGameActor* player) {
    // Also asked by whoever sees a player leave while its actor still stands.
    if (player == nullptr) return;
    const float now = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
    for (int32_t n = 0; n < mUpdatingCount; ++n) {
        tZombieUpdateInfo* info = mUpdating[n] != nullptr ? mUpdating[n]->GetUpdateInfo() : nullptr;
        if (info == nullptr) continue;
        // Bounded by the array size as well as the count, so a count that is too large cannot lead
        // past the end.
        for (int32_t t = 0; t < info->mNumTargets && t < tZombieUpdateInfo::MAX_TARGETS; ++t) {
            if (info->mTargets[t].mKind == tZombieTarget::KIND_ACTOR && info->mTargets[t].mObject == player) {
                cZombieInfo::RemoveTargetEntry(*info, t, now);
                // Stops at the first match, so the loop does not go on over a list that has just
                // changed.
                break;
            }
        }
    }
}
