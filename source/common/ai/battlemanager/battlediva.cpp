/*
 * Runs the stage battle as a loop of scheduled button games whose results come back as events.
 * OnReady lays out the local player's schedule, and on the host UpdateBattle broadcasts a start
 * event when an entry falls due. The three OnDivaMinigameAction handlers receive the games' codes,
 * drive the matching game interface, set flag bytes in the diva's record and raise the per-player
 * win and loss counts. GetPlayersOutcome then reads those counts together with the elapsed song
 * time. RegisterBosses must run before the wire and the stage effects can show, since it builds
 * the wire and fills the node lists that OnEnd and OnSuspend drop again.
 */
#include "source/common/ai/battlemanager/battlediva.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/particlechainobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/interface/divagames/divafireworks.h"
#include "source/common/ai/interface/divagames/divagames.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// The stage effects of a fireworks code: the effect and the node lists it plays at.
struct tStageEffect {
    int32_t mCode;
    int32_t mEffect;
    int32_t mLists[3];
    // Says how many leading places of mLists are meant. The unused places hold 0, which is itself
    // a valid list index, so reading past the count would play the effect at list 0 as well.
    int32_t mCount;
};
// One row per code that lights the stage. Code 9 plays the success effect at list 0 alone, while a
// won game plays it at lists 0, 1 and 2. Codes 8, 10, 13 and 15 lie in the hit and miss ranges but
// have no row: they change the miss flag and light nothing.
constexpr tStageEffect STAGE_EFFECTS[] = {
    {cBattleDiva::CODE_WON, cBattleDiva::EFFECT_SUCCESS, {0, 1, 2}, 3},
    {cBattleDiva::CODE_LOST, cBattleDiva::EFFECT_FAIL, {0, 1, 2}, 3},
    {9, cBattleDiva::EFFECT_SUCCESS, {0}, 1},
    {11, cBattleDiva::EFFECT_SUCCESS, {1}, 1},
    {12, cBattleDiva::EFFECT_SUCCESS, {2}, 1},
    {14, cBattleDiva::EFFECT_FAIL, {0}, 1},
    {16, cBattleDiva::EFFECT_FAIL, {1}, 1},
    {17, cBattleDiva::EFFECT_FAIL, {2}, 1},
};
// The list of the type-4 nodes, where the ice game's results play.
constexpr int32_t ICE_NODE_LIST = 3;

// Two different codes end a game, and the handlers must treat both alike, or a game ended by the
// second would keep its track and its flags.
bool IsFinished(int32_t code) { return code == cBattleDiva::CODE_FINISHED || code == cBattleDiva::CODE_FINISHED_TOO; }

// Returns null for an effect without a sound, such as EFFECT_ICE_WON, so the caller has to test
// the result before playing it.
const char* SoundOfEffect(int32_t effect) {
    if (effect == cBattleDiva::EFFECT_SUCCESS) return "DivaGameSuccess";
    if (effect == cBattleDiva::EFFECT_FAIL) return "DivaGameFail";
    return nullptr;
}

}  // namespace

// A virtual call made in a constructor reaches this class's own ResetBattle, so an override in a
// derived class does not run at this point.
cBattleDiva::cBattleDiva(cScene* scene) : cBattleInterface(scene) { ResetBattle(); }

cBattleDiva::cBattleDiva(const tBattleRecord& record) : cBattleInterface(record) { ResetBattle(); }

cBattleDiva::~cBattleDiva() = default;

void cBattleDiva::ResetBattle() {
    mCameraFree = true;
    // A mission's start places the players on the stage too.
    mTeleportWhenMissionStarted = true;
    // UpdateBattle raises this speed after each fireworks game it starts, so a battle that begins
    // again has to return to the tuned first value.
    mFireworksSpeed = gDivaBossTuning.mDivaFireworksInitSpeed;
    mWire.reset();
    mWireTop = WIRE_TOP;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        mLosses[i] = mWins[i] = 0;
        for (tScheduleEntry& entry : mSchedule[i]) entry = tScheduleEntry{};
    }
    ForgetNodes();
    mBossShow = false;
    mWireSteps = 0;
    mLocalInBattle = false;
    mLocalResult = -1;
    mBossOffset = COORD3(0.0f, 0.0f, 0.0f);
}

// ---- Set-up ----

