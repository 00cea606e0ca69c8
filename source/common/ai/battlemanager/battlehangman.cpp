/*
 * Runs the hangman fight on top of the shared battle base, which calls in here to register,
 * update, draw and report hits. Registration builds the noose rig together with a segment buffer
 * and model instances sized to it; each update steps the rig, and each post-update turns its rope
 * points into matrices and draws the models with them. Hits pass through one filter that can turn
 * the boss's grapple hit into a disarm, which is sent as an event and carried out when that event
 * is performed. Grapple callbacks and the noose pull write their outcome into the boss's own state
 * block. The end, the suspension and the destructor release the rig and its models through one
 * routine.
 */
#include "source/common/ai/battlemanager/battlehangman.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "library/physicslib/common/particlechainobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderview.h"

namespace {

// There is no constant for the height: PresetPlayerStart takes it from the boss tuning's ground
// height, the same value the noose is kept above.
constexpr float START_X = -203.6f;
constexpr float START_Z = 90.5f;
constexpr float START_HEADING = -2.7f;
// The framing's second offset vector stands higher than the director's default.
constexpr float CAMERA_SECOND_EYE_HEIGHT = 1.4326f;

const char* const BOSS_NAME = "boss_hangman";
// Indexed by WEAPON_CLUB (0) and WEAPON_GUN (1), so the order here has to match those constants.
const char* const WEAPON_NAMES[] = {"HangmanBillyClub", "HangmanGun"};

// A null actor or one that is not human fails the cast and counts as not idle.
bool IsIdle(const cGameActor* actor) {
    const auto* human = dynamic_cast<const cHumanActor*>(actor);
    return human != nullptr && human->IsInIdleState();
}

// The hits every target candidate landed on the boss in the window before his clock, from any distance.
int32_t CountRecentHitsAll(const cGameActor* boss, float window) {
    const cNPCStatusInfo* status = boss->GetNPCStatusInfo();
    // An actor without NPC status reports 0 hits, which keeps OnHit's test for more than one hit
    // from suppressing a reaction.
    return status != nullptr ? status->mBossStateInfo.mTargeting.CountRecentHitsAll(window, 0.0f, FLT_MAX) : 0;
}

// A hit without an attacker counts as a non-player's, so it also takes OnHit's branch for grapple
// hits by others.
bool IsHitAttackerPlayer(const tHitInfo& hit) { return hit.mAttacker != nullptr && hit.mAttacker->IsPlayer(); }

// The boss's hangman block, where his logic reads the minigame's result.
cNPCAIHangmanStateData* HangmanBlockOf(cGameActor* boss) {
    cNPCStatusInfo* status = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    // The cast is unchecked: it relies on the block stored under BOSS_KIND being the hangman's. A
    // null block stays null through it, and callers test for that.
    return status != nullptr
               ? static_cast<cNPCAIHangmanStateData*>(status->mBossStateInfo.GetKindBlock(cBattleHangman::BOSS_KIND))
               : nullptr;
}

}  // namespace

cBattleHangman::cBattleHangman(cScene* scene) : cBattleInterface(scene) { PresetPlayerStart(); }

cBattleHangman::cBattleHangman(const tBattleRecord& record) : cBattleInterface(record) { PresetPlayerStart(); }

// Covers a battle deleted without having been ended or suspended; after either of those, nothing
// is left to free and the call does no harm.
cBattleHangman::~cBattleHangman() { DestroyNoose(); }

void cBattleHangman::PresetPlayerStart() {
    // The battle file's start node, when it has one, moves it.
    mPlayerStartPos[0] = COORD3(START_X, gHangmanBossTuning.mHangmanGroundHeight, START_Z);
    mPlayerStartHeading[0] = START_HEADING;
}

// Returns the grapple, hit and pull tracking to its starting values. The rig, its models and the
// gallows prop id are left alone, since the rig's lifetime belongs to RegisterBosses and
// DestroyNoose.
void cBattleHangman::ResetBattle() {
    mGrappleActive = false;
    mGrappleFrames = 0;
    mGrappleVictim.Clear();
    mBossGrappleState = 0;
    mLastBossHitType = NO_HIT_TYPE;
    mKilledByType4 = false;
    mLastObjectHitTime = -1.0f;
    mNoosePulling = false;
    mNoosePullDisarmed = false;
}

