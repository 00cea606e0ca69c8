/*
 * Runs a boss battle around one countdown, mHangTime, which drains each step, stands still while a
 * player holds the crank and loses the battle once it falls below zero. The same timer sets how
 * high Ravede hangs, the HUD value and the size of the crank's bonus. Events from the crank game,
 * KC's grapple and his fireworks arrive through the On... methods, which change shared state that
 * UpdateBattle acts on in its next step. Launchers are found and grouped on the first step, and
 * volleys then run through group and item state machines. The rope, movies and winch sounds must
 * be released before ResetBattle forgets the state that tracks them.
 */
#include "source/common/ai/battlemanager/battlekc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "library/physicslib/common/particlechainobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/backendmoviemanager.h"

namespace {

const char* const CRANK_TRIGGER_NAME = "KCCrankGameTrigger";
// Indexed by the same number as mMovies, so the order here has to agree with the MOVIE_ constants
// that callers hand to PlayScreenMovie.
const char* const MOVIE_FILES[cBattleKC::NUM_MOVIES] = {
    "data/movies/battle/kc_women_lowered.bik",
    "data/movies/battle/kc_women_falling.bik",
    "data/movies/battle/kc_women_raised.bik",
};
// StartMovie points both of these level textures at the one movie that is playing, so the screens
// using them show the same picture.
const char* const SCREEN_TEXTURES[2] = {"Bink_1", "black_cm"};
constexpr int32_t MOVIE_SIZE = 512;
constexpr QUAT CRANK_ROTATION{0.2654f, 0.6629f, 0.6552f, 0.2468f};
constexpr uint32_t CRANK_HELD_FLAG = 0x40;
constexpr uint32_t CRANK_CLEARED_FLAG = 0x4000;
constexpr uint32_t CRANK_ANIMATION_KEY = 3;
constexpr int32_t CRANK_ANIMATION = static_cast<int32_t>(0x80000001u);
// Ravede's hands hang this far from where she is placed; the rope ends there.
constexpr COORD3 HANDS_OFFSET{-0.17f, 2.8f, -0.05f};
// The hang height follows the timer: a minute left is the bottom, each further minute a unit up.
constexpr float SECONDS_PER_UNIT = 60.0f;
// The limits of the bands in CrankBonus. Each limit belongs to the band above it: exactly 60 s
// already earns the plain bonus and exactly 420 s the small one.
constexpr float LOW_HANG_TIME = 60.0f;
constexpr float HIGH_HANG_TIME = 420.0f;
constexpr float HALF_TURN = 3.14159265f;

// The moose heads that always hurt KC the same.
constexpr uint32_t ELK_HORN_HASHES[] = {HashName("KCElkHorn"),           HashName("MinigameElkHornRed"),
                                        HashName("ElkHorn"),             HashName("MinigameElkHornBlue"),
                                        HashName("MinigameElkHornGreen"), HashName("MinigameElkHornYellow")};


// The node group of each of the six groups, and its kind.
constexpr int32_t GROUP_KINDS[cBattleKC::NUM_GROUPS] = {tKCFireworkGroup::SWEEP, tKCFireworkGroup::BURST,
                                                        tKCFireworkGroup::SWEEP, tKCFireworkGroup::SPRAY,
                                                        tKCFireworkGroup::SPRAY, tKCFireworkGroup::SPRAY};
// The group a type 0 volley starts. UpdateBattle also reads it to decide whether the idle spray
// group must be kept stopped.
constexpr int32_t BURST_GROUP = 1;
constexpr int32_t IDLE_SPRAY_GROUP = 3;

// Goes from a launcher to its node's data. Null covers both a launcher without a level node and a
// level node without an object, so callers need a single test.
const cBossNode* NodeOf(const tKCFirework& item) {
    return item.mNode != nullptr ? item.mNode->mObject : nullptr;
}

// The target is stored as an offset from the node, not as a place of its own: a node at (1, 2, 3)
// with target (0, 5, 0) aims at (1, 7, 3).
COORD3 AimPoint(const cBossNode& node) {
    return COORD3(node.mLocation.x + node.mTargetLocation.x, node.mLocation.y + node.mTargetLocation.y,
                  node.mLocation.z + node.mTargetLocation.z);
}

}  // namespace

bool cBattleKC::IsElkHorn(const cProp* prop) {
    for (uint32_t hash : ELK_HORN_HASHES)
        if (IsPropNamed(prop, hash)) return true;
    return false;
}

// Starts KC's own timers from the tuning when he registers, so his charge, winch kick and firework
// cooldowns count from the moment he joins. An actor without NPC status or without a KC block is
// left alone.
void cBattleKC::InitBossRecord(cGameActor* boss, bool flag) {
    (void)flag;
    cNPCStatusInfo* npc = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    auto* block = npc != nullptr ? static_cast<cNPCAIKCStateData*>(npc->mBossStateInfo.GetKindBlock(SLOT_KC_KIND))
                                 : nullptr;
    if (block == nullptr) return;
    const tKCBossTuning& tuning = gKCBossTuning;
    block->Restart(cNPCAIKCStateData::T_CHARGE_COOLDOWN, tuning.mChargeCooldownTime);
    block->Restart(cNPCAIKCStateData::T_KICK_WINCH, tuning.mTimeBeforeKickWinch);
    block->Restart(cNPCAIKCStateData::T_TARGET_AWAY, tuning.mFireworkmodeCooldownTime);
}

// KC's state block, looked up afresh on each call because he may despawn at any time. The kind is
// tested before the cast, since the block is only a cNPCAIKCStateData when the record is KC's.
// Callers must expect null.
cNPCAIKCStateData* cBattleKC::KCRecord() const {
    cGameActor* kc = GetBossActor(SLOT_KC);
    cNPCStatusInfo* npc = kc != nullptr ? kc->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || npc->mBossStateInfo.mKind != SLOT_KC_KIND) return nullptr;
    return static_cast<cNPCAIKCStateData*>(npc->mBossStateInfo.GetKindBlock(SLOT_KC_KIND));
}

// The base constructor cannot reach this class's override of ResetBattle, so each constructor here
// calls it once the base is built.
cBattleKC::cBattleKC(cScene* scene) : cBattleInterface(scene) { ResetBattle(); }