void cBattleDiva::GetBattleCameraSettings(tBattleCameraParams* settings) {
    // While the camera is free the settings stay exactly as the caller filled them. The fixed shot
    // applies from FrameCamera until OnEnd.
    if (settings == nullptr || mCameraFree) return;
    settings->mFixed = true;
    settings->mFixedEye = CAMERA_EYE;
    settings->mFixedTarget = CAMERA_TARGET;
}

// May be called repeatedly: an existing wire is kept, and a node list is searched for only while
// it is empty. After OnSuspend has dropped both, the next call builds them again.
void cBattleDiva::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    if (!mWire) {
        mWire = std::make_unique<cBattleRope>(WIRE_LENGTH, WIRE_SEGMENTS);
        cParticleChainObject& chain = mWire->GetChain();
        // Laid straight down from the top, a segment apart; the chain's sticks hold their lengths on
        // their own, so the wire needs no stiffness of its own.
        for (int32_t i = 0; i < chain.GetNumParticles(); ++i)
            chain.SetParticlePosition(i, COORD3(WIRE_TOP.x, WIRE_TOP.y - WIRE_SEGMENT_VALUE * static_cast<float>(i),
                                                WIRE_TOP.z));
        // Both ends are pinned because UpdateBattle places them itself, the top at mWireTop and
        // the bottom at the diva. The points between are left to the simulation.
        if (chain.GetNumParticles() > 0) {
            chain.Pin(0);
            chain.Pin(chain.GetNumParticles() - 1);
        }
        mWireTop = WIRE_TOP;
        dbLog("[BATTLE] Battle %d wire made: %d points over %.2f\n", mIndex, chain.GetNumParticles(),
              static_cast<double>(WIRE_LENGTH));
    }
    for (int32_t list = 0; list < NUM_NODE_LISTS; ++list) {
        // A count of zero means "not found yet", so a list whose search came up empty is tried
        // again on the next call.
        if (mNodeCounts[list] > 0) continue;
        // The capacity passed for a list must not exceed MAX_NODES, the length of a row in mNodes.
        // The largest capacity, 4, just fits.
        mNodeCounts[list] = FindNodes(EFFECT_NODE_KIND, NODE_TYPES[list], mNodes[list], NODE_CAPACITY[list]);
        if (mNodeCounts[list] > 0)
            dbLog("[BATTLE] Battle %d stage nodes of type %d: %d\n", mIndex, NODE_TYPES[list], mNodeCounts[list]);
    }
}

void cBattleDiva::OnBossRegistered(cGameActor* actor, int32_t slot) {
    if (actor == nullptr || slot != BOSS_SLOT) return;
    // The three status values the diva's logic reads at her start (one set to 1, one cleared, a byte
    // cleared) are named by no actor record, so only her heading is set.
    actor->SetHeading(BOSS_HEADING);
}

// Walks from the boss actor to her NPC status and on to the state block of kind 18, giving null if
// a step is missing. The cast is right only as long as the block of that kind holds a
// cNPCAIDivaStateData, so the kind and the type must change together.
cNPCAIDivaStateData* cBattleDiva::DivaRecord() const {
    cGameActor* diva = GetBossActor(BOSS_SLOT);
    cNPCStatusInfo* npc = diva != nullptr ? diva->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<cNPCAIDivaStateData*>(npc->mBossStateInfo.GetKindBlock(EFFECT_NODE_KIND))
                          : nullptr;
}

// Does nothing while the diva or her record is absent, and the value is not kept for later. The
// index is not checked, so callers must pass an eModeByte value.
void cBattleDiva::SetModeByte(int32_t which, bool value) {
    if (cNPCAIDivaStateData* record = DivaRecord()) record->mFlags[which] = value;
}