void cBattleHangman::GetBattleCameraSettings(tBattleCameraParams* settings) {
    if (settings == nullptr) return;
    settings->mYawOffset = 0.3491f;
    settings->mDistance = 1.8288f;
    settings->mTargetOffsets[0] = settings->mTargetOffsets[1] = COORD3(0.0f, 0.9144f, 0.0f);
    settings->mEyeOffsets[0] = COORD3(0.0f, 0.5182f, 0.0f);
    settings->mEyeOffsets[1] = COORD3(0.0f, CAMERA_SECOND_EYE_HEIGHT, 0.0f);
}

bool cBattleHangman::IsBoss(const cGameActor* actor) const {
    // The null test matters: without it a null actor would match a boss slot that has no actor.
    return actor != nullptr && actor == GetBossActor(BOSS_SLOT);
}

void cBattleHangman::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    // A missing prop leaves its slot empty; an empty slot does not hold up the battle's readiness.
    for (int32_t i = WEAPON_CLUB; i <= WEAPON_GUN; ++i)
        if (GetWeapon(i) == nullptr) RegisterBossWeapon(WEAPON_NAMES[i], i, false, false);
    // Registration can run again while the battle waits: weapons already found are skipped above,
    // and an existing rig ends the call here. After DestroyNoose has cleared the pointer, the next
    // call builds the rig, the buffer and the models anew.
    if (mNoose != nullptr) return;
    mNoose = new cHangmanNooseRig();
    mNoose->KeepAbove(gHangmanBossTuning.mHangmanGroundHeight);
    // DrawNoose places nothing while this is set, so a fresh rig shows no rope.
    mNoose->mHidden = 1;
    mNoose->mDisabled = 1;
    // Room for every link of every rope, so that the drawing never allocates.
    size_t links = 0;
    // A rope of n points has n - 1 links: 10 points add 9, while 1 or 0 points add none. The test
    // comes before the cast because -1 as a size_t would become a huge count.
    for (int32_t r = 0; r < cHangmanNooseRig::NUM_ROPES; ++r)
        if (const cParticleChainObject* rope = mNoose->GetRope(r))
            links += static_cast<size_t>(rope->GetNumParticles() > 1 ? rope->GetNumParticles() - 1 : 0);
    // Sized for the ropes of every draw mode together, although one mode draws only some of them.
    // DrawNoose treats this size as a hard limit and does not grow it.
    mNooseSegments.assign(links, MATRIX44());
    mNooseSegmentCount = 0;
    MakeNooseModels(links);
    dbLog("[BATTLE] Battle %d noose made: %d ropes, ground %.2f, %d segment models\n", mIndex,
          cHangmanNooseRig::NUM_ROPES, mNoose->mGroundHeight, GetNooseModelCount());
}

void cBattleHangman::OnReadyHost() { GiveWeaponToBoss(BOSS_SLOT, WEAPON_CLUB, false); }

void cBattleHangman::UpdateBattle(float dt) {
    if (mNoose != nullptr) mNoose->Step(dt);
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // Counts updates, not seconds, and only while a grapple runs and the boss's actor exists.
    if (mGrappleActive && boss != nullptr) ++mGrappleFrames;
    // OnHit stores the hit type only while the boss lives, so after his death the value still
    // names the last counted player hit. The flag latches, which keeps this from logging again on
    // later updates.
    if (boss != nullptr && !boss->GetStatusInfo().IsAlive() && mLastBossHitType == tHitInfo::HIT_TYPE_GRAPPLE &&
        !mKilledByType4) {
        mKilledByType4 = true;
        dbLog("[BATTLE] Battle %d boss killed by a grapple hit\n", mIndex);
    }
}

void cBattleHangman::PostUpdateBattle(float) {
    // Placing has to come before drawing: this call refills the matrices and the count that
    // DrawNooseModels reads, and sets the count to zero when the noose is hidden, so old segments
    // are not drawn again.
    DrawNoose();
    DrawNooseModels();
    if (::IsHostOrOffline()) DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), BOSS_KIND);
}