cBattleKC::cBattleKC(const tBattleRecord& record) : cBattleInterface(record) {
    mPlayerStartPos[0] = gKCBossTuning.mKcBattleStartPosition;
    mPlayerStartHeading[0] = gKCBossTuning.mKcBattleStartRotation;
    ResetBattle();
}

cBattleKC::~cBattleKC() {
    // The winch and the launchers fall silent with the battle.
    SilenceWinch();
    for (tKCFirework& item : mFireworks) item.mSound = -1;
}

// Posts a stop event only for a sound whose flag says it is playing, then clears both flags, so a
// second call posts nothing. OnEnd, OnSuspend and the destructor can therefore follow one another
// freely.
void cBattleKC::SilenceWinch() {
    // Posted straight to the audio manager: the destructor calls this too, where no override may run.
    if (mWinchLoopPlaying) cAudioManager::Instance().PostEventByName("WinchLoopStop");
    if (mWinchSlipPlaying) cAudioManager::Instance().PostEventByName("WinchSlipStop");
    mWinchLoopPlaying = mWinchSlipPlaying = false;
}

// The playing movie is stopped first, while its handle is still in mMovies. Each slot then goes
// back to -1, which is what makes OnStart open that movie again.
void cBattleKC::CloseScreenMovies() {
    StopScreenMovie();
    for (int32_t& movie : mMovies) {
        if (movie >= 0) CloseMovie(movie);
        movie = -1;
    }
}

// Only overwrites fields and releases nothing: an open movie handle or a playing winch sound would
// be lost here, and the rope is not touched at all. Groups hold pointers into mFireworks, so both
// are cleared together.
void cBattleKC::ResetBattle() {
    for (int32_t g = 0; g < NUM_GROUPS; ++g) {
        mGroups[g] = tKCFireworkGroup{};
        mGroups[g].mKind = GROUP_KINDS[g];
    }
    for (tKCFirework& item : mFireworks) item = tKCFirework{};
    for (cLevelBossNode*& node : mLaunchers) node = nullptr;
    // -1 means the launchers have not been looked for. 0 means the search ran and found none, so
    // UpdateBattle does not repeat it on each step.
    mLauncherCount = -1;
    mNodesAssigned = false;
    mFireworksActive = false;
    for (int32_t& movie : mMovies) movie = -1;
    mMovie = -1;
    mMoviePlaying = mMovieLoops = false;
    mMovieElapsed = 0.0f;
    mMovieLength = MOVIE_LENGTH;
    mHangTime = gKCBossTuning.mTimeBeforeLoseBattle;
    mHangPoint = COORD3(0.0f, 0.0f, 0.0f);
    mCameraMode = CAMERA_NORMAL;
    mCrankUser.Clear();
    mCrankTriggerFound = false;
    mCrankResetTime = 0.0f;
    mCrankResetLength = CRANK_RESET_LENGTH;
    mDropTimer = 0.0f;
    mWinchLoopPlaying = mWinchSlipPlaying = false;
    mFeed = tKCBattleFeed{};
    mLoggedSeconds = -1;
}

// ---- The rules of the timer ----

float cBattleKC::CrankBonus(float hangTime) {
    const float multiplier = gKCBossTuning.mCrankTimeMultiplier;
    if (hangTime < LOW_HANG_TIME) return multiplier * 2.0f;
    if (hangTime < HIGH_HANG_TIME) return multiplier;
    return multiplier * 0.25f;
}

// Turns seconds into a height and clamps it to the tuned range. Before the clamp, 60 s gives 0,
// 240 s gives 3 and 30 s gives -0.5.
float cBattleKC::HangHeight(float hangTime) {
    return std::clamp(hangTime / SECONDS_PER_UNIT - 1.0f, gKCBossTuning.mMinHangHeight, gKCBossTuning.mMaxHangHeight);
}

void cBattleKC::AddHangTime(float seconds) {
    // A NaN added to the timer would stay in it, and since comparisons with NaN are false, the
    // test for a lost battle could no longer succeed.
    if (!std::isfinite(seconds)) return;
    // Lost time is shown as a drop: the scream, the falling movie played once and the slipping
    // winch for DROP_TIME. A second loss during the drop restarts the drop timer but leaves the
    // falling movie running where it is.
    if (seconds < 0.0f) {
        PlaySound("ExternalGirlsScream");
        PlayScreenMovie(MOVIE_FALLING, false);
        mDropTimer = DROP_TIME;
    }
    mHangTime += seconds;
}

int32_t cBattleKC::GetPlayersOutcome() {
    // The timer is asked before the base's rule, so running out loses the battle whatever state
    // the players are in. Exactly 0 is not yet lost. The tuning switch turns off this test alone.
    if (mHangTime < 0.0f && !gKCBossTuning.mDisableLoseBattleFromTimer) return OUTCOME_LOST;
    return cBattleInterface::GetPlayersOutcome();
}

// ---- The battle's steps ----

void cBattleKC::RegisterBosses() {
    RegisterBoss("boss_kc", SLOT_KC);
    RegisterBoss("cast_mirel", SLOT_MIREL);
    RegisterBoss("cast_ravede", SLOT_RAVEDE);
    RegisterBossWeapon("KCMicrophone", WEAPON_MICROPHONE, false, false);
    RegisterBossWeapon("KCGun", WEAPON_GUN, false, false);
    RegisterBossWeapon("KCCrank", WEAPON_CRANK, false, false);
    RegisterBossWeapon("KCRopeRavede", WEAPON_ROPE, false, false);
    RegisterBossWeapon("PreloadKcFireworkExplosion", WEAPON_EXPLOSION, true, true);
    // The rope is kept if it already exists, so registering again does not replace it. After
    // OnSuspend or OnEnd has destroyed it, the next registration builds a new one.
    if (!mRope) {
        // At least one segment is asked for, even if the tuning holds zero or less.
        const int32_t segments = std::max(gKCBossTuning.mRopeSegments, 1);
        mRope = std::make_unique<cBattleRope>(gKCBossTuning.mRopeLength, segments);
        cParticleChainObject& chain = mRope->GetChain();
        if (chain.GetNumParticles() > 0) {
            // Both end particles are pinned because UpdateBattle places them itself: the first at
            // the rope's fixing point, the last at Ravede's hands. The simulation moves only what
            // hangs between them.
            chain.Pin(0);
            chain.Pin(chain.GetNumParticles() - 1);
        }
    }
}