cGameActor* cBattleDiva::LocalPlayer() const {
    const cScene* scene = GetScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

int32_t cBattleDiva::PlayerIndexOf(const cGameActor* actor) const {
    const cScene* scene = GetScene();
    if (actor == nullptr || scene == nullptr) return -1;
    // Compared, never read: the word comes from a peer.
    for (int32_t i = 0; i < NUM_PLAYERS; ++i)
        if (scene->GetPlayer(i) == actor) return i;
    return -1;
}

// Fills entries with start times a fixed interval apart. With now at 10, an intro of 5 and an
// interval of 20, the games start at 15, 35, 55, 75 and 95, and the one at 55 is special. A player
// index of -1, which PlayerIndexOf gives without a player, schedules nothing.
void cBattleDiva::BuildSchedule(int32_t player, float now) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    const tDivaBossTuning& tuning = gDivaBossTuning;
    float start = now + tuning.mDivaIntroTime;
    for (int32_t n = 0; n < NUM_ENTRIES; ++n) {
        tScheduleEntry* entry = nullptr;
        // Takes the first free entry. A finished entry keeps its game kind and so does not count
        // as free, which means a second call on a full schedule adds nothing.
        for (tScheduleEntry& candidate : mSchedule[player])
            if (candidate.mGame == GAME_FREE) {
                entry = &candidate;
                break;
            }
        if (entry == nullptr) return;
        entry->mGame = GAME_FIREWORKS;
        entry->mStart = start;
        entry->mDone = false;
        // Counts the games laid out by this call, not the place in the array. The two agree when
        // the schedule was empty at the start.
        entry->mSpecial = n == SPECIAL_ENTRY;
        start += tuning.mDivaFireworksScheduleTime;
    }
}