void cBattleHangman::MakeNooseModels(size_t links) {
    ReleaseNooseModels();
    cAssetManager* assets = cAssetManager::Instance();
    const cModel* model = assets != nullptr ? assets->GetSharedModel(NOOSE_LINK_SHARED_MODEL) : nullptr;
    // Without the level's segment model the noose is placed each frame but draws no model.
    if (model == nullptr) return;
    const int32_t textures = assets->GetSharedResourceId(NOOSE_LINK_SHARED_TEXTURES);
    mNooseModels.reserve(links);
    for (size_t i = 0; i < links; ++i) {
        cModel* instance = model->CreateInstance(false);
        // Stopping at the first failure leaves a shorter list without gaps. With 40 links and 25
        // instances, DrawNooseModels takes the smaller number and draws the first 25 segments.
        if (instance == nullptr) break;
        if (textures >= 0) instance->SetTextureSet(textures);
        mNooseModels.push_back(instance);
    }
    // The id and the model are remembered together so that the draw can tell when the level's
    // shared model has been replaced.
    mNooseModelId = assets->GetSharedModelId(NOOSE_LINK_SHARED_MODEL);
    mNooseModelSource = model;
}

// The battle owns these instances and deletes them here; the source model is shared and is only
// forgotten.
void cBattleHangman::ReleaseNooseModels() {
    for (cModel* instance : mNooseModels) delete instance;
    mNooseModels.clear();
    mNooseModelId = -1;
    mNooseModelSource = nullptr;
    mNooseShadowPasses = 0;
}

int32_t cBattleHangman::DrawNooseModels() {
    const int32_t count = std::min(mNooseSegmentCount, GetNooseModelCount());
    cRenderView* view = cRenderView::GetDrawing();
    // The battle's post-update runs in every view that draws the world: the main view's turn draws the
    // noose once a frame and takes it into the shadow cascades itself.
    if (count <= 0 || view == nullptr || view->GetViewNumber() != cRenderView::MAIN_VIEW) return 0;
    cAssetManager* assets = cAssetManager::Instance();
    // A level's release frees the segment model: instances of the old one are never drawn. A reload can
    // hand back the same table id, so the model itself must be the one the instances were made from.
    if (assets == nullptr || assets->GetSharedModelId(NOOSE_LINK_SHARED_MODEL) != mNooseModelId ||
        assets->GetSharedModel(NOOSE_LINK_SHARED_MODEL) != mNooseModelSource) {
        // The instances are not rebuilt here. The list stays empty, so later calls leave at the
        // count test until a new noose is made; the segments are still placed meanwhile.
        ReleaseNooseModels();
        return 0;
    }
    constexpr int32_t ALL_SUB_PASSES = 5;
    // The main view and every cascade draw the same matrices, so the shadows match the ropes of
    // this frame.
    auto drawSegments = [&]() {
        for (int32_t i = 0; i < count; ++i)
            mNooseModels[i]->DrawWithMatrix(mNooseSegments[i], false, 0, 0, 0, false, ALL_SUB_PASSES);
    };
    drawSegments();
    // The shadow buffer is active while a cascade view draws: the noose goes into each cascade's pass,
    // and the main view's pass is bound again afterwards.
    int32_t cascades = 0;
    const cGame* game = cGame::Instance();
    for (int32_t n = 0; game != nullptr && n < cRenderView::NUM_VIEWS; ++n) {
        cRenderView* cascade = game->GetViewport(n);
        if (cascade == nullptr || cascade == view || cascade->GetKind() != 1 || cascade->IsSuspended()) continue;
        // The answer of the begin call has to be handed to the matching end call, so keep the two
        // paired around the draw.
        const bool pushed = cascade->BeginLateDraw();
        drawSegments();
        cascade->EndLateDraw(pushed);
        ++cascades;
    }
    if (cascades > 0) view->RestorePass();
    mNooseShadowPasses = cascades;
    // Logged once for each rig; DestroyNoose clears the flag.
    if (!mNooseDrawLogged) {
        mNooseDrawLogged = true;
        dbLog("[BATTLE] Battle %d noose drawn: %d segment models, %d shadow passes\n", mIndex, count, cascades);
    }
    return count;
}

// In the bound mode, for example, ropes 0, 1 and 4 are drawn. An index outside 0 to 5 draws
// nothing.
bool cBattleHangman::DrawModeDrawsRope(int32_t drawMode, int32_t rope) {
    switch (rope) {
        case 0:
        case 1: return true;  // the hands rope and the loop
        case 2: return drawMode == cHangmanNooseRig::MODE_TWIRLING;
        case 3: return drawMode == cHangmanNooseRig::MODE_LAUNCHED;
        case 4: return drawMode == cHangmanNooseRig::MODE_BOUND;
        case 5: return drawMode == cHangmanNooseRig::MODE_LEASHED;
        default: return false;
    }
}