void cBattleKC::OnStart() {
    mHangTime = gKCBossTuning.mTimeBeforeLoseBattle;
    // The tuning gives the rope's x and z. The height comes from the full timer, so Ravede's hang
    // point starts where the countdown says it should be and does not have to travel there.
    mHangPoint = gKCBossTuning.mRopePosition;
    mHangPoint.y = HangHeight(mHangTime);
    // Opens only the slots that hold no movie, so a handle that is still open is not overwritten
    // and lost.
    for (int32_t i = 0; i < NUM_MOVIES; ++i)
        if (mMovies[i] < 0) mMovies[i] = OpenMovie(MOVIE_FILES[i]);
    dbLog("[BATTLE] Battle %d hang timer started: %.1f s\n", mIndex, static_cast<double>(mHangTime));
}

void cBattleKC::OnEnd() {
    tAVEventData hang(AV_HANG_TIME);
    // The first value is 1 here, while the running updates in UpdateBattle send 0 with the
    // percentage in the second.
    hang.mValues[0] = 1;
    hang.mValues[1] = 0;
    PostAV(hang);
    tAVEventData crank(AV_CRANK);
    crank.mValues[0] = 0;
    PostAV(crank);
    CloseScreenMovies();
    SilenceWinch();
    DestroyRope();
    // Tests the timer itself rather than the outcome, so the event also goes out when
    // mDisableLoseBattleFromTimer kept the expired timer from deciding the battle.
    if (mHangTime < 0.0f) SendMissionEvent("Mirel_Ravede_Eaten");
}

void cBattleKC::OnSuspend() {
    DestroyRope();
    // The reset forgets the movies and the winch's sounds: close and stop them first, or they would play on
    // unowned; the next start opens the movies again.
    CloseScreenMovies();
    SilenceWinch();
    ResetBattle();
}

void cBattleKC::DestroyRope() { mRope.reset(); }

void cBattleKC::OnBossRegistered(cGameActor* actor, int32_t slot) {
    if (actor == nullptr || slot != SLOT_KC) return;
    InitBossRecord(actor, true);
    // The feed's firework cooldown starts from zero along with KC's own timers. OnHit later pushes
    // the elapsed time past the length to end it early.
    mFeed.mFireworkModeElapsed = 0.0f;
    mFeed.mFireworkModeLength = gKCBossTuning.mFireworkmodeCooldownTime;
}

void cBattleKC::OnReadyHost() {
    GiveWeaponToBoss(SLOT_KC, WEAPON_GUN, true);
    GiveWeaponToBoss(SLOT_KC, WEAPON_MICROPHONE, false);
    GiveWeaponToBoss(SLOT_RAVEDE, WEAPON_ROPE, false);
}

// The crank is put in its place before its animation starts, and its handle goes into the partner
// slot for the battle's animations. The trigger may not have been found yet; in that case
// UpdateBattle switches it on when it finds it.
void cBattleKC::OnReady() {
    HoldCrankInPlace();
    if (cDynamicProp* crank = GetWeapon(WEAPON_CRANK)) {
        crank->PlayAnimation(CRANK_ANIMATION_KEY, 1, 0, static_cast<uint32_t>(CRANK_ANIMATION), false);
        mPartners[CRANK_PARTNER] = tPropHandle::Of(crank);
    }
    if (mCrankTriggerFound) SetCrankTriggerActive(true);
}

// Puts the crank back on its tuned spot with its fixed rotation. UpdateCrank repeats this on each
// step of the reset window, so anything that moves the prop in that time is undone.
void cBattleKC::HoldCrankInPlace() {
    cDynamicProp* crank = GetWeapon(WEAPON_CRANK);
    if (crank == nullptr) return;
    crank->SetPosition(gKCBossTuning.mCrankPropPosition);
    crank->SetRotation(CRANK_ROTATION);
}

void cBattleKC::SetCrankTriggerActive(bool active) {
    if (cTriggerVolumeProp* trigger = FindCrankTrigger()) trigger->mActive = active;
}