// Acts for the local player alone, and sends nothing when that player holds no object. OnReady and
// OnEnd send the hide and show values as a pair.
void cBattleDiva::SendAttach(int32_t value) {
    cGameActor* player = LocalPlayer();
    cDynamicProp* held = player != nullptr ? player->GetStatusInfo().GetHeldObject() : nullptr;
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    if (held == nullptr || broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(player, held, value, true);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cBattleDiva::FrameCamera(cGameActor* actor) {
    // The flag drops before the director updates, because GetBattleCameraSettings hands out the
    // fixed shot only once it is down. It drops even when there is no director or actor.
    mCameraFree = false;
    cScene* scene = GetScene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    if (director != nullptr && actor != nullptr) director->UpdateBattleCamera(actor, GetBossActor(BOSS_SLOT));
}

// Puts the stage into its running state, and OnEnd undoes the camera, the held object, the HUD
// flag and the AV event set here. Only the local player's row of the schedule is filled, which is
// also the only row UpdateBattle reads.
void cBattleDiva::OnReady() {
    cGameActor* player = LocalPlayer();
    mLocalInBattle = player != nullptr;
    SendAttach(ATTACH_HIDE);
    BuildSchedule(PlayerIndexOf(player), Now());
    FrameCamera(player);
    SetBossShow(true);
    PostAV(AV_STAGE_ON);
    mBossOffset = BOSS_OFFSET;
    dbLog("[BATTLE] Battle %d diva games scheduled from %.1f s, every %.1f s\n", mIndex,
          static_cast<double>(gDivaBossTuning.mDivaIntroTime),
          static_cast<double>(gDivaBossTuning.mDivaFireworksScheduleTime));
}

void cBattleDiva::OnEnd() {
    mLocalInBattle = false;
    if (cGameActor* player = LocalPlayer()) player->GetStatusInfo().ClearAnimRequest();
    SendAttach(ATTACH_SHOW);
    // Raised before the director goes back to its default mode, so that settings asked for from
    // here on no longer carry the fixed shot.
    mCameraFree = true;
    cScene* scene = GetScene();
    if (cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr)
        director->RestoreDefaultMode();
    SetBossShow(false);
    PostAV(AV_STAGE_OFF);
    // UpdateBattle and PostUpdateBattle test the wire pointer, so frames that still run after this
    // simply skip the wire.
    DestroyWire();
    ForgetNodes();
}

// Drops only what depends on the loaded data. The schedule, the win and loss counts and the camera
// flag stay as they are, unlike in ResetBattle.
void cBattleDiva::OnSuspend() {
    DestroyWire();
    // A resumed battle finds its nodes again in the data it reloads.
    ForgetNodes();
}

void cBattleDiva::ForgetNodes() {
    for (int32_t list = 0; list < NUM_NODE_LISTS; ++list) {
        // The zero count is what makes RegisterBosses search the list again, and it also keeps
        // PlayEffectAtNodes from reading the cleared pointers.
        mNodeCounts[list] = 0;
        for (cLevelBossNode*& node : mNodes[list]) node = nullptr;
    }
}

void cBattleDiva::DestroyWire() { mWire.reset(); }

// ---- The frame ----

void cBattleDiva::UpdateBattle(float dt) {
    if (mWire) {
        // Closes a small share of the gap between the wire's top and its rest point. With dt at 1
        // and the top 2.0 away, it moves 0.1; at the rest point itself it does not move.
        mWireTop = mWireTop + (WIRE_TOP - mWireTop) * (dt * WIRE_TOP_FOLLOW);
        cParticleChainObject& chain = mWire->GetChain();
        const int32_t last = chain.GetNumParticles() - 1;
        // At least two points are needed, or the top and the bottom would be the same particle and
        // the second placement would overwrite the first.
        if (last > 0) {
            // The ends are placed before the chain is stepped, so that the points between settle
            // against this frame's ends and not the last one's.
            chain.SetParticlePosition(0, mWireTop);
            if (cGameActor* diva = GetBossActor(BOSS_SLOT)) {
                const COORD3 at = diva->GetPosition();
                // The offset lies in world axes and does not turn with the diva's heading. It
                // comes to about -0.036 in x and -0.035 in z. Without a diva the last point stays
                // where it was.
                chain.SetParticlePosition(last, COORD3(at.x + WIRE_BOTTOM_OFFSET * std::sin(WIRE_BOTTOM_ANGLE), at.y,
                                                       at.z + WIRE_BOTTOM_OFFSET * std::cos(WIRE_BOTTOM_ANGLE)));
            }
        }
        mWire->Update(dt * WIRE_STEP_SCALE);
        // Logged at the first step and then once a second of steps.
        if (mWireSteps++ % 30 == 0)
            dbLog("[BATTLE] Battle %d wire step %d: top %.2f, %.2f, %.2f\n", mIndex, mWireSteps,
                  static_cast<double>(mWireTop.x), static_cast<double>(mWireTop.y), static_cast<double>(mWireTop.z));
    }
    const tDivaBossTuning& tuning = gDivaBossTuning;
    // Only the host, or an offline game, starts entries, and only those of its own local player.
    // The other machines learn of a game through the broadcast event.
    if (IsHostOrOffline()) {
        cGameActor* player = LocalPlayer();
        const int32_t index = PlayerIndexOf(player);
        const float now = Now();
        // The index is tested in the loop condition, so without a local player no row of the
        // schedule is touched.
        for (int32_t e = 0; index >= 0 && e < NUM_ENTRIES; ++e) {
            tScheduleEntry& entry = mSchedule[index][e];
            if (entry.mGame == GAME_FREE || entry.mDone || entry.mStart > now) continue;
            // The entry is spent as soon as it falls due, even if there is no broadcast manager to
            // send the event, so it cannot start again next frame.
            entry.mDone = true;
            if (entry.mSpecial) SetModeByte(BYTE_SPECIAL, true);
            cDivaMinigameBroadcastEvent event;
            // The event kinds are numbered differently from eGame: ice is kind 0, fireworks kind 1
            // and wire kind 2, matching the numbers in the OnDivaMinigameAction handlers. Passing
            // mGame on as the kind would start the wrong game.
            if (entry.mGame == GAME_ICE)
                event.SetKind0(player, CODE_START, -1.0f);
            else if (entry.mGame == GAME_WIRE)
                event.SetKind2(player, CODE_START, -1.0f);
            else
                event.SetKind1(player, CODE_START, -1.0f);
            if (cBroadcastManager* broadcasts = BattleBroadcasts(GetScene()))
                broadcasts->Broadcast(event, __FILE__, __LINE__);
            dbLog("[BATTLE] Battle %d diva game %d of player %d started (kind %d, speed %.2f)\n", mIndex, e, index,
                  entry.mGame, static_cast<double>(mFireworksSpeed));
            // The speed rises after the log line, which therefore shows the value before the step.
            // From 1.0 with a step of 0.3 and a maximum of 1.5, it goes to 1.3, then 1.5, and
            // stays there.
            if (entry.mGame == GAME_FIREWORKS)
                mFireworksSpeed = std::min(mFireworksSpeed + tuning.mDivaFireworksSpeedIncrement,
                                           tuning.mDivaFireworksMaxSpeed);
        }
    }
    // Runs on all machines, not just the host. With a song of 200 and a bow time of 10, the byte
    // is set in each frame once more than 190 has elapsed.
    if (!tuning.mDivaNeverEnd && tuning.mDivaSongDuration - mElapsed < tuning.mDivaBowTime)
        SetModeByte(BYTE_BOW, true);
}

void cBattleDiva::PostUpdateBattle(float) {
    if (mWire) mWire->Draw(true);
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), EFFECT_NODE_KIND);
}