int32_t cBattleHangman::DrawNoose() {
    // Cleared before the early return, so that a missing or hidden noose leaves no segments for
    // DrawNooseModels.
    mNooseSegmentCount = 0;
    if (mNoose == nullptr || mNoose->mHidden != 0) return 0;
    cDebugRender* debug = gFinal == 0 ? GetDebugRender() : nullptr;
    static const float NOOSE_COLOUR[4] = {0.8f, 0.7f, 0.5f, 1.0f};
    const size_t room = mNooseSegments.size();
    for (int32_t r = 0; r < cHangmanNooseRig::NUM_ROPES; ++r) {
        const cParticleChainObject* rope = mNoose->GetRope(r);
        if (rope == nullptr || !DrawModeDrawsRope(mNoose->mMode, r)) continue;
        // A rope of 10 points gives 9 links with both ends drawn and 8 without. Very short ropes
        // give zero or less, and the loop below does not run.
        const int32_t links = rope->GetNumParticles() - (mNooseDrawBothEnds ? 1 : 2);
        for (int32_t i = 0; i < links && static_cast<size_t>(mNooseSegmentCount) < room; ++i) {
            COORD3 from, to;
            rope->GetParticlePosition(from, i);
            rope->GetParticlePosition(to, i + 1);
            // A link that cannot be placed does not advance the count, so the next link reuses its
            // slot and the placed segments stay contiguous from index 0.
            if (!PlaceRopeSegment(from, to, mNoose->mSegmentScale, &mNooseSegments[mNooseSegmentCount])) continue;
            if (debug != nullptr) debug->DrawLineSimple(from, to, NOOSE_COLOUR, 0.0f, 0);
            ++mNooseSegmentCount;
        }
    }
    return mNooseSegmentCount;
}

void cBattleHangman::OnEnd() { DestroyNoose(); }

void cBattleHangman::OnSuspend() { DestroyNoose(); }

// May be called repeatedly: deleting null does nothing and the release copes with an empty list.
// The null pointer is also what lets RegisterBosses build a new rig. The matrix buffer keeps its
// storage, but a count of zero marks it as empty.
void cBattleHangman::DestroyNoose() {
    delete mNoose;
    mNoose = nullptr;
    mNooseSegmentCount = 0;
    ReleaseNooseModels();
    mNooseDrawLogged = false;
}

// ---- The noose grapple ----

void cBattleHangman::OnBossGrappleStart(tAIWord victim, tAIWord boss) {
    cGameActor* bossActor = reinterpret_cast<cGameActor*>(boss);
    // The words carry actor pointers. This check only compares the boss's pointer with the
    // registered one, so a foreign value is turned away before anything is read through it.
    if (!IsBoss(bossActor)) return;
    cGameActor* victimActor = reinterpret_cast<cGameActor*>(victim);
    mBossGrappleState = GRAPPLE_STATE_HELD;
    mGrappleActive = true;
    mGrappleFrames = 0;
    mGrappleVictim = tActorHandle::Of(victimActor);
    // Overwrites the result of an earlier grapple, so the boss's logic does not take it for the
    // outcome of this one.
    if (cNPCAIHangmanStateData* block = HangmanBlockOf(bossActor))
        block->mMinigameResult = cNPCAIHangmanStateData::MINIGAME_RUNNING;
    cCameraDirector* director = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr;
    if (director != nullptr && victimActor != nullptr) director->UpdateBattleCamera(victimActor, bossActor);
}

void cBattleHangman::OnBossGrappleEnd(tAIWord, tAIWord boss, tAIWord how) {
    cGameActor* bossActor = reinterpret_cast<cGameActor*>(boss);
    if (!IsBoss(bossActor)) return;
    // The same ending code goes into the battle's state and the boss's block. The victim's handle
    // is kept, so GetGrappleVictim still refers to the last victim until ResetBattle clears it.
    mBossGrappleState = static_cast<int32_t>(how);
    mGrappleActive = false;
    mGrappleFrames = 0;
    if (cNPCAIHangmanStateData* block = HangmanBlockOf(bossActor)) block->mMinigameResult = mBossGrappleState;
}