void cBattleKC::UpdateBattle(float dt) {
    // The launchers and the crank trigger are looked for here rather than in OnStart. The
    // launchers are searched for once, the trigger on each step until it turns up. Finding must
    // come before grouping, because AssignGroups does nothing while the count is -1.
    if (mLauncherCount < 0) FindLaunchers();
    if (!mNodesAssigned) AssignGroups();
    if (!mCrankTriggerFound && FindCrankTrigger() != nullptr) {
        mCrankTriggerFound = true;
        SetCrankTriggerActive(true);
        const COORD3& at = FindCrankTrigger()->mPosition;
        dbLog("[BATTLE] Battle %d crank trigger %s found at (%.2f, %.2f, %.2f)\n", mIndex, CRANK_TRIGGER_NAME,
              double(at.x), double(at.y), double(at.z));
    }
    UpdateCrank(dt);
    if (mNodesAssigned) {
        for (tKCFireworkGroup& group : mGroups)
            if (group.mActive) UpdateGroup(group, dt);
        // Two spray groups depend on another group. Group 3 is held stopped unless the burst runs,
        // and group 4, which a type 1 volley starts beside sweep group 0, is cut off as soon as
        // that sweep finishes. Group 5 of a type 2 volley runs out by itself.
        if (!mGroups[BURST_GROUP].mActive) StopGroup(mGroups[IDLE_SPRAY_GROUP]);
        if (!mGroups[0].mActive) StopGroup(mGroups[4]);
        // Worked out again after the groups have been stepped and stopped, so a volley that ended
        // in this step already counts as over. StartFireworks refuses a new volley while this flag
        // is set.
        mFireworksActive = false;
        for (const tKCFireworkGroup& group : mGroups) mFireworksActive = mFireworksActive || group.mActive;
        mFeed.mFireworksActive = mFireworksActive;
    }
    // A volley holds KC's winch kicks while it runs.
    if (cNPCAIKCStateData* record = KCRecord()) record->mKicksHeld = mFireworksActive;
    UpdateMovie(dt);
    // The countdown drains only while nobody is recorded at the crank. OnKCStarted records the
    // user and OnKCStopped clears it; a user left set would freeze the timer.
    if (!mCrankUser.IsSet() && !gKCBossTuning.mDisableTimerChanging) mHangTime -= dt;
    // Must run before the move below: until Ravede is in her hang state it puts her at the tuned
    // hang position, which would otherwise overwrite the height taken from the timer.
    PoseHostages();
    if (cGameActor* ravede = GetBossActor(SLOT_RAVEDE)) {
        const COORD3& rope = gKCBossTuning.mRopePosition;
        const COORD3 target(rope.x, HangHeight(mHangTime), rope.z);
        const COORD3 at = ravede->GetPosition();
        // Each step covers the remaining gap times dt, so she eases towards the target instead of
        // jumping when the timer changes. With a gap of 3 units and a step of 0.1 s she moves 0.3,
        // then 0.27 of the 2.7 left.
        mHangPoint.x += (target.x - at.x) * dt;
        mHangPoint.y += (target.y - at.y) * dt;
        mHangPoint.z += (target.z - at.z) * dt;
        ravede->SetPosition(mHangPoint);
        if (mRope) {
            cParticleChainObject& chain = mRope->GetChain();
            const int32_t last = chain.GetNumParticles() - 1;
            // Two separate ends are needed. With a single particle, the first and the last would
            // be the same one and the two positions would fight over it.
            if (last > 0) {
                chain.SetParticlePosition(0, rope);
                chain.SetParticlePosition(last, COORD3(mHangPoint.x + HANDS_OFFSET.x, mHangPoint.y + HANDS_OFFSET.y,
                                                       mHangPoint.z + HANDS_OFFSET.z));
            }
        }
    }
    // Counts up from the last OnKCStopped, or from the reset, and is compared with
    // mCrankResetLength to tell whether the crank is still being held in place.
    mCrankResetTime += dt;
    if (mHangTime >= 0.0f) {
        const float total = gKCBossTuning.mTimeBeforeLoseBattle;
        // The scale runs to twice the starting time, so a full timer shows 50. With 300 s to
        // start, 120 s left gives 120 / 600 * 100 = 20, and 600 s or more shows 100. A total of
        // zero or less shows 100 rather than dividing by it.
        const float percent = total > 0.0f ? mHangTime / (2.0f * total) * 100.0f : 100.0f;
        tAVEventData hud(AV_HANG_TIME);
        hud.mValues[0] = 0;
        hud.mValues[1] = static_cast<int32_t>(std::min(percent, 100.0f));
        PostAV(hud);
        // Logged once a whole second of the timer has gone.
        const int32_t seconds = static_cast<int32_t>(mHangTime);
        if (seconds != mLoggedSeconds) {
            dbLog("[BATTLE] Battle %d hang timer %d s, HUD (AV 71) %d\n", mIndex, seconds, hud.mValues[1]);
            mLoggedSeconds = seconds;
        }
    }
}

void cBattleKC::PostUpdateBattle(float dt) {
    if (mRope) {
        mRope->Update(dt);
        mRope->Draw(true);
    }
    if (IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(SLOT_KC), SLOT_KC_KIND);
}

// Without the crank or its trigger only the sounds are brought up to date, and the drop timer does
// not run down. The sounds are chosen before the timer is reduced, so a drop is heard for at least
// one step.
void cBattleKC::UpdateCrank(float dt) {
    cDynamicProp* crank = GetWeapon(WEAPON_CRANK);
    if (crank == nullptr || !mCrankTriggerFound) {
        UpdateWinchSounds();
        return;
    }
    if (mCrankResetTime < mCrankResetLength) HoldCrankInPlace();
    if (tPropTransform* record = crank->GetEmbeddedRecord()) record->mFlag &= ~CRANK_CLEARED_FLAG;
    UpdateWinchSounds();
    mDropTimer -= dt;
}

// Keeps at most one of two sounds going: the slip while the drop timer runs, the loop otherwise,
// and neither while the crank is in use or gone. The flags make each start and stop post once.
// Stops come first, so a drop ends the loop and starts the slip within one call.
void cBattleKC::UpdateWinchSounds() {
    const bool stopped = GetWeapon(WEAPON_CRANK) == nullptr || mCrankUser.IsSet();
    const bool loopStop = mWinchLoopPlaying && (stopped || mDropTimer > 0.0f);
    const bool slipStop = mWinchSlipPlaying && (stopped || !(mDropTimer > 0.0f));
    if (loopStop) {
        PlaySound("WinchLoopStop");
        mWinchLoopPlaying = false;
    }
    if (slipStop) {
        PlaySound("WinchSlipStop");
        mWinchSlipPlaying = false;
    }
    if (stopped) return;
    if (mDropTimer > 0.0f && !mWinchSlipPlaying) {
        PlaySound("WinchSlipStart");
        mWinchSlipPlaying = true;
    } else if (!(mDropTimer > 0.0f) && !mWinchLoopPlaying) {
        PlaySound("WinchLoopStart");
        mWinchLoopPlaying = true;
    }
}

void cBattleKC::PoseHostages() {
    cGameActor* ravede = GetBossActor(SLOT_RAVEDE);
    cGameActor* mirel = GetBossActor(SLOT_MIREL);
    if (ravede != nullptr) {
        // She is placed at the tuned spot only until the hang animation has taken hold. Doing so
        // afterwards would pull her back each step from the height the timer gives her.
        if (ravede->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) != RAVEDE_HANG_STATE) {
            ravede->SetPosition(gKCBossTuning.mRavedeHangPosition);
            ravede->SetHeading(gKCBossTuning.mRavedeHangRotation);
        }
        ravede->RequestAnimState(RAVEDE_HANG_STATE, cGameActor::MAIN_ANIM_CONTROLLER);
    }
    if (mirel != nullptr) {
        mirel->SetPosition(gKCBossTuning.mMirelHangPosition);
        // Mirel faces the opposite way to Ravede, half a turn on: a heading of 0.5 gives about
        // 3.64. Without Ravede the heading counts from 0.
        mirel->SetHeading((ravede != nullptr ? ravede->GetHeading() : 0.0f) + HALF_TURN);
        if (ravede != nullptr) mirel->GetStatusInfo().mAnimPartner = tActorHandle::Of(ravede);
        mirel->RequestAnimState(MIREL_HANG_STATE, cGameActor::MAIN_ANIM_CONTROLLER);
    }
    // The hold-pose byte the hostages' statuses would carry has no reader: the requests above hold them.
}

