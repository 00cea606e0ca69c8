/*
 * Keeps a fixed table of mercenaries and looters, senses targets for them, picks whom they fight
 * and limits how many may act at once through state tokens. Each update retunes the tokens, gives
 * one record the costly zone tests and sight rays, then ages awareness, spreads alerts, scores
 * targets and sets shoot and melee permissions across the table. The cheap passes reuse the flags
 * and distances stored at a record's last full think, so these can be several updates old. A new
 * target is not written straight into the CURRENT slot: ChooseTargets sends an event and
 * OnEnemyTargetChange does the writing. Game notifications arrive between updates and edit the
 * same records and tokens.
 */
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"

namespace {

// The tuning's degrees as the enemy's zones take them.
constexpr float TUNING_DEGREES_TO_RADIANS = 0.017453292f;
// How far the clock must pass a target's last unknown time before continuous sensing turns into
// awareness.
constexpr float AWARE_AFTER = 0.5f;
constexpr float NEAREST_ZOMBIE_RADIUS = 7.0f;
constexpr int32_t MAX_SPHERE_HITS = 32;
// This is 30 degrees in radians, applied to both sides of the heading.
constexpr float SIDE_RAY_ANGLE = 0.5235988f;
constexpr float SIDE_RAY_LENGTH = 4.0f * 0.3048037f;
constexpr float PHANTOM_MARGIN = 2.0f;
constexpr float MELEE_BELOW = 0.9144f;
constexpr float MELEE_ABOVE = 1.524f;
constexpr float THREAT_BAND = 1.524f;
constexpr float HEARING_BAND = 1.8288f;
constexpr float SHOOT_PAUSE = 1.0f;
// Actors share one index space with the players first, so the value MAX_EVENT_PLAYERS itself means
// NPC 0.
constexpr int32_t NUM_ACTORS = MAX_EVENT_PLAYERS + MAX_EVENT_NPCS;
constexpr int32_t ATTACK_TYPE_IGNORED = 17;
constexpr int32_t BATTLE_NO_WANDER = 7;
constexpr int32_t BATTLE_GRENADES = 1;
constexpr int32_t AV_EVENT_LEVEL_LOADED = 116;

bool IsLooter(const cZombieInfo* zombie) { return zombie->mBodyType == cBulkActorAIManager::BODY_TYPE_LOOTER; }
bool IsMercenary(const cZombieInfo* zombie) {
    // Mercenary body types form one contiguous range, and both ends belong to it.
    return zombie->mBodyType >= cBulkActorAIManager::FIRST_MERCENARY_BODY_TYPE &&
           zombie->mBodyType <= cBulkActorAIManager::LAST_MERCENARY_BODY_TYPE;
}

// Height is left out, so a target on another floor counts as near when it is directly above or
// below. Compare the result with a squared range.
float HorizontalSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}
float Squared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
// Heading 0 points along +z and a quarter turn points along +x, the same convention as the
// atan2(x, z) in Score.
COORD3 Ahead(const COORD3& from, float heading, float length) {
    return COORD3(from.x + std::sin(heading) * length, from.y, from.z + std::cos(heading) * length);
}

// The drill missions whose progress lets mercenaries throw grenades.
constexpr const char* DRILLS[] = {"Case3-2-DrillCorvane", "Case3-2-DrillZovuzir", "Case3-2-DrilSlotBarn"};

}  // namespace

COORD3 cBulkActorWorld::GetActorPosition(const cGameActor* actor) {
    return actor ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}
float cBulkActorWorld::GetActorHealth(const cGameActor* actor) {
    return actor ? actor->GetStatusInfo().GetHealth() : 0.0f;
}
// Without a scene the answer is 0, which is also a valid player index, so callers can't tell the
// two cases apart.
int32_t cBulkActorWorld::GetLocalPlayer() { return mScene ? mScene->GetLocalUserPlayer() : 0; }

cGameActor* cBulkActorWorld::GetActor(int32_t index) {
    // Callers loop over the whole index range or pass a player number, and null covers an
    // out-of-range index as well as a missing scene.
    if (!mScene || index < 0 || index >= NUM_ACTORS) return nullptr;
    return index < MAX_EVENT_PLAYERS ? static_cast<cGameActor*>(mScene->GetPlayer(index))
                                     : static_cast<cGameActor*>(mScene->GetNPC(index - MAX_EVENT_PLAYERS));
}

void cBulkActorWorld::SendTargetChange(cZombieInfo* zombie, const cEnemyTargetChangeBroadcastEvent::tTarget& target) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    // When a link in the chain is missing the change is dropped without notice. The CURRENT slot
    // then still differs from the chosen target, so ChooseTargets tries again on a later update.
    if (!broadcasts) return;
    cEnemyTargetChangeBroadcastEvent change;
    change.Set(zombie, target);
    change.mRoutingMode = BROADCAST_NORMAL;
    broadcasts->Broadcast(change, __FILE__, __LINE__);
}

bool cBulkActorWorld::IsLevelLoadComplete() {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cLevel* level = ai ? ai->GetLevel() : nullptr;
    return level && level->IsLoadComplete(true, true, true);
}

void cBulkActorWorld::BeginLoadingScreen() {
    if (cFEScreenManager* fe = cFEScreenManager::Get()) fe->BeginLoading();
}

void cBulkActorWorld::PostAVEvent(int32_t id) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai ? ai->GetAVManager() : nullptr) av->PostEvent(id);
}

void cBulkActorWorld::DrawDebugLine(const tDebugTextCursor& at, const char* text) {
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(at.mX, at.mY, WHITE, 1.0f, text);
}

void cBulkActorWorld::DrawDebugRay(const COORD3& from, const COORD3& to) {
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (cDebugRender* debug = GetDebugRender()) debug->DrawLineSimple(from, to, WHITE, 0.0f, 0);
}

// A missing actor or definition gives a real string rather than null, because Score passes the
// result straight to strcmp.
const char* cBulkActorWorld::GetCharacterName(const cGameActor* actor) {
    const cNPCItem* character = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return character != nullptr ? character->GetName() : "";
}