float cBattleHangman::TimeSinceBossHit() const {
    // A negative time means no hit, and the huge answer makes that read as very long ago. With a
    // hit at 47.5 and the clock at 50 the answer is 2.5.
    return mLastObjectHitTime < 0.0f ? NO_HIT_SECONDS : Now() - mLastObjectHitTime;
}

bool cBattleHangman::StartGrapplePose(cGameActor* target, cGameActor* boss) {
    if (target == nullptr || boss == nullptr || !IsBoss(boss)) return false;
    // The place and heading of the pose are the target's, not the boss's.
    return BossUtilRequestPartnerAction(boss, target, GRAPPLE_POSE_BOSS, GRAPPLE_POSE_VICTIM, target->GetPosition(),
                                        target->GetHeading(), GRAPPLE_POSE_FLAGS);
}

// ---- Hits ----

void cBattleHangman::OnHit(tHitInfo& hit) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    const bool onBoss = boss != nullptr && hit.mVictim == boss;
    const bool byBoss = boss != nullptr && hit.mAttacker == boss;
    // A hit with a source object is settled here: it stamps the time TimeSinceBossHit reads and
    // loses its reaction. The early return keeps it from being stored as the last hit type, so an
    // object hit does not affect the grapple-kill flag.
    if (onBoss && hit.mSource != nullptr) {
        mLastObjectHitTime = Now();
        hit.mReactionBlocked = true;
        hit.mCausesReaction = false;
        return;
    }
    // RequestDisarm stands last because it sends the event, so the cheaper tests must pass first.
    // If it answers false, nothing was sent and the hit keeps its damage and reaction.
    if (byBoss && hit.mVictim != nullptr && hit.mAttackType == tHitInfo::HIT_TYPE_GRAPPLE &&
        CanBeDisarmed(hit.mVictim) && RequestDisarm(hit.mVictim, true)) {
        hit.mDamage = 0.0f;
        hit.mCausesReaction = false;
    }
    if (mHitCounts && IsHitAttackerPlayer(hit) && onBoss && boss->GetStatusInfo().IsAlive())
        mLastBossHitType = hit.mAttackType;
    // With a single hit in the two-second window the boss still reacts; with two or more, this hit
    // loses its reaction.
    if (onBoss && !IsHitAttackerPlayer(hit) && hit.mAttackType == tHitInfo::HIT_TYPE_GRAPPLE) {
        if (CountRecentHitsAll(boss, RECENT_HIT_WINDOW) > 1) hit.mCausesReaction = false;
    }
    // This also applies after a disarm, where half of zero is still zero. Otherwise a hit of 30
    // becomes 15, is marked as forced damage and causes no reaction.
    if (byBoss && hit.mVictim != nullptr &&
        hit.mVictim->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == ANIM_STATE_HALF_DAMAGE) {
        hit.mDamage *= 0.5f;
        hit.mForceDamage = true;
        hit.mCausesReaction = false;
        const cScene* scene = GetScene();
        cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
        // Only the machine whose local player is the victim changes its camera. A director exists
        // only if the scene does, so the scene needs no further test.
        if (director != nullptr && hit.mVictim == scene->GetPlayer(scene->GetLocalUserPlayer()))
            director->SetMode(CAMERA_REACTION_MODE);
    }
}

// ---- The disarm ----

bool cBattleHangman::CanBeDisarmed(const cGameActor* actor) {
    // Each step tolerates null: an actor with empty hands, or holding a prop without an extension
    // or with one that is no player weapon, cannot be disarmed.
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    // A held weapon, whatever its use at the moment, is what the boss knocks away.
    return extension != nullptr && extension->AsPlayerWeapon() != nullptr;
}

COORD3 cBattleHangman::DisarmImpulse(float heading) {
    // Heading 0 points along +z and gives (0, 4, 5); a quarter turn, pi/2, gives (5, 4, 0). The
    // lift does not depend on the heading.
    return COORD3(DISARM_PUSH * std::sin(heading), DISARM_LIFT, DISARM_PUSH * std::cos(heading));
}