// ---- The screens ----

void cBattleKC::UpdateMovie(float dt) {
    if (!mMoviePlaying) {
        PlayScreenMovie(MOVIE_LOWERED, true);
        return;
    }
    mMovieElapsed += dt;
    if (mMovieElapsed < mMovieLength) return;
    const int32_t movie = mMovie;
    const bool loops = mMovieLoops;
    // The stop is needed even to replay the same movie, because PlayScreenMovie ignores a request
    // for the one already playing.
    StopScreenMovie();
    PlayScreenMovie(loops ? movie : MOVIE_LOWERED, true);
}

void cBattleKC::PlayScreenMovie(int32_t index, bool loop) {
    if (index < 0 || index >= NUM_MOVIES) return;
    if (mMoviePlaying) {
        // Asking for the movie already on screen changes nothing: it neither starts over nor takes
        // the new loop setting. Events may therefore ask repeatedly without making the picture
        // jump.
        if (mMovie == index) return;
        StopScreenMovie();
    }
    // A movie that failed to open is skipped; one that gives no texture is not bound.
    if (mMovies[index] < 0) return;
    if (!StartMovie(mMovies[index])) {
        // Retrying it each frame would restart it and assert again: the screen keeps its texture instead.
        StopMovie(mMovies[index]);
        CloseMovie(mMovies[index]);
        mMovies[index] = -1;
        return;
    }
    mMoviePlaying = true;
    mMovie = index;
    mMovieLoops = loop;
    mMovieElapsed = 0.0f;
    mMovieLength = MOVIE_LENGTH;
}

void cBattleKC::StopScreenMovie() {
    if (!mMoviePlaying) return;
    if (mMovie >= 0 && mMovie < NUM_MOVIES && mMovies[mMovie] >= 0) StopMovie(mMovies[mMovie]);
    mMoviePlaying = false;
}

// ---- The KC games' events ----

void cBattleKC::OnKCStarted(cGameActor* actor) {
    PlayScreenMovie(MOVIE_RAISED, true);
    mCrankUser = tActorHandle::Of(actor);
    if (cDynamicProp* crank = GetWeapon(WEAPON_CRANK))
        if (tPropTransform* record = crank->GetEmbeddedRecord()) record->mFlag |= CRANK_HELD_FLAG;
    SetCrankTriggerActive(false);
}

void cBattleKC::OnKCStopped(cGameActor*) {
    PlayScreenMovie(MOVIE_LOWERED, true);
    HoldCrankInPlace();
    if (cDynamicProp* crank = GetWeapon(WEAPON_CRANK))
        crank->PlayAnimation(CRANK_ANIMATION_KEY, 1, 0, static_cast<uint32_t>(CRANK_ANIMATION), false);
    if (cScene* scene = GetScene())
        for (int32_t i = 0; i < 4; ++i)
            if (cGameActor* player = scene->GetPlayer(i)) player->GetStatusInfo().mButtonMinigame.mAtCrank = false;
    // Opens the window in which UpdateCrank keeps putting the crank back on its spot.
    mCrankResetTime = 0.0f;
    mCrankResetLength = CRANK_RESET_LENGTH;
    mCrankUser.Clear();
    SetCrankTriggerActive(true);
}

// Adds the bonus for the band the timer is in now, so gains shrink as the time climbs. The amount
// carried by the event is not used.
void cBattleKC::OnKCTimeLeft(cGameActor*, int32_t) { mHangTime += CrankBonus(mHangTime); }

// While KC's grapple runs, he and his victim carry the KC-minigame mark his logic holds the grapple by.
void cBattleKC::OnKCPairStarted(cGameActor* player, cGameActor* boss) {
    // Asked for before the test below, so the screens change for a pair that does not involve this
    // battle's KC too.
    PlayScreenMovie(MOVIE_LOWERED, true);
    if (boss == nullptr || player == nullptr || boss != GetBossActor(SLOT_KC)) return;
    boss->GetStatusInfo().mButtonMinigame.mKCGame = true;
    player->GetStatusInfo().mButtonMinigame.mKCGame = true;
}

void cBattleKC::OnBossGrappleStart(tAIWord, tAIWord) { PlayScreenMovie(MOVIE_LOWERED, true); }

void cBattleKC::OnKCPairEnded(cGameActor* player, cGameActor* boss, int32_t phase) {
    if (boss == nullptr || boss != GetBossActor(SLOT_KC)) return;
    mFeed.mCounterPhase = phase;
    boss->GetStatusInfo().mButtonMinigame.mKCGame = false;
    // The player may be gone by the end of the grapple. KC's own mark has been cleared by then, so
    // he is not held in a finished one.
    if (player != nullptr) player->GetStatusInfo().mButtonMinigame.mKCGame = false;
}

void cBattleKC::OnFireworks(tAIWord type, tAIWord) {
    const int32_t kind = static_cast<int32_t>(type);
    if (kind >= 0 && kind <= 2) StartFireworks(kind);
}

void cBattleKC::OnTriggerVolume(tAIWord actor, tAIWord volume) {
    // Only volume 0 is handled, as the crank's. The first word carries the actor as a pointer.
    if (volume == 0) OnCrankTriggerUsed(reinterpret_cast<cGameActor*>(actor));
}

void cBattleKC::OnCrankTriggerUsed(cGameActor* actor) {
    if (actor == nullptr) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // An actor who is in one of the set's animation states, may not interact or already has an
    // animation waiting cannot take the crank.
    if (status.IsInAnimStateSet21() || !status.IsInteractionAllowed(nullptr) || status.HasAnimRequest()) return;
    dbLog("[BATTLE] Battle %d crank taken by player %d\n", mIndex, actor->GetPlayerIndex());
    mCameraMode = CAMERA_CRANK;
    // Taking the crank only announces it. The user is recorded in OnKCStarted, so the countdown
    // keeps draining until that is called.
    SendCrankStart(actor);
    if (cDynamicProp* crank = GetWeapon(WEAPON_CRANK))
        if (tPropTransform* record = crank->GetEmbeddedRecord()) record->mFlag |= CRANK_HELD_FLAG;
    HoldCrankInPlace();
}

// ---- Camera and hits ----