COORD3 cBulkActorWorld::GetHomePoint(const cZombieInfo* zombie) {
    return zombie ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

// ---- Records ----

void cBulkActorAIManager::Init() {
    mSceneWorld.mScene = GetScene();
    for (tStateToken& token : mTokens) token = tStateToken{};
    auto set = [this](int32_t state, int32_t maximum, float interval) {
        // States are numbered from FIRST_TOKEN_STATE, so the table index is the difference.
        // Nothing checks it here: add only states that lie within the token range.
        tStateToken& token = mTokens[state - FIRST_TOKEN_STATE];
        token.mMaximum = maximum;
        token.mInterval = interval;
    };
    set(MERCSTATE_WANDER, 2, 3.0f);
    set(MERCSTATE_IDLE2AIM, 1, 0.5f);
    set(MERCSTATE_SHOOT, 1, 2.0f);
    set(MERCSTATE_GRENADE, 0, 10.0f);
    set(MERCSTATE_RELOADJAM, 1, 3.0f);
    set(LOOTERSTATE_POINT, 1, 60.0f);
    set(LOOTERSTATE_MELEE, 1, 1.0f);
    set(LOOTERSTATE_TAUNT, 1, 1.0f);
    // Counters start full, so the first actions need no wait. Grenades start with a maximum of 0
    // and stay unavailable until AdjustTokens or OnNotify143 raises it.
    for (tStateToken& token : mTokens) token.mCount = token.mMaximum;
    for (tBulkActor& record : mActors) record = tBulkActor{};
    mMercenaries = 0;
    mLooters = 0;
    mRoundRobin = 0;
    mLevelLoad = false;
    // A negative value means the countdown is idle, since Update counts down only above zero.
    mCountdownB = -1.0f;
    mStatesHeld = false;
    for (tDebugShot& shot : mDebugShots) shot = tDebugShot{};
    mDebugShotCount = 0;
}

void cBulkActorAIManager::OnLevelTransitionFinishing() {
    // The flag guards against destroying a phantom that was never made. Clearing it lets the next
    // OnNotify143 create a new one.
    if (mHasPhantom) mWorld->DestroyPhantom();
    mHasPhantom = false;
    Init();
}

void cBulkActorAIManager::AddDebugShot(const tDebugShot& shot, const char* text) {
    // A full buffer is emptied as a whole and filled again from the start, so the oldest shots
    // don't leave one by one.
    if (mDebugShotCount >= MAX_DEBUG_SHOTS) {
        for (tDebugShot& kept : mDebugShots) kept = tDebugShot{};
        mDebugShotCount = 0;
    }
    tDebugShot& entry = mDebugShots[mDebugShotCount++];
    // The copy has to come before the label is written, because it overwrites the entire entry,
    // label included.
    entry = shot;
    std::snprintf(entry.mLabel, sizeof(entry.mLabel), "%s frame<%.2f>", text ? text : "", static_cast<double>(mNow));
}

bool cBulkActorAIManager::AddBulkActor(cZombieInfo* zombie) {
    // Refuses null, body types that are neither looter nor mercenary, and a zombie already in the
    // table. A second record for the same zombie would never be found, as FindBulkActor stops at
    // the first match.
    if (!zombie || !(IsLooter(zombie) || IsMercenary(zombie)) || FindBulkActor(zombie)) return false;
    for (tBulkActor& actor : mActors) {
        // A record is free exactly when it has no zombie, which is why removal resets the whole
        // record.
        if (actor.mZombie) continue;
        actor = tBulkActor{};
        actor.mZombie = zombie;
        (IsLooter(zombie) ? mLooters : mMercenaries) += 1;
        return true;
    }
    // The table is full. Nothing has been changed, and the per-kind counts still match the
    // records.
    return false;
}

void cBulkActorAIManager::RemoveBulkActor(const cZombieInfo* zombie) {
    // The body type decides which count goes down, so it must be the same as when the zombie was
    // added, and the zombie must still be readable here.
    tBulkActor* actor = FindBulkActor(zombie);
    if (!actor) return;
    (IsLooter(zombie) ? mLooters : mMercenaries) -= 1;
    *actor = tBulkActor{};
}

cBulkActorAIManager::tBulkActor* cBulkActorAIManager::FindBulkActor(const cZombieInfo* zombie) {
    // Free records hold a null zombie, so without this check a null argument would match the first
    // free record and be treated as a member.
    if (!zombie) return nullptr;
    for (tBulkActor& actor : mActors)
        if (actor.mZombie == zombie) return &actor;
    return nullptr;
}

bool cBulkActorAIManager::OnEnemyTargetChange(const cZombieInfo* zombie, const tTarget& target) {
    tBulkActor* actor = FindBulkActor(zombie);
    if (!actor) return false;
    // The event carries no distance, melee flag or alert flag. Those keep their values from before
    // the change until TestTarget and the awareness passes set them again.
    tBulkTargetCandidate& current = actor->mCandidates[CURRENT];
    current.mZombie = target.mZombie;
    current.mActor = target.mActor;
    current.mAware = target.mFlags[0];
    current.mImmediateThreat = target.mFlags[1];
    current.mInView = target.mFlags[2];
    current.mInShoot = target.mFlags[3];
    current.mCanHear = target.mFlags[4];
    current.mCanSee = target.mFlags[5];
    current.mPreferMelee = target.mFlags[6];
    current.mLastUnknownTime = target.mLastUnknownTime;
    current.mLastKnownTime = target.mLastKnownTime;
    current.mLastKnownPosition = target.mLastKnownPosition;
    // The player's own slot has been smoothing that player's position all along. Taking over its
    // tracker lets the aim point continue from there instead of from wherever the previous target
    // left it.
    if (current.mActor && current.mActor->IsPlayer()) {
        for (int32_t player : {PLAYER_0, PLAYER_1})
            if (actor->mCandidates[player].mActor == current.mActor)
                current.mTracker = actor->mCandidates[player].mTracker;
    }
    return true;
}

bool cBulkActorAIManager::IsLive(const tBulkActor& record) const {
    // Free and dead records both fail, so code behind this test may use mZombie without another
    // null check.
    return record.mZombie && !record.mZombie->IsDead();
}

// ---- Tokens ----

const cBulkActorAIManager::tStateToken* cBulkActorAIManager::GetToken(int32_t state) const {
    // A state without a token gives null, which HasToken reports as unavailable and TakeToken
    // ignores.
    const int32_t entry = state - FIRST_TOKEN_STATE;
    return entry >= 0 && entry < NUM_TOKENS ? &mTokens[entry] : nullptr;
}

bool cBulkActorAIManager::HasToken(int32_t state) const {
    const tStateToken* token = GetToken(state);
    return token && token->mCount > 0;
}

// The count isn't tested here and can drop below zero, so HasToken has to be asked first.
void cBulkActorAIManager::TakeToken(int32_t state) {
    const tStateToken* found = GetToken(state);
    if (!found) return;
    tStateToken& token = mTokens[state - FIRST_TOKEN_STATE];
    token.mCount -= 1;
    // A refill already under way keeps its time. If each take restarted it, frequent use would
    // keep pushing the refill back.
    if (token.mRefillTime <= 0.0f) token.mRefillTime = mNow + token.mInterval;
}

// Gives back one token per interval, not all at once. With a maximum of 2 and an interval of 3,
// tokens taken at 10 and 11 leave the refill at 13; just after that the count becomes 1 and a new
// refill starts, bringing it to 2 shortly after 16.
void cBulkActorAIManager::RefillTokens() {
    for (tStateToken& token : mTokens) {
        if (token.mCount < token.mMaximum) {
            // A refill time of 0 or below is none pending (a token taken at clock 0 with no interval
            // stores 0), so a new one starts rather than the counter never refilling.
            if (token.mRefillTime > 0.0f && mNow > token.mRefillTime) {
                token.mCount += 1;
                token.mRefillTime = -1.0f;
            }
            if (token.mCount < token.mMaximum && token.mRefillTime <= 0.0f) token.mRefillTime = mNow + token.mInterval;
        }
        // AdjustTokens can lower a maximum below the current count. As it runs after this function
        // in Update, the surplus is cut on the following update.
        if (token.mCount > token.mMaximum) token.mCount = token.mMaximum;
    }
}

cBulkActorAIManager::tGrenadePermission cBulkActorAIManager::GrenadePermission(int32_t missionMode,
                                                                             int32_t drillsInState1,
                                                                             int32_t drillsFinishedUnflagged,
                                                                             bool drillThreeInState1,
                                                                             bool battleRunning) {
    // Cases not matched below return the struct's own defaults.
    tGrenadePermission permission;
    if (missionMode == 0) {
        // DRILLS has three entries, so one in state 1 and two finished accounts for all of them.
        // The separate DrillThree mission is enough by itself.
        if ((drillsInState1 == 1 && drillsFinishedUnflagged == 2) || drillThreeInState1) permission.mMaximum = 1;
    } else if (missionMode == 1 && battleRunning) {
        permission.mMaximum = 2;
        permission.mInterval = 1.5f;
    }
    return permission;
}

// Changes only maximums and intervals. Counters follow through RefillTokens: upwards one token per
// interval, downwards by its clamp.
void cBulkActorAIManager::AdjustTokens() {
    const int32_t mode = mWorld->GetMissionMode();
    // Without mercenaries the mission lookups are skipped, and the grenade and wander settings
    // stay as they were.
    if (mMercenaries > 0) {
        int32_t inState1 = 0;
        int32_t finished = 0;
        for (const char* drill : DRILLS) {
            const int32_t state = mWorld->GetMissionState(drill);
            if (state == 1) ++inState1;
            // A drill counts as finished only while its flag is unset, so setting the flag can
            // withdraw the grenade permission.
            if (state == 2 && !mWorld->GetMissionFlag(drill)) ++finished;
        }
        const bool drillThree = mWorld->GetMissionState("Case3-2-DrillThree") == 1;
        const tGrenadePermission grenades = GrenadePermission(mode, inState1, finished, drillThree,
                                                              mWorld->GetBattleState(BATTLE_GRENADES) == 1);
        tStateToken& grenade = mTokens[MERCSTATE_GRENADE - FIRST_TOKEN_STATE];
        grenade.mMaximum = grenades.mMaximum;
        grenade.mInterval = grenades.mInterval;
        int32_t wander = 2;
        // An override of 0 or more beats the mission rules, and 0 is a real setting that grants no
        // wander tokens. A negative value means there is no override.
        if (mWanderOverride >= 0)
            wander = mWanderOverride;
        else if (mode == 1 || (mode == 0 && mWorld->GetBattleState(BATTLE_NO_WANDER) == 1))
            wander = 0;
        mTokens[MERCSTATE_WANDER - FIRST_TOKEN_STATE].mMaximum = wander;
    }
    // From the second day two mercenaries' worth of shoot tokens exist instead of one. Nothing
    // here lowers it again; Init restores the starting value.
    if (mWorld->GetDay() > 1) {
        mTokens[MERCSTATE_SHOOT - FIRST_TOKEN_STATE].mMaximum = 2;
        mTokens[MERCSTATE_IDLE2AIM - FIRST_TOKEN_STATE].mMaximum = 1;
    }
}

// ---- Notifications ----

void cBulkActorAIManager::OnPlayerHurt(cZombieInfo* zombie, cGameActor* actor, int32_t, float) {
    tBulkActor* record = FindBulkActor(zombie);
    if (!record || !IsMercenary(zombie) || !actor) return;
    // The pause is stored on the shoot token that all mercenaries share, with one time for each
    // player, so one mercenary's hit concerns the others too.
    tStateToken& shoot = mTokens[MERCSTATE_SHOOT - FIRST_TOKEN_STATE];
    for (int32_t player : {0, 1})
        if (record->mCandidates[PLAYER_0 + player].mActor == actor) shoot.mExtra[player] = mNow + SHOOT_PAUSE;
}

void cBulkActorAIManager::OnNPCHurt(cZombieInfo* zombie, cGameActor* actor, int32_t attackType) {
    OnPlayerHurt(zombie, actor, attackType, 0.0f);
}

void cBulkActorAIManager::OnActorKilled(cGameActor*, cProp*, cGameActor* actor) {
    // Empty slots have a null actor, so a null argument would match them and wipe slots that hold
    // a zombie target.
    if (!actor) return;
    // Each slot holding the actor is reset, CURRENT and its tracker included, so the later passes
    // neither score nor follow it. A player's slot is filled again at the record's next full think
    // if that player is still present and not hidden.
    for (tBulkActor& record : mActors)
        for (tBulkTargetCandidate& candidate : record.mCandidates)
            if (candidate.mActor == actor) candidate = tBulkTargetCandidate{};
}

bool cBulkActorAIManager::NoteCarriedItem(const cZombieInfo* zombie, int32_t place, const cProp* prop) {
    tBulkActor* record = FindBulkActor(zombie);
    // A record has two item places, 0 and 1. False tells the caller that nothing was noted.
    if (!record || place < 0 || place > 1) return false;
    record->mItems[place] = prop;
    return true;
}

void cBulkActorAIManager::OnNotify47(cProp* prop) {
    if (!prop) return;
    // The places hold plain pointers, so every record that noted this prop must let go of it, not
    // just the first one found.
    for (tBulkActor& record : mActors)
        for (const cProp*& item : record.mItems)
            if (item == prop) item = nullptr;
}

// OnActorKilled reads only its third argument, which is why the first two can be null.
void cBulkActorAIManager::OnNotify119(tAIWord, cGameActor* actor) { OnActorKilled(nullptr, nullptr, actor); }

void cBulkActorAIManager::OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp*, int32_t attackType,
                                     float damage, tAIWord) {
    if (attackType == ATTACK_TYPE_IGNORED || !zombie || zombie->IsDead() || !attacker) return;
    tBulkActor* record = FindBulkActor(zombie);
    if (!record) return;
    const COORD3 at = mWorld->GetActorPosition(attacker);
    // The nearest-zombie slot is left out because it holds a zombie and no actor, so it could
    // never match an attacker.
    for (int32_t each : {PLAYER_0, PLAYER_1, CURRENT, SURVIVOR}) {
        tBulkTargetCandidate& candidate = record->mCandidates[each];
        if (candidate.mActor != attacker) continue;
        candidate.mLastKnownPosition = at;
        // A fresh known time is what makes a hit noticeable: the next SenseAll finds it within the
        // memory time and marks the attacker aware, even if it was neither seen nor heard. The
        // chase range still applies.
        candidate.mLastKnownTime = mNow;
    }
    // The hit is logged even when the attacker is in none of the slots, with the horizontal
    // distance it came from.
    record->mHits.Add(mNow, damage, attackType, std::sqrt(HorizontalSquared(at, zombie->GetPosition())));
}