// True means that the event was broadcast, not that the hand is already empty; PerformDisarm does
// the actual work.
bool cBattleHangman::RequestDisarm(cGameActor* victim, bool withImpulse) {
    if (victim == nullptr || victim->GetStatusInfo().GetHeldObject() == nullptr) return false;
    if (withImpulse && !CanBeDisarmed(victim)) return false;
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    if (broadcasts == nullptr) return false;
    cHangmanDisarmBroadcastEvent event;
    event.mActor = victim;
    event.mPlayEffect = withImpulse;
    event.mImpulseVelocity = withImpulse ? DisarmImpulse(victim->GetHeading()) : COORD3(0.0f, 0.0f, 0.0f);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    return true;
}

void cBattleHangman::PerformDisarm(cGameActor* victim, const COORD3& impulse, bool withImpulse) {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // The event comes from a peer: an actor out of play or a push that is no number is dropped.
    if (victim == nullptr || actors == nullptr || actors->GetActorIndex(victim) < 0 || !IsFinitePoint(impulse)) {
        dbLog("[BATTLE] HangmanDisarm: victim out of play or impulse not finite, dropped\n");
        return;
    }
    cDynamicProp* held = victim->GetStatusInfo().GetHeldObject();
    // An empty hand is an ordinary case, for instance when a second disarm event follows one
    // already carried out.
    if (held == nullptr) return;
    // Read once before the detach, so that the detach and the reaction request below act on the
    // same answer even if the detach changes the victim's state.
    const bool idle = IsIdle(victim);
    if (!idle) {
        if (cBroadcastManager* broadcasts = BattleBroadcasts(scene)) {
            // Every machine performs the disarm from its own event, so each detaches only its own
            // copy: a peer's late detach would knock a weapon taken up again out of the hand.
            cPlayerAttachToObjectDataBroadcastEvent detach;
            detach.Set(victim, held, 4, false);
            detach.mRoutingMode = BROADCAST_LOCAL_ONLY;
            broadcasts->Broadcast(detach, __FILE__, __LINE__);
        }
        held->SetLinearVelocity(impulse);
    }
    if (withImpulse) {
        // neutral until game audio: the victim's disarm sound and rumble are the AV manager's.
        if (cAIManager* ai = scene->GetAIManager()) {
            const COORD3 at = held->mTransform != nullptr ? held->mTransform->mPosition : victim->GetPosition();
            ai->SpawnEffect(DISARM_EFFECT, held, 0, at.x, at.y, at.z, 0, held->GetInstanceId());
        }
    }
    // A request already pending is not replaced, which keeps the scripted action that the noose
    // steps move the victim with.
    if (!idle && !victim->GetStatusInfo().HasAnimRequest())
        BossUtilRequestActionAt(victim, ANIM_STATE_DISARMED, victim->GetPosition(), victim->GetHeading(),
                                DISARMED_ACTION_PRIORITY);
    dbLog("[BATTLE] Battle %d disarmed actor %d of %s%s\n", mIndex, actors->GetActorIndex(victim),
          held->GetName() != nullptr ? held->GetName() : "?", withImpulse ? ", effect 43" : "");
}

// ---- The noose steps ----

COORD3 cBattleHangman::NooseHoldPoint(const COORD3& hand, const COORD3& pullDirection, float bossHeading) {
    // With the hand at (2, 1.5, 0) and a pull of (4, 0, 0), the length is 4, the direction (1, 0,
    // 0) and the hold point (1.75, 1.5, 0). The lower limit avoids dividing by almost zero, and a
    // length that is not finite falls back to the boss's facing.
    const float length = pullDirection.Length();
    const COORD3 along = std::isfinite(length) && length > 1e-6f
                             ? pullDirection / length
                             : COORD3(std::sin(bossHeading), 0.0f, std::cos(bossHeading));
    return hand - along * NOOSE_HOLD_BACK;
}