// The order of the tests decides ties. A song that has run out wins before losses are looked at,
// and a never-ending battle leaves the decision to the base class. Machines other than the host
// stay undecided.
int32_t cBattleDiva::GetPlayersOutcome() {
    if (!IsHostOrOffline()) return OUTCOME_UNDECIDED;
    const tDivaBossTuning& tuning = gDivaBossTuning;
    if (tuning.mDivaNeverEnd) return cBattleInterface::GetPlayersOutcome();
    if (mElapsed > tuning.mDivaSongDuration) return OUTCOME_WON;
    bool anyWon = false;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        // A loss returns at once while a win is only remembered, so one player's loss limit
        // outweighs another's wins. If player 0 has enough wins and player 2 has reached the
        // maximum losses, the battle is lost.
        if (mLosses[i] >= tuning.mDivaMaxLosses) return OUTCOME_LOST;
        anyWon = anyWon || mWins[i] >= tuning.mDivaMinSucesses;
    }
    if (anyWon) return OUTCOME_WON;
    return cBattleInterface::GetPlayersOutcome();
}

// ---- The diva games' events ----

void cBattleDiva::HandleCommon(cGameActor* actor, int32_t code) {
    const bool local = actor != nullptr && actor == LocalPlayer();
    const int32_t index = PlayerIndexOf(actor);
    if (code == CODE_START) FrameCamera(actor);
    // Codes 3 and 8 to 12 clear the miss flag, and codes 4 and 13 to 17 set it. The flag holds the
    // latest judgement until the next such code.
    if (code == CODE_GOOD || (code >= CODE_HIT_FIRST && code <= CODE_HIT_LAST)) SetModeByte(BYTE_MISS, false);
    if (code == CODE_FAILED || (code >= CODE_MISS_FIRST && code <= CODE_MISS_LAST)) SetModeByte(BYTE_MISS, true);
    if (IsFinished(code)) {
        cScene* scene = GetScene();
        if (cDivaFireworksGameInterface* fireworks = scene != nullptr ? scene->GetDivaFireworksGameInterface() : nullptr)
            fireworks->ClearTrack();
    }
    if (code == CODE_WON || code == CODE_LOST) {
        // An actor that is no player counts for no one.
        if (index >= 0) (code == CODE_WON ? mWins : mLosses)[index] += 1;
        // Another player's result still counts above, but leaves the stored local result and the
        // win or lose sound alone.
        if (local) {
            mLocalResult = code == CODE_WON ? 0 : 1;
            PlaySound(code == CODE_WON ? "DivaGameWin" : "DivaGameLose");
        }
        dbLog("[BATTLE] Battle %d diva game %s by player %d: wins %d, losses %d\n", mIndex,
              code == CODE_WON ? "won" : "lost", index, index >= 0 ? mWins[index] : 0,
              index >= 0 ? mLosses[index] : 0);
    }
    if (code == CODE_SPECIAL_ON) SetModeByte(BYTE_SPECIAL, true);
    if (code == CODE_SPECIAL_OFF) SetModeByte(BYTE_SPECIAL, false);
}

// The ice game. Its results play at the list of type-4 nodes and not through the stage table. A
// win spawns its effect without a sound, since SoundOfEffect knows none for it, while a loss plays
// the fail sound too.
void cBattleDiva::OnDivaMinigameAction0(tAIWord actorWord, tAIWord codeWord) {
    cGameActor* actor = ActorOf(actorWord);
    const int32_t code = static_cast<int32_t>(codeWord);
    HandleCommon(actor, code);
    cScene* scene = GetScene();
    cDivaIceGameInterface* ice = scene != nullptr ? scene->GetDivaIceGameInterface() : nullptr;
    if (code == CODE_START && ice != nullptr) ice->Start(actor);
    if (IsFinished(code) && ice != nullptr) ice->Reset();
    if (code == CODE_WON) PlayEffectAtNodes(EFFECT_ICE_WON, ICE_NODE_LIST);
    if (code == CODE_LOST) PlayEffectAtNodes(EFFECT_FAIL, ICE_NODE_LIST);
}