void cBattleKC::GetBattleCameraSettings(tBattleCameraParams* settings) {
    if (settings == nullptr) return;
    *settings = tBattleCameraParams{};
    // The two fixed modes fill in an eye and a target and leave the rest at the defaults. KC's
    // camera has two eye positions, picked by the feed's flag, that look at the same target. In
    // any other mode the framing uses the yaw, the distance and offsets mirrored left and right.
    if (mCameraMode == CAMERA_KC || mCameraMode == CAMERA_CRANK) {
        settings->mFixed = true;
        if (mCameraMode == CAMERA_CRANK) {
            settings->mFixedEye = COORD3(-4.14f, 12.96f, -34.59f);
            settings->mFixedTarget = COORD3(-2.5f, 13.89f, -31.37f);
        } else {
            settings->mFixedEye = mFeed.mCameraFlag ? COORD3(-2.25f, 13.3f, -34.8f) : COORD3(1.76f, 13.3f, -34.56f);
            settings->mFixedTarget = COORD3(0.65f, 13.5f, -16.2f);
        }
        return;
    }
    settings->mFixed = false;
    settings->mYawOffset = 2.0944f;
    settings->mDistance = 2.4384f;
    settings->mTargetOffsets[0] = COORD3(-0.3f, 1.16f, 0.0f);
    settings->mTargetOffsets[1] = COORD3(0.3f, 1.16f, 0.0f);
    settings->mEyeOffsets[0] = COORD3(-0.3f, 2.06f, 0.0f);
    settings->mEyeOffsets[1] = COORD3(0.3f, 2.06f, 0.0f);
}

void cBattleKC::OnHit(tHitInfo& hit) {
    if (hit.mAttacker == nullptr || hit.mVictim == nullptr) return;
    cGameActor* kc = GetBossActor(SLOT_KC);
    const bool fromKC = kc != nullptr && hit.mAttacker == kc;
    const bool onKC = kc != nullptr && hit.mVictim == kc;
    // KC cannot hurt himself, for example with something he threw: the hit loses its damage and
    // its reaction and is marked as ignored. Returning here also leaves the feed and his record as
    // they were.
    if (fromKC && onKC) {
        hit.mDamage = 0.0f;
        hit.mCausesReaction = false;
        hit.mIgnored = true;
        return;
    }
    // The flag byte after the ignored mark: a blow from an object rather than the attacker's own.
    const bool flagged = hit.mFromObject;
    // One of the listed moose heads replaces whatever damage the hit carried with the tuned
    // amount.
    if (onKC && IsElkHorn(hit.mWeaponProp)) hit.mDamage = gKCBossTuning.mDamageTakenByElkhorn;
    if (fromKC && hit.mVictim->IsPlayer() && flagged) {
        hit.mAttackType = HIT_TYPE_FLAGGED;
        mFeed.mHitThePlayer = true;
        // Hitting a player with an object ends the volley and puts the feed's elapsed time one
        // second past its length, so 20 s becomes 21 s and the cooldown reads as over. While KC
        // retreats or looks for a better position the volley goes on.
        if (!KCKeepsFireworks()) {
            StopFireworks();
            mFeed.mFireworkModeElapsed = mFeed.mFireworkModeLength + 1.0f;
        }
    } else {
        // Any other judged hit clears the mark, even one KC has no part in, so it describes the
        // latest hit only. mWasHit differs: it changes only when KC is the victim.
        mFeed.mHitThePlayer = false;
    }
    if (onKC) mFeed.mWasHit = flagged;
    // KC's logic reads the marked blows from his record.
    if (cNPCAIKCStateData* record = (fromKC || onKC) ? KCRecord() : nullptr) {
        if (fromKC && hit.mVictim->IsPlayer()) record->mBossFlaggedHit = flagged;
        if (onKC) record->mPlayerFlaggedHit = flagged;
    }
}

// True in the two states where KC moves away or to a new spot. OnHit then leaves a running volley
// alone.
bool cBattleKC::KCKeepsFireworks() const {
    const cGameActor* kc = GetBossActor(SLOT_KC);
    return kc != nullptr && (IsInBossState(kc, BOSS_STATE_RETREAT) || IsInBossState(kc, BOSS_STATE_GET_BETTER_POSITION));
}

// ---- Fireworks ----

void cBattleKC::SortByOrder(cLevelBossNode** nodes, int32_t count) {
    // In place: each place takes the first node at or after it that carries its order number.
    for (int32_t i = 0; i < count; ++i) {
        // Node ids 2, 0, 1 become 0, 2, 1 after the first place and 0, 1, 2 after the second. A
        // place whose number no node carries keeps whatever node stands there, and of two nodes
        // with the same id the first one found takes the place.
        for (int32_t j = i; j < count; ++j) {
            if (nodes[j] != nullptr && nodes[j]->mObject != nullptr && nodes[j]->mObject->mId == i) {
                std::swap(nodes[i], nodes[j]);
                break;
            }
        }
    }
}

void cBattleKC::FindLaunchers() {
    const int32_t count = FindNodes(LAUNCHER_KIND, LAUNCHER_TYPE, mLaunchers, MAX_LAUNCHERS);
    SortByOrder(mLaunchers, count);
    mLauncherCount = std::max(count, 0);
}

void cBattleKC::AssignGroups() {
    if (mLauncherCount < 0) return;
    bool loggedOutside = false;
    for (int32_t i = 0; i < mLauncherCount; ++i) {
        tKCFirework& item = mFireworks[i];
        // The launcher keeps its node even if it ends up in no group. It then never fires, since
        // firing goes through the groups.
        item.mNode = mLaunchers[i];
        const cBossNode* node = NodeOf(item);
        if (node == nullptr) continue;
        const int32_t group = node->mSubId;
        // A group number outside the six puts the launcher in none.
        if (group < 0 || group >= NUM_GROUPS) {
            if (!loggedOutside) dbLog("[BATTLE] Battle %d launcher %d has group %d, outside 0..5: left out\n", mIndex, i, group);
            loggedOutside = true;
            continue;
        }
        tKCFireworkGroup& target = mGroups[group];
        // A launcher beyond the group's capacity is left out. The order in which launchers are
        // added is the order in which a sweep or spray fires them, which is why they are sorted
        // first.
        if (target.mCount < tKCFireworkGroup::MAX_ITEMS) target.mItems[target.mCount++] = &item;
    }
    mNodesAssigned = true;
    dbLog("[BATTLE] Battle %d fireworks: %d launchers\n", mIndex, mLauncherCount);
}