bool cBattleHangman::PositionVictimForNoose(cGameActor* victim, const COORD3& pullDirection) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr || victim == nullptr || !victim->GetStatusInfo().HasAnimRequest()) return false;
    const COORD3 hand = BossUtilGetBonePosition(boss, cHangmanNooseRig::BONE_RIGHT_HAND);
    const COORD3 point = NooseHoldPoint(hand, pullDirection, boss->GetHeading());
    // The pending request is edited in place through this reference; the actor itself is not moved
    // here.
    cAnimRequest& request = victim->GetStatusInfo().mAnimRequest;
    const COORD3 from = victim->GetPosition();
    const float dx = point.x - from.x;
    const float dz = point.z - from.z;
    // Compares squared distance, so the limit is 0.0001 units. Any closer, and the direction to
    // the point is too uncertain to turn by.
    if (dx * dx + dz * dz > 1e-8f) {
        const float towards = std::atan2(dx, dz);
        // The difference is wrapped first: headings of 3.1 and -3.1 are 6.2 apart as numbers but
        // only about 0.08 apart as directions. A larger turn leaves the requested heading as it
        // was.
        if (std::fabs(WrapAngle(towards - victim->GetHeading())) <= NOOSE_TURN_LIMIT) request.mHeading = towards;
    }
    // A request placed nowhere yet stands at the victim's own height.
    if (request.mPosition.y == cAnimRequest::UNSET) request.mPosition.y = from.y;
    // Only the ground coordinates follow the hold point; its height is not used.
    request.mPosition.x = point.x;
    request.mPosition.z = point.z;
    return true;
}

cBattleHangman::eNoosePull cBattleHangman::UpdateNoosePull(cGameActor* victim, float pull, float dt, bool disarmAsked) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // A pull of exactly 50 does not lift, and one that is not finite counts as no pull. Past the
    // next block both actors are known to exist.
    const bool pulling = boss != nullptr && victim != nullptr && std::isfinite(pull) && pull > NOOSE_PULL_THRESHOLD;
    if (!pulling) {
        // The running flag makes PULL_ENDED come once per pull, with later calls answering
        // PULL_NONE. Clearing the disarm latch lets the next pull disarm again. Losing the boss or
        // the victim ends a pull too, which is why the block is looked up through a helper that
        // accepts null.
        if (!mNoosePulling) return PULL_NONE;
        mNoosePulling = false;
        mNoosePullDisarmed = false;
        if (cNPCAIHangmanStateData* block = HangmanBlockOf(boss)) {
            block->mShootCooldown.mElapsed = 0.0f;
            block->mShootCooldown.mLimit = gHangmanBossTuning.mShootCooldownTime;
        }
        return PULL_ENDED;
    }
    mNoosePulling = true;
    cAnimRequest& request = victim->GetStatusInfo().mAnimRequest;
    const bool scripted = victim->GetStatusInfo().HasAnimRequest();
    // The drag below starts from the requested position, so an unset one is first replaced by
    // where the victim stands; otherwise the distance would be measured from a placeholder.
    if (scripted && request.mPosition.y == cAnimRequest::UNSET) request.mPosition = victim->GetPosition();
    const cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cDynamicProp* gallows = environment != nullptr && mGallowsPropId >= 0
                                      ? environment->GetDynamicPropByInstanceId(mGallowsPropId)
                                      : nullptr;
    if (gallows != nullptr && gallows->mTransform != nullptr && scripted && std::isfinite(dt) && dt > 0.0f) {
        const COORD3 to = gallows->mTransform->mPosition - request.mPosition;
        const float distance = to.Length();
        const float step = gHangmanBossTuning.mNooseRopeDragSpeed * dt;
        // At a drag speed of 3 and a dt of 0.1 the step is 0.3; from 1.2 away the request moves a
        // quarter of the way. Once the prop is within one step the request lands on it without
        // overshooting. The negated test also catches a distance that is zero or not a number
        // before it is divided by.
        request.mPosition = distance <= step || !(distance > 0.0f) ? gallows->mTransform->mPosition
                                                                   : request.mPosition + to * (step / distance);
    }
    BossUtilRequestActionAt(boss, ANIM_BOSS_NOOSE_PULL, boss->GetPosition(), victim->GetHeading(), 0);
    // The higher of the two is used because the actor may lag behind its scripted position. With
    // the boss at 0.5, the victim at 1.0 and the request at 2.6, the rise is 2.1 and exceeds the
    // limit of 2.
    const float height = scripted ? std::max(victim->GetPosition().y, request.mPosition.y) : victim->GetPosition().y;
    const float rise = height - boss->GetPosition().y;
    // The latch is set only when the request succeeds, so a failed one is tried again on the next
    // call. Without the impulse, any held object qualifies, not just a weapon.
    if (!mNoosePullDisarmed && (rise > NOOSE_DISARM_RISE || disarmAsked) && RequestDisarm(victim, false))
        mNoosePullDisarmed = true;
    return PULL_LIFTING;
}