void cBattleDiva::OnDivaMinigameAction2(tAIWord actorWord, tAIWord codeWord) {
    cGameActor* actor = ActorOf(actorWord);
    const int32_t code = static_cast<int32_t>(codeWord);
    HandleCommon(actor, code);
    cScene* scene = GetScene();
    cDivaWireGameInterface* wire = scene != nullptr ? scene->GetDivaWireGameInterface() : nullptr;
    if (code == CODE_START) {
        if (wire != nullptr) {
            // Reset comes before the start, so a game that begins without a finish code for the
            // one before still goes through it.
            wire->Reset();
            wire->Start(actor);
        }
        // The byte stays set from the start code until either finish code. It is written even when
        // the scene has no wire game interface, so the diva's record follows the events and not
        // the interface.
        SetModeByte(BYTE_WIRE, true);
    }
    if (IsFinished(code)) {
        if (wire != nullptr) wire->Reset();
        SetModeByte(BYTE_WIRE, false);
    }
}

// The fireworks game treats the local player's events in full. For another player it starts the
// local game along with theirs and counts their result, but leaves camera, flags and stage effects
// alone.
void cBattleDiva::OnDivaMinigameAction1(tAIWord actorWord, tAIWord codeWord) {
    cGameActor* actor = ActorOf(actorWord);
    const int32_t code = static_cast<int32_t>(codeWord);
    cScene* scene = GetScene();
    cDivaFireworksGameInterface* fireworks = scene != nullptr ? scene->GetDivaFireworksGameInterface() : nullptr;
    cGameActor* local = LocalPlayer();
    // The null test matters: with no local player both pointers would be null, and an unknown
    // actor would pass for the local one.
    if (actor != nullptr && actor == local) {
        HandleCommon(actor, code);
        if (code == CODE_START && fireworks != nullptr) fireworks->Start(actor, mFireworksSpeed);
        if (IsFinished(code) && fireworks != nullptr) fireworks->Reset();
        PlayStageEffects(code);
        // HandleCommon has already counted the result, so going on to the lines below would count
        // it twice.
        return;
    }
    // Another player's game: both play together, and its results count for that player.
    if (code == CODE_START && fireworks != nullptr && local != nullptr) fireworks->Start(local, mFireworksSpeed);
    const int32_t index = PlayerIndexOf(actor);
    if (index < 0) return;
    if (code == CODE_WON) ++mWins[index];
    if (code == CODE_LOST) ++mLosses[index];
}

// Looks through the whole table, so a code could have several rows. A code without a row plays
// nothing.
void cBattleDiva::PlayStageEffects(int32_t code) {
    for (const tStageEffect& effect : STAGE_EFFECTS) {
        if (effect.mCode != code) continue;
        for (int32_t i = 0; i < effect.mCount; ++i) PlayEffectAtNodes(effect.mEffect, effect.mLists[i]);
    }
}

// The sound is posted once for each node that gets the effect, so a list with two usable nodes
// posts it twice. An empty list plays neither.
void cBattleDiva::PlayEffectAtNodes(int32_t effect, int32_t list) {
    if (list < 0 || list >= NUM_NODE_LISTS) return;
    const char* sound = SoundOfEffect(effect);
    for (int32_t i = 0; i < mNodeCounts[list]; ++i) {
        const cLevelBossNode* node = mNodes[list][i];
        // The location is read from the node's object, so a node without one has no place to show
        // the effect.
        if (node == nullptr || node->mObject == nullptr) continue;
        SpawnEffectAt(effect, node->mObject->mLocation);
        if (sound != nullptr) PlaySound(sound);
    }
}

// ---- Seams ----

void cBattleDiva::PlaySound(const char* name) { cAudioManager::Instance().PostEventByName(name); }

void cBattleDiva::PostAV(int32_t id) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(id);
}

void cBattleDiva::SpawnEffectAt(int32_t effect, const COORD3& point) {
    cScene* scene = GetScene();
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
        ai->SpawnEffect(effect, this, 0, point.x, point.y, point.z, 0, 0);
}

// The leading :: picks the free function of the same name. Without it the member would call itself
// without end.
bool cBattleDiva::IsHostOrOffline() const { return ::IsHostOrOffline(); }

void cBattleDiva::SetBossShow(bool on) { mBossShow = on; }