// Type 0 fires the burst group alone, type 1 sweep group 0 with spray group 4, and type 2 sweep
// group 2 with spray group 5. A request during a running volley is dropped, not queued.
void cBattleKC::StartFireworks(int32_t type) {
    if (mFireworksActive || type < 0 || type > 2) return;
    auto start = [this](tKCFireworkGroup& group) {
        // StopGroup clears mActive, so the group is marked active only after it. Stopping first
        // also returns its launchers to idle, without which FireItem would pass over them.
        StopGroup(group);
        group.mActive = true;
        StartGroup(group);
    };
    if (type == 0) {
        start(mGroups[BURST_GROUP]);
    } else {
        start(mGroups[type == 1 ? 0 : 2]);
        start(mGroups[type == 1 ? 4 : 5]);
    }
    mFireworksActive = true;
    mFeed.mFireworksActive = true;
}

void cBattleKC::StopFireworks() {
    for (tKCFireworkGroup& group : mGroups) StopGroup(group);
    mFireworksActive = false;
    mFeed.mFireworksActive = false;
}

void cBattleKC::StartGroup(tKCFireworkGroup& group) {
    const tKCBossTuning& tuning = gKCBossTuning;
    group.mTimer = group.mNextTime = 0.0f;
    group.mIndex = 0;
    group.mExhausted = false;
    // A burst counts down past zero and so starts one lower: 3 cycles start at 2 and fire at 2, 1
    // and 0. Sweeps and sprays start at the full number and stop on reaching 0.
    if (group.mKind == tKCFireworkGroup::BURST)
        group.mCycles = tuning.mNumFireworkCycles - 1;
    else if (group.mKind == tKCFireworkGroup::SWEEP)
        group.mCycles = tuning.mNumFireworkCyclesCircular;
    else
        group.mCycles = tuning.mNumFireworkSprayCycles;
}

// Cuts the launchers off wherever they are in their cycle. One that was cooling goes straight to
// idle, so its explosion does not happen.
void cBattleKC::StopGroup(tKCFireworkGroup& group) {
    for (int32_t i = 0; i < group.mCount; ++i)
        if (group.mItems[i] != nullptr) StopItem(*group.mItems[i]);
    group.mActive = false;
}

void cBattleKC::UpdateGroup(tKCFireworkGroup& group, float dt) {
    const tKCBossTuning& tuning = gKCBossTuning;
    group.mTimer += dt;
    if (group.mExhausted) {
        // Its last shots still spray and cool.
    } else if (group.mKind == tKCFireworkGroup::BURST) {
        // Timer and next time both start at 0, so the first burst fires on the group's first step.
        // The next waits for the spray time plus the pause: 2 s of spray and a 1 s pause make 3 s
        // from burst to burst.
        if (group.mTimer >= group.mNextTime) {
            for (int32_t i = 0; i < group.mCount; ++i)
                if (group.mItems[i] != nullptr) FireItem(*group.mItems[i], tuning.mTimeOfEffect);
            group.mNextTime = tuning.mTimeBetweenFireworks + tuning.mTimeOfEffect;
            group.mTimer = 0.0f;
            --group.mCycles;
        }
        group.mExhausted = group.mCycles < 0;
    } else {
        // Running past the last launcher ends one cycle and returns to the first. A group with no
        // launchers uses up one cycle per step without firing, so it still comes to an end.
        if (group.mIndex >= group.mCount) {
            --group.mCycles;
            group.mIndex = 0;
        }
        if (group.mCycles <= 0) {
            group.mExhausted = true;
        } else if (group.mTimer >= group.mNextTime) {
            const bool sweep = group.mKind == tKCFireworkGroup::SWEEP;
            if (group.mIndex < group.mCount && group.mItems[group.mIndex] != nullptr)
                FireItem(*group.mItems[group.mIndex], sweep ? tuning.mTimeOfEffect : tuning.mTimeOfEffectOfSpray);
            // Sweeps and sprays fire one launcher at a time. The time to the next shot does not
            // include the spray time, so neighbouring launchers can spray together.
            group.mNextTime = sweep ? tuning.mTimeBetweenFireworksCircular : tuning.mTimeBetweenSprayFireworks;
            group.mTimer = 0.0f;
            ++group.mIndex;
        }
    }
    bool busy = false;
    for (int32_t i = 0; i < group.mCount; ++i) {
        tKCFirework* item = group.mItems[i];
        if (item == nullptr || item->mState == tKCFirework::IDLE) continue;
        UpdateFirework(*item, dt);
        busy = busy || item->mState != tKCFirework::IDLE;
    }
    // An exhausted group stays active until its last launcher is idle. Ending it earlier would
    // stop the updates those launchers need to finish spraying and explode.
    if (group.mExhausted && !busy) group.mActive = false;
}

void cBattleKC::FireItem(tKCFirework& item, float sprayLength) {
    // A launcher still busy with its last shot is passed over, and the group moves on without it.
    if (item.mState != tKCFirework::IDLE || NodeOf(item) == nullptr) return;
    item.mState = tKCFirework::WAITING;
    item.mDelay = 0.0f;
    item.mSprayLength = sprayLength;
    item.mCoolLength = tKCFirework::COOL_DOWN;
    item.mWaited = item.mSprayed = item.mCooled = 0.0f;
}

void cBattleKC::StopItem(tKCFirework& item) {
    StopSpray(item);
    item.mState = tKCFirework::IDLE;
}

// Takes a launcher through waiting, spraying and cooling, at most one change of state per step.
// Each phase has its own clock, all set to zero by FireItem. With no delay, a launcher fired by
// UpdateGroup starts its spray in that same step.
void cBattleKC::UpdateFirework(tKCFirework& item, float dt) {
    const cBossNode* node = NodeOf(item);
    if (node == nullptr) return;
    switch (item.mState) {
        case tKCFirework::WAITING:
            item.mWaited += dt;
            if (item.mWaited >= item.mDelay) {
                item.mEffect = StartSpray(item);
                item.mState = tKCFirework::SPRAYING;
            }
            break;
        case tKCFirework::SPRAYING:
            item.mSprayed += dt;
            if (item.mSprayed >= item.mSprayLength) {
                StopSpray(item);
                // A mad-shoot node is finished when its spray ends. Any other launcher cools down
                // first and then sets off an explosion at its aim point.
                item.mState = node->mIsMadShootNode ? tKCFirework::IDLE : tKCFirework::COOLING;
            }
            break;
        case tKCFirework::COOLING:
            item.mCooled += dt;
            if (item.mCooled >= item.mCoolLength) {
                // Only the host or an offline game spawns the explosion. A client spawning its own
                // as well would add a second one for the same shot.
                if (IsHostOrOffline()) SpawnExplosion(AimPoint(*node));
                item.mState = tKCFirework::IDLE;
            }
            break;
        default: break;
    }
}