void cBulkActorAIManager::OnNotify61(cGameActor*, cZombieInfo*, cProp*, cZombieInfo* victim, tAIWord) {
    if (!victim) return;
    // The victim may be a member, a target of members, or neither. Removal does nothing for a
    // zombie outside the table.
    RemoveBulkActor(victim);
    for (tBulkActor& record : mActors)
        if (record.mCandidates[NEAREST_ZOMBIE].mZombie == victim)
            record.mCandidates[NEAREST_ZOMBIE] = tBulkTargetCandidate{};
}

void cBulkActorAIManager::OnNotify143() {
    // The flag takes the result of the creation, so a failed attempt is repeated at the next
    // notification and a success isn't repeated.
    if (!mHasPhantom) mHasPhantom = mWorld->CreatePhantom();
    mCountdownA = 2.0f;
    if (mWorld->GetMissionMode() != 1) return;
    tStateToken& grenade = mTokens[MERCSTATE_GRENADE - FIRST_TOKEN_STATE];
    grenade.mMaximum = 10;
    grenade.mInterval = 5.0f;
    // Filling the counter directly makes the grenades available at once, without waiting for
    // RefillTokens to add them one by one.
    grenade.mCount = 10;
    mCountdownA = 3.5f;
}

void cBulkActorAIManager::OnNotify217(cZombieInfo* zombie) { AddBulkActor(zombie); }

// ---- Senses ----

void cBulkActorAIManager::FillZones(tBulkActor& record, const cZombieBehaviourItem& tuning) {
    // The zones are a snapshot of position and heading. They must be rebuilt before TestTarget is
    // used, or the answers would refer to where the enemy stood at its last think.
    const COORD3& at = record.mZombie->GetPosition();
    const float heading = record.mZombie->mHeading;
    // The enemy's sectors open from its own position, so they have no inner radius.
    auto sector = [&](tSectorZone& zone, float radius, float degrees) {
        zone = tSectorZone();
        zone.mCentreX = at.x;
        zone.mBaseHeight = at.y;
        zone.mCentreZ = at.z;
        zone.mHeading = heading;
        zone.mOuterRadius = radius;
        // The tuning gives the angle to one side of the heading, while the zone wants the full
        // arc. For example, 45 degrees becomes 2 * 45 * 0.01745, or about 1.57 radians.
        zone.mArcWidth = 2.0f * degrees * TUNING_DEGREES_TO_RADIANS;
    };
    auto cylinder = [&](tCylinderZone& zone, float radius) { zone = tCylinderZone{at.x, at.y, at.z, radius}; };
    // This radius has a second use: Score takes it as the limit beyond which a target outside the
    // melee and threat zones is worth nothing.
    sector(record.mView, tuning.mAwareOfActorToPursueLOSDistance, tuning.mAwareOfActorToPursueAngle);
    sector(record.mShoot, tuning.mRangeShoot, tuning.mShootAngleTolerance);
    sector(record.mMelee, tuning.mMinDistanceToAttack, tuning.mCanAttackFacingAngle);
    // Cylinders have no heading, so threat, melee preference, alert and hearing work behind the
    // enemy as well.
    cylinder(record.mThreat, tuning.mRangeImmediateThreat);
    cylinder(record.mPreferMelee, tuning.mRangePreferMelee);
    cylinder(record.mAlert, tuning.mRangeTeammateAlert);
    cylinder(record.mHearing, tuning.mAwareOfActorToPursueHearingDistance);
}

void cBulkActorAIManager::TestTarget(const tBulkActor& record, tBulkTargetCandidate& candidate,
                                     const COORD3& point) const {
    // Sets everything that geometry alone can decide. Whether the target is visible is left to
    // CastSight, which reads several of these flags to choose its rays.
    candidate.mSquaredDistance = Squared(point, record.mZombie->GetPosition());
    candidate.mInView = record.mView.ContainsPoint(point, 0.0f, 0.0f);
    candidate.mInMelee = record.mMelee.ContainsPoint(point, MELEE_BELOW, MELEE_ABOVE);
    candidate.mImmediateThreat = record.mThreat.ContainsPoint(point, THREAT_BAND, THREAT_BAND);
    candidate.mInShoot = record.mShoot.ContainsPoint(point, 0.0f, 0.0f);
    candidate.mPreferMelee = record.mPreferMelee.ContainsPoint(point, MELEE_BELOW, MELEE_ABOVE);
    candidate.mCanHear = record.mHearing.ContainsPoint(point, HEARING_BAND, HEARING_BAND);
}