// ---- The seams ----

void cBattleKC::PlaySound(const char* name) { cAudioManager::Instance().PostEventByName(name); }

// Follows the chain from scene to AV manager and drops the event if a link is missing, as may
// happen while the battle is being taken down.
void cBattleKC::PostAV(const tAVEvent& event) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(event);
}

void cBattleKC::SendCrankStart(cGameActor* actor) {
    cKCBroadcastEvent event;
    event.SetKind1(actor, 1, -1.0f);
    if (cBroadcastManager* broadcasts = BattleBroadcasts(GetScene())) broadcasts->Broadcast(event, __FILE__, __LINE__);
}

int32_t cBattleKC::OpenMovie(const char* path) {
    cBackendMovieManager* movies = GetBackendMovieManager();
    // Gives the same -1 as a movie that does not open, so the slot counts as empty and the next
    // OnStart tries again.
    if (movies == nullptr) return -1;
    const int32_t movie = movies->QueueMovie(path, 0, 0, MOVIE_SIZE, MOVIE_SIZE, false, false);
    if (movie < 0) dbLog("[BATTLE] Battle %d screen movie %s does not open: its screen keeps its texture\n", mIndex, path);
    return movie;
}

bool cBattleKC::StartMovie(int32_t movie) {
    cBackendMovieManager* movies = GetBackendMovieManager();
    if (movies == nullptr) return false;
    movies->StartMovie(movie);
    const int32_t texture = movies->GetMovieTexture(movie);
    // Without a texture there is nothing to put on the screens. The false answer makes
    // PlayScreenMovie give up this movie's slot, so it is not started again until OnStart reopens
    // it.
    if (texture == -1) {
        dbAssert(false && "ERROR: Why is this movie not producing a texture?");
        return false;
    }
    if (cLevel* level = cLevel::Instance())
        for (const char* name : SCREEN_TEXTURES) level->SetPendingZoneName(name, texture);
    return true;
}

void cBattleKC::StopMovie(int32_t movie) {
    if (cBackendMovieManager* movies = GetBackendMovieManager()) movies->StopMovie(movie);
}

void cBattleKC::CloseMovie(int32_t movie) { StopMovie(movie); }

void cBattleKC::SendMissionEvent(const char* name) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr) missions->SendEventToMissions(name);
    dbLog("[BATTLE] Battle %d sent %s to the missions\n", mIndex, name);
}

cTriggerVolumeProp* cBattleKC::FindCrankTrigger() {
    // The battle file's volumes are the battle data's; a level's own are the environment's.
    cScene* scene = GetScene();
    if (scene == nullptr) return nullptr;
    // The battle's own data is searched first, so its trigger wins over one of the same name in
    // the level. Null means neither has it at present, and UpdateBattle asks again on the next
    // step.
    if (cBattleAssetManager* data = scene->GetBattleAssetManager())
        if (cTriggerVolumeProp* trigger = data->FindSpawnedTriggerVolume(CRANK_TRIGGER_NAME)) return trigger;
    cAIManager* ai = scene->GetAIManager();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindTriggerVolume(CRANK_TRIGGER_NAME) : nullptr;
}

int32_t cBattleKC::StartSpray(const tKCFirework& item) {
    const cBossNode* node = NodeOf(item);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (node == nullptr || ai == nullptr) return -1;
    // The node chooses the effect: mad-shoot launchers, which skip the explosion, get a spray of
    // their own. The effect is placed at the node itself, while the later explosion goes to the
    // aim point.
    const char* effect = node->mIsMadShootNode ? "fwspraydmg_env_dbs_4" : "fwsprayKC_env_bs_3";
    const int32_t handle = ai->SpawnNamedEffect(effect, this, node->mLocation, 0);
    if (item.mSound < 0) cAudioManager::Instance().PostAudioEvent("KCFireworkEffect1", "fx_kc_ot_battle", 0);
    return handle;
}

void cBattleKC::StopSpray(tKCFirework& item) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // A handle of -1 means no spray is running, so this can be called for an idle launcher, as
    // StopGroup does. The handle is cleared afterwards so that the same effect is not stopped
    // twice.
    if (item.mEffect >= 0 && ai != nullptr) ai->StopEffect(item.mEffect);
    item.mEffect = -1;
    item.mSound = -1;
}

// Spawns the explosive as a prop and walks from its id through the prop and its extension to the
// explosive part. If a step yields nothing, the failure is logged and no explosion follows.
void cBattleKC::SpawnExplosion(const COORD3& point) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    tPropSpawnRequest request;
    request.Set(FIREWORK_EXPLOSION_NAME, point, 0, 0);
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    cDynamicProp* prop = id >= 0 ? environment->GetDynamicPropByInstanceId(id) : nullptr;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cExplosive* explosive = extension != nullptr ? extension->AsExplosive() : nullptr;
    if (explosive == nullptr) {
        dbLog("[BATTLE] Battle %d: no \"%s\" explosive at (%.2f, %.2f, %.2f)\n", mIndex, FIREWORK_EXPLOSION_NAME,
              static_cast<double>(point.x), static_cast<double>(point.y), static_cast<double>(point.z));
        return;
    }
    if (prop->mTransform != nullptr) prop->mTransform->mFlag |= tPropFlags::FLAG_KEPT_IN_SYNC;
    prop->SetPosition(point);
    prop->SetHidden(true, scene, 0);
    // Unseen, it goes off where the spray lands.
    explosive->Ignite(0.0f);
}

// The leading :: calls the free function of the same name. Without it the method would call itself
// without end.
bool cBattleKC::IsHostOrOffline() const { return ::IsHostOrOffline(); }