// A threat always beats a non-threat, whatever the distances. With a kept threat at squared
// distance 100, a tested non-threat at 25 loses even when it is in view; with the roles swapped,
// the tested threat at 100 wins.
bool cBulkActorAIManager::Prefers(const tBulkTargetCandidate& tested, const tBulkTargetCandidate& kept) {
    if (tested.mImmediateThreat && !kept.mImmediateThreat) return true;
    // From here on the tested target must be strictly nearer, so on a tie the one found first
    // stays.
    if (!(tested.mSquaredDistance < kept.mSquaredDistance)) return false;
    if (tested.mImmediateThreat) return true;
    return (tested.mInView || tested.mInMelee) && !kept.mImmediateThreat;
}

COORD3 cBulkActorAIManager::TargetPosition(const tBulkTargetCandidate& candidate) const {
    if (candidate.mActor) return mWorld->GetActorPosition(candidate.mActor);
    // An empty candidate gives the world origin, so check HasTarget before relying on the result.
    return candidate.mZombie ? candidate.mZombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

bool cBulkActorAIManager::IsWithinChaseRangeOfPost(const tBulkActor& record,
                                                   const tBulkTargetCandidate& candidate) const {
    // The limit binds looters hunting actors and nobody else. Mercenaries, and looters facing a
    // zombie, pass at any distance.
    if (!record.mZombie || !IsLooter(record.mZombie) || !candidate.mActor) return true;
    const cZombieBehaviourItem* tuning = mWorld->GetBehaviour(record.mZombie);
    if (!tuning) return true;
    const float range = tuning->mRangeChase;
    // Squares are compared to save a root, and height plays no part.
    return HorizontalSquared(mWorld->GetActorPosition(candidate.mActor), mWorld->GetHomePoint(record.mZombie)) <=
           range * range;
}

bool cBulkActorAIManager::IsAwarenessSlotValid(const tBulkTargetCandidate& slot, const tBulkActor& record) const {
    // There must be some reason to look before a ray is spent. mCanSee isn't among the reasons, as
    // it is the very thing the ray will decide.
    const bool flagged = slot.mAware || slot.mAlerted || slot.mInView || slot.mCanHear || slot.mImmediateThreat;
    return slot.HasTarget() && flagged && IsWithinChaseRangeOfPost(record, slot);
}

bool cBulkActorAIManager::Sensed(const tBulkTargetCandidate& candidate) const {
    // Hearing counts for actors only; a zombie target has to be seen.
    return candidate.mCanSee || (candidate.mActor && candidate.mCanHear);
}

void cBulkActorAIManager::CastSight(tBulkActor& record) {
    const COORD3 eye(record.mZombie->GetPosition().x, record.mZombie->GetPosition().y + EYE_HEIGHT,
                     record.mZombie->GetPosition().z);
    // One ray for each slot plus two side rays is the most that can be needed, so count can't run
    // past the array.
    cBulkActorWorld::tRay rays[NUM_CANDIDATES + 2];
    int32_t count = 0;
    for (tBulkTargetCandidate& candidate : record.mCandidates) {
        candidate.mNeedsSight = IsAwarenessSlotValid(candidate, record);
        candidate.mSightPoint = eye;
        if (!candidate.mNeedsSight) continue;
        if (candidate.mActor) {
            // Actors are looked for at the hold bone, zombies at the same eye height as the
            // looker.
            candidate.mSightPoint = mWorld->GetHoldBonePosition(candidate.mActor);
        } else {
            const COORD3& at = candidate.mZombie->GetPosition();
            candidate.mSightPoint = COORD3(at.x, at.y + EYE_HEIGHT, at.z);
        }
        rays[count].mFrom = eye;
        rays[count].mTo = candidate.mSightPoint;
        rays[count].mTarget = &candidate;
        ++count;
    }
    // Remembers where the side rays begin. The results are read back by position, first the ray at
    // heading plus the angle as left, then the other as right, so the two must be added in this
    // order.
    const int32_t sides = count;
    rays[count].mFrom = eye;
    rays[count++].mTo = Ahead(eye, record.mZombie->mHeading + SIDE_RAY_ANGLE, SIDE_RAY_LENGTH);
    rays[count].mFrom = eye;
    rays[count++].mTo = Ahead(eye, record.mZombie->mHeading - SIDE_RAY_ANGLE, SIDE_RAY_LENGTH);
    // Starting from the eye, the box grows to take in each ray's end. If the ends lie between x =
    // 0 and x = 10, the margin makes the box run from -2 to 12.
    COORD3 low = eye, high = eye;
    for (int32_t i = 0; i < count; ++i) {
        const COORD3& p = rays[i].mTo;
        low = COORD3(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
        high = COORD3(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
    }
    // The box has to be moved into place before the rays are cast, so that it already covers their
    // full length.
    mWorld->SetPhantomBox(COORD3(low.x - PHANTOM_MARGIN, low.y - PHANTOM_MARGIN, low.z - PHANTOM_MARGIN),
                          COORD3(high.x + PHANTOM_MARGIN, high.y + PHANTOM_MARGIN, high.z + PHANTOM_MARGIN));
    mWorld->CastRays(rays, count);
    record.mLeftClear = rays[sides].mClear;
    record.mRightClear = rays[sides + 1].mClear;
    // Slots that got no ray must read as unseen, so all are cleared before the results are
    // written. Otherwise an old sighting would survive.
    for (tBulkTargetCandidate& candidate : record.mCandidates) candidate.mCanSee = false;
    // mTarget is a pointer to const, but each one points at a slot of this writable record, so
    // casting the const away is valid.
    for (int32_t i = 0; i < sides; ++i)
        const_cast<tBulkTargetCandidate*>(rays[i].mTarget)->mCanSee = rays[i].mClear;
}

void cBulkActorAIManager::ThinkFully(tBulkActor& record) {
    const cZombieBehaviourItem* tuning = mWorld->GetBehaviour(record.mZombie);
    // Without tuning there are no zones to build, and the record keeps the results it had.
    if (!tuning) return;
    FillZones(record, *tuning);

    tBulkTargetCandidate& nearest = record.mCandidates[NEAREST_ZOMBIE];
    // This slot and the survivor slot are rebuilt from nothing at each think, so their awareness
    // and times start over. The player slots are updated in place and keep theirs.
    nearest = tBulkTargetCandidate{};
    cZombieInfo* hits[MAX_SPHERE_HITS] = {};
    const int32_t found =
        mWorld->QuerySphere(record.mZombie->GetPosition(), NEAREST_ZOMBIE_RADIUS, hits, MAX_SPHERE_HITS);
    // The second bound protects the array if the query reports more hits than it could store.
    for (int32_t i = 0; i < found && i < MAX_SPHERE_HITS; ++i) {
        cZombieInfo* zombie = hits[i];
        // The search covers the enemy itself and its fellow members, none of whom may become its
        // zombie target.
        if (!zombie || zombie == record.mZombie || zombie->IsMercenaryOrLooter()) continue;
        tBulkTargetCandidate tested;
        tested.mZombie = zombie;
        TestTarget(record, tested, zombie->GetPosition());
        if (Prefers(tested, nearest)) nearest = tested;
    }

    tBulkTargetCandidate& survivor = record.mCandidates[SURVIVOR];
    survivor = tBulkTargetCandidate{};
    for (int32_t index = 0; index < NUM_ACTORS; ++index) {
        cGameActor* actor = mWorld->GetActor(index);
        // Players and NPCs compete for the one survivor slot, but an actor must belong to the
        // party and be in control state 0.
        if (!actor || !actor->IsPlayerControlState0() || !mWorld->IsPartyMember(actor)) continue;
        tBulkTargetCandidate tested;
        tested.mActor = actor;
        TestTarget(record, tested, mWorld->GetActorPosition(actor));
        if (Prefers(tested, survivor)) survivor = tested;
    }

    for (int32_t player : {0, 1}) {
        tBulkTargetCandidate& candidate = record.mCandidates[PLAYER_0 + player];
        cGameActor* actor = mWorld->GetActor(player);
        // The slot of a hidden or absent player is skipped, not cleared, so it keeps the actor and
        // flags of the last think that tested it.
        if (!actor || mWorld->IsHidden(actor)) continue;
        TestTarget(record, candidate, mWorld->GetActorPosition(actor));
        candidate.mActor = actor;
    }
    tBulkTargetCandidate& current = record.mCandidates[CURRENT];
    // CURRENT is a copy and shares nothing with the slot it was chosen from, so it needs a test of
    // its own. All tests must be finished before CastSight, which uses their flags.
    if (current.HasTarget()) TestTarget(record, current, TargetPosition(current));
    CastSight(record);
}

void cBulkActorAIManager::UpdateAwareness(tBulkTargetCandidate& candidate, float now, bool sensed, bool chaseArea,
                                          float memoryTime) {
    // Alerts last for one update. AlertTeammates raises them again later in the same update while
    // a teammate still justifies it.
    candidate.mAlerted = false;
    if (chaseArea && sensed) {
        // With a last unknown time of 10.0, a target sensed at 10.3 isn't noticed yet, while at
        // 10.6 it is.
        if (now - candidate.mLastUnknownTime > AWARE_AFTER) candidate.mAware = true;
        return;
    }
    // An unsensed target is remembered for a while: with a last known time of 20 and a memory of
    // 5, awareness ends at 25. Leaving the chase area ends it at once, sensed or not.
    candidate.mAware = chaseArea && now - candidate.mLastKnownTime < memoryTime;
}

void cBulkActorAIManager::SenseAll(float dt) {
    static constexpr int32_t ORDER[] = {PLAYER_0, PLAYER_1, SURVIVOR, NEAREST_ZOMBIE, CURRENT};
    for (tBulkActor& record : mActors) {
        if (!IsLive(record)) continue;
        const cZombieBehaviourItem* tuning = mWorld->GetBehaviour(record.mZombie);
        // With no tuning the memory is 0, so awareness goes as soon as the target is no longer
        // sensed.
        const float memory = tuning ? tuning->mMemoryOfActorToPursueTime : 0.0f;
        for (int32_t each : ORDER) {
            tBulkTargetCandidate& candidate = record.mCandidates[each];
            if (!candidate.HasTarget()) continue;
            const bool sensed = Sensed(candidate);
            UpdateAwareness(candidate, mNow, sensed, IsWithinChaseRangeOfPost(record, candidate), memory);
            if (sensed) candidate.mLastKnownPosition = TargetPosition(candidate);
            if (!candidate.mActor || !tuning) continue;
            const float distance = std::sqrt(candidate.mSquaredDistance);
            const float span = tuning->mRangeLagLongRange - tuning->mRangeLagCloseRange;
            // Places the distance between close range (0) and long range (1), clamped outside.
            // Equal ranges would divide by zero, so they count as close.
            float t = span != 0.0f ? (distance - tuning->mRangeLagCloseRange) / span : 0.0f;
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
            // Blends the lag linearly. With ranges of 5 and 25 and lags of 0.2 and 1.0, a target
            // at 15 gives t = 0.5 and a lag of (0.2 - 1.0) * 0.5 + 1.0 = 0.6.
            const float lag = (tuning->mTargetLagCloseRange - tuning->mTargetLagLongRange) * (1.0f - t) +
                              tuning->mTargetLagLongRange;
            // The target and lag are set before the step, so the smoothed point that
            // FillPermissions aims at moves with this update's lag.
            candidate.mTracker.SetTarget(candidate.mActor, lag);
            candidate.mTracker.FollowAt(dt, mWorld->GetActorPosition(candidate.mActor));
        }
    }
}

void cBulkActorAIManager::AlertTeammates() {
    for (tBulkActor& record : mActors) {
        if (!IsLive(record) || record.mZombie->GetOwner() != GetLocalPlayer()) continue;
        for (int32_t each : {PLAYER_0, PLAYER_1}) {
            tBulkTargetCandidate& candidate = record.mCandidates[each];
            // A member that is already aware has nothing to learn from its teammates.
            if (!candidate.mActor || candidate.mAware) continue;
            for (const tBulkActor& other : mActors) {
                if (&other == &record || !IsLive(other)) continue;
                const tBulkTargetCandidate& theirs = other.mCandidates[each];
                // An alerted teammate passes the word on too. If A is aware, B is near A and C is
                // near B, then C is reached in the same pass when B comes before it in the table.
                if (!(theirs.mAware || theirs.mAlerted)) continue;
                const cZombieBehaviourItem* tuning = mWorld->GetBehaviour(other.mZombie);
                // The range is the informing teammate's, not the listener's, so two members with
                // different tuning may alert each other in one direction only.
                const float range = tuning ? tuning->mRangeTeammateAlert : 0.0f;
                if (!(Squared(record.mZombie->GetPosition(), other.mZombie->GetPosition()) < range * range)) continue;
                candidate.mAlerted = true;
                candidate.mLastKnownPosition = theirs.mLastKnownPosition;
                tBulkTargetCandidate& current = record.mCandidates[CURRENT];
                // CURRENT holds its own copy of this player's data, so the alert has to be written
                // there as well.
                if (current.mActor == candidate.mActor) {
                    current.mAlerted = true;
                    current.mLastKnownPosition = theirs.mLastKnownPosition;
                }
            }
        }
    }
    // The times the senses leave.
    for (tBulkActor& record : mActors) {
        if (!IsLive(record) || !mWorld->IsBuilt(record.mZombie)) continue;
        for (tBulkTargetCandidate& candidate : record.mCandidates) {
            if (!candidate.HasTarget()) continue;
            // These times are written after SenseAll has used them, so UpdateAwareness works with
            // the times of the previous update.
            if (candidate.mCanSee || (candidate.mActor && candidate.mCanHear)) {
                candidate.mLastKnownTime = mNow;
                candidate.mLastKnownPosition = TargetPosition(candidate);
            } else if (!candidate.mAlerted) {
                // While a target is neither sensed nor reported, its unknown time moves along with
                // the clock. It stops once the target is sensed, and that gap is what AWARE_AFTER
                // measures.
                candidate.mLastUnknownTime = mNow;
            } else {
                // A mere alert updates the position but leaves both times alone, as the enemy
                // hasn't sensed the target itself.
                candidate.mLastKnownPosition = TargetPosition(candidate);
            }
        }
    }
}

float cBulkActorAIManager::Score(const tBulkActor& record, const tBulkTargetCandidate& candidate) const {
    // Zero means not worth fighting. ChooseCandidate needs a strictly higher score to switch, so
    // such a slot can't displace another.
    if (!candidate.HasTarget()) return 0.0f;
    if (candidate.mActor && !(mWorld->GetActorHealth(candidate.mActor) > 0.0f)) return 0.0f;
    if (!candidate.mActor && candidate.mZombie->IsDead()) return 0.0f;
    const bool looter = IsLooter(record.mZombie);
    float score = 0.0f;
    const tBulkTargetCandidate& current = record.mCandidates[CURRENT];
    // A small bonus for the actor already being fought keeps the enemy from switching between two
    // nearly equal targets.
    if (candidate.mActor && candidate.mActor == current.mActor) score += 5.0f;
    if (!candidate.mActor) {
        score += looter ? 0.0f : 5.0f;
    } else if (candidate.mActor->IsPlayerControlState0()) {
        score += 7.0f;
    } else {
        // Being seen doubles this part: 20 becomes 40 for a looter and 10 becomes 20 for a
        // mercenary.
        const float kind = looter ? 20.0f : 10.0f;
        score += kind;
        if (candidate.mCanSee) score += kind;
    }
    if (!looter) {
        const COORD3 at = TargetPosition(candidate);
        const COORD3& from = record.mZombie->GetPosition();
        const float angle = std::fabs(WrapAngle(std::atan2(at.x - from.x, at.z - from.z) - record.mZombie->mHeading));
        // Mercenaries favour what they face: 10 points straight ahead, 5 at a right angle and 0
        // directly behind.
        score += (1.0f - angle / PI) * 10.0f;
    }
    const bool chasing =
        record.mZombie->GetState() == MERCSTATE_CHASE || record.mZombie->GetState() == LOOTERSTATE_CHASE;
    const float view = record.mView.mOuterRadius * record.mView.mOuterRadius;
    // A looter whose current target is a visible player outside control state 0, within melee
    // reach, reaches 5 + 20 + 20 + 50 = 95. A mercenary facing that player gets 5 + 10 + 10 + 10 +
    // 55 = 90.
    if (candidate.mInMelee) {
        score += looter ? 50.0f : 55.0f;
    } else if (candidate.mImmediateThreat) {
        // A looter already chasing gives a close threat 10 instead of 50, so it is pulled off its
        // chase less easily.
        score += looter && chasing ? 10.0f : 50.0f;
    } else if (candidate.mSquaredDistance < view) {
        // The falloff uses squared distances, so at half the view radius a target still earns 7.5
        // of the 10 points.
        if (!looter) score += (1.0f - candidate.mSquaredDistance / view) * 10.0f;
    } else {
        // Out of view range and no threat: this is an assignment, so the points gathered above are
        // lost as well.
        score = 0.0f;
    }
    if (candidate.mActor && candidate.mActor->IsNPC()) {
        // These two checks come last because they veto the target, however many points it has
        // gathered.
        if (std::strcmp(mWorld->GetCharacterName(candidate.mActor), "cast_kc_shirt") == 0) score = 0.0f;
        if (!mWorld->IsPartyMember(candidate.mActor)) score = 0.0f;
    }
    return score;
}

int32_t cBulkActorAIManager::ChooseCandidate(const float (&scores)[NUM_CANDIDATES]) {
    static constexpr int32_t ORDER[] = {PLAYER_0, PLAYER_1, SURVIVOR, NEAREST_ZOMBIE, CURRENT};
    int32_t chosen = PLAYER_0;
    float best = scores[PLAYER_0];
    for (int32_t each : ORDER) {
        // On a tie the earlier slot in ORDER stays, and when all scores are 0 the result is
        // PLAYER_0. CURRENT comes last, so it wins only by beating the other slots outright.
        if (scores[each] > best) {
            best = scores[each];
            chosen = each;
        }
    }
    return chosen;
}

void cBulkActorAIManager::ChooseTargets() {
    for (tBulkActor& record : mActors) {
        if (!IsLive(record) || !mWorld->IsBuilt(record.mZombie) || record.mZombie->GetOwner() != GetLocalPlayer())
            continue;
        float scores[NUM_CANDIDATES] = {};
        for (int32_t each = 0; each < NUM_CANDIDATES; ++each) {
            // Scores are stored before the state check below, so the debug display shows fresh
            // values even for members in the middle of an attack.
            record.mCandidates[each].mScore = Score(record, record.mCandidates[each]);
            scores[each] = record.mCandidates[each].mScore;
        }
        const int32_t state = record.mZombie->GetState();
        // An attack in progress keeps its target; a switch halfway would turn it on someone else.
        if (state == MERCSTATE_SHOOT || state == MERCSTATE_MELEE || state == MERCSTATE_GRENADE ||
            state == LOOTERSTATE_MELEE)
            continue;
        const tBulkTargetCandidate& chosen = record.mCandidates[ChooseCandidate(scores)];
        const tBulkTargetCandidate& current = record.mCandidates[CURRENT];
        // An event goes out only when the target itself changes. Changed flags or times alone
        // don't cause one.
        if (chosen.mActor == current.mActor && chosen.mZombie == current.mZombie) continue;
        tTarget target;
        target.mZombie = chosen.mZombie;
        target.mActor = chosen.mActor;
        // The order is a contract with OnEnemyTargetChange, which reads the flags back by index.
        // Change both together.
        const bool flags[cEnemyTargetChangeBroadcastEvent::NUM_TARGET_FLAGS] = {
            chosen.mAware, chosen.mImmediateThreat, chosen.mInView,     chosen.mInShoot,
            chosen.mCanHear, chosen.mCanSee,        chosen.mPreferMelee};
        for (int32_t i = 0; i < cEnemyTargetChangeBroadcastEvent::NUM_TARGET_FLAGS; ++i) target.mFlags[i] = flags[i];
        target.mLastKnownPosition = chosen.mLastKnownPosition;
        target.mLastKnownTime = chosen.mLastKnownTime;
        target.mLastUnknownTime = chosen.mLastUnknownTime;
        mWorld->SendTargetChange(record.mZombie, target);
    }
}

// A member may shoot what it sees in its shoot zone and strike what is in its melee zone; it closes in
// on a target it would rather fight in melee, and aims at the lagged point it tracks.
void cBulkActorAIManager::FillPermissions(tBulkActor& record) {
    const tBulkTargetCandidate& current = record.mCandidates[CURRENT];
    record.mShotAllowed = current.HasTarget() && current.mInShoot && current.mCanSee;
    record.mMeleeAllowed[0] = record.mMeleeAllowed[1] = current.HasTarget() && current.mInMelee;
    record.mCloseIn = current.HasTarget() && current.mPreferMelee;
    // SenseAll feeds trackers for actors only, so a zombie target is aimed at by its last known
    // position instead.
    record.mSecondTargetPoint = current.mActor ? current.mTracker.mSmoothed : current.mLastKnownPosition;
}

void cBulkActorAIManager::Update(float dt) {
    mNow += dt;
    if (mCountdownA > 0.0f) mCountdownA -= dt;
    // The refill comes first, so a maximum or interval set by AdjustTokens takes effect on the
    // next update.
    RefillTokens();
    AdjustTokens();
    // One slot per update gets the full think, free slots included, so a record waits
    // MAX_BULK_ACTORS updates between turns however few members there are.
    mRoundRobin = (mRoundRobin + 1) % MAX_BULK_ACTORS;
    tBulkActor& thinker = mActors[mRoundRobin];
    if (IsLive(thinker) && mWorld->IsBuilt(thinker.mZombie)) ThinkFully(thinker);
    // The passes from here on depend on their order: awareness before the alerts that build on it,
    // both before scoring, and permissions last.
    SenseAll(dt);
    AlertTeammates();
    ChooseTargets();
    for (tBulkActor& record : mActors)
        if (IsLive(record)) FillPermissions(record);
    if (mCountdownB > 0.0f) {
        mCountdownB -= dt;
        if (mCountdownB <= 0.0f) {
            // Back to the idle value, so the teleport happens once per countdown.
            mCountdownB = -1.0f;
            mWorld->TeleportLooters();
            mLevelLoad = true;
        }
    }
    if (mLevelLoad && mWorld->IsLevelLoadComplete()) {
        // Cleared before the follow-up calls, so they run once for each load. If loading is
        // already complete, this happens in the same update as the teleport.
        mLevelLoad = false;
        mWorld->PostAVEvent(AV_EVENT_LEVEL_LOADED);
        mWorld->BeginLoadingScreen();
        if (cGameActor* player = mWorld->GetActor(GetLocalPlayer()))
            player->GetStatusInfo().mLevelArrivalTime = mNow + LEVEL_ARRIVAL_SECONDS;
    }
}

// ---- Debug display ----

// Drawn while the NPC debug display is asked for, once a frame with the first viewport: a level's
// mercenaries and looters otherwise write some forty lines into every view of every frame.
void cBulkActorAIManager::DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) {
    if (gConfig.npc_show_debug_info == 0 || viewKind != 0) return;
    // Drawing works on a copy, so a null cursor is allowed. The final position is handed back at
    // the end and the caller's next text continues below.
    tDebugTextCursor at = cursor ? *cursor : tDebugTextCursor{};
    char line[96];
    auto write = [&](const char* text) {
        mWorld->DrawDebugLine(at, text);
        at.mY += step;
    };
    auto yesNo = [](bool value) { return value ? "true" : "false"; };
    for (const tBulkActor& record : mActors) {
        if (!IsLive(record)) continue;
        write("view");
        write("shoot");
        write("melee");
        if (IsLooter(record.mZombie)) write("chase area");
        write("hearing");
        write("alert");
        write("immediate_threat");
        write("prefer melee");
        const tBulkTargetCandidate& current = record.mCandidates[CURRENT];
        if (current.mActor) {
            write(mWorld->GetCharacterName(current.mActor));
        } else if (current.mZombie) {
            std::snprintf(line, sizeof(line), "zombie %d", current.mZombie->mZombieIndex);
            write(line);
        } else {
            write("NO TARGET");
        }
        std::snprintf(line, sizeof(line), "time %.2f", static_cast<double>(mNow));
        write(line);
        for (const tBulkTargetCandidate& candidate : record.mCandidates) {
            if (!candidate.HasTarget()) continue;
            const bool dead = candidate.mActor ? mWorld->GetActorHealth(candidate.mActor) <= 0.0f
                                               : candidate.mZombie->IsDead();
            std::snprintf(line, sizeof(line), "can see: %s", yesNo(candidate.mCanSee));
            write(line);
            std::snprintf(line, sizeof(line), "can hear: %s", yesNo(candidate.mCanHear));
            write(line);
            std::snprintf(line, sizeof(line), "is dead: %s", yesNo(dead));
            write(line);
            std::snprintf(line, sizeof(line), "score: %.4f", static_cast<double>(candidate.mScore));
            write(line);
        }
        // The line runs from the eye to the smoothed point rather than to the actor itself, which
        // makes the aiming lag visible.
        if (current.mActor) {
            const COORD3& from = record.mZombie->GetPosition();
            mWorld->DrawDebugRay(COORD3(from.x, from.y + EYE_HEIGHT, from.z), current.mTracker.mSmoothed);
        }
    }
    if (cursor) *cursor = at;
}
