// The microgame, slot machine and boss minigame goals.
#include "source/common/assets/gameactors/goals/microgamegoal.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Plays the animation that a table gives for a booth's kind and stage. Enter takes the prop, reads
// kind and stage from its microgame and, for most kinds, places or turns the player and broadcasts
// the position. Update reads the booth again, so a stage change there shows in the next Play. The
// slot machine goal shares the node placement but holds a single state, and the boss goal only
// requests a get-up.
constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;

using tEntry = cMicrogameGoal::tEntry;
// F entries are forced while another state is playing; R entries are only ever requested.
constexpr tEntry F(int32_t state) { return {state, true}; }
constexpr tEntry R(int32_t state) { return {state, false}; }

// Rows are kinds and columns are stages, so their order must match the numbers the booth reports:
// kind 3 at stage 2 requests 184, and kind 5 at stage 3 forces 62.
constexpr tEntry TABLE[cMicrogameGoal::NUM_KINDS][cMicrogameGoal::NUM_STAGES] = {
    {R(62), R(62), R(62), R(62), R(62)},
    {F(55), R(55), F(55), R(58), R(59)},
    {F(444), R(440), F(439), F(442), F(443)},
    {F(181), R(182), R(184), R(186), R(183)},
    {F(869), F(869), F(869), F(869), F(869)},
    {R(164), R(166), R(166), F(62), R(167)},
    {R(62), F(62), F(62), F(62), R(62)},
    {F(450), F(450), F(450), F(450), R(450)},
    {F(155), F(155), F(155), F(62), F(62)},
    {F(176), F(177), F(178), F(175), F(177)},
    {F(447), F(447), F(447), F(447), F(447)},
    {F(743), F(743), F(743), F(743), F(743)},
    {F(446), F(446), F(628), F(106), F(106)},
    {F(454), R(456), F(456), F(455), F(455)},
    {F(385), F(385), F(385), F(302), F(302)},
    {F(55), R(55), F(55), R(58), R(59)},
};

// On false, out is left unwritten, so callers must test the result before using the matrix.
bool NodeMatrix(cDynamicProp* prop, int32_t node, MATRIX44& out) {
    if (prop == nullptr || prop->FindModelNode(node, cProp::ANY_NAME) == nullptr) return false;
    out = prop->GetNodeMatrix(node, cProp::ANY_NAME, nullptr, false);
    return true;
}

float NodeHeading(const MATRIX44& m) { return std::atan2(m.m[2], m.m[10]); }

// "SetActorAbsTransModePosition" filled from the actor.
void SendPosition(cHumanActor& actor, int32_t line) {
    const cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cSetActorAbsTransModePositionBroadcastEvent event;
    // Takes the position at the moment of the call, so a placement has to come before
    // SendPosition.
    event.Set(actor.GetPosition(), &actor);
    broadcasts->Broadcast(event, cMicrogameGoal::BROADCAST_FILE, line);
}

}  // namespace

// If the prop or node is missing the actor stays where it is. Physics is synced last, after both
// position and heading are set.
void PlaceAtNode(cHumanActor& actor, cDynamicProp* prop, int32_t node) {
    MATRIX44 m;
    if (!NodeMatrix(prop, node, m)) return;
    actor.SetPosition(m.GetTranslation());
    actor.SetHeading(NodeHeading(m));
    actor.SyncPhysicsToTransform();
}

void cMicrogameGoal::Enter() {
    if (mActor == nullptr) return;
    // The player's used-prop logic names the object it works; other requesters set the prop themselves.
    if (mParams.mProp != nullptr) mProp = mParams.mProp;
    // Must follow the choice of mProp and precede the switch, which works on the kind read here.
    ReadBooth();
    // No table entry has kind or stage -1, so the first Update counts as a change and can log it.
    mPlayedKind = mPlayedStage = -1;
    cHumanActor& actor = *mActor;
    MATRIX44 stand, face;
    switch (mKind) {
        case 1:
        case 15:
            if (NodeMatrix(mProp, NODE_STAND, stand)) {
                // The player stands BULL_DROP below the node on the y axis, with the node's
                // heading.
                actor.SetAnimFrame(stand.GetTranslation() - COORD3(0.0f, BULL_DROP, 0.0f), NodeHeading(stand));
                actor.SyncPhysicsToTransform();
            }
            SendPosition(actor, 112);
            break;
        case 2:
        case 5: PlaceAtNode(actor, mProp, NODE_STAND); break;
        case 3:
            PlaceAtNode(actor, mProp, NODE_STAND);
            actor.SyncRootToHeading();
            SendPosition(actor, 125);
            break;
        case 7: SendPosition(actor, 153); break;
        case 8:
            SendPosition(actor, 133);
            if (mProp != nullptr) {
                // Only the heading changes: the player stays in place and turns towards the prop's
                // origin.
                const COORD3 d = mProp->GetWorldMatrix().GetTranslation() - actor.GetPosition();
                actor.SetHeading(std::atan2(d.x, d.z));
            }
            break;
        // The giant wheel's seat is found through the wheel's behaviour object, which the props answer
        // once it is built; the peers still hear where the player stands.
        case 9: SendPosition(actor, 150); break;
        case KIND_STANDEE:
            PlaceAtNode(actor, mProp, NODE_STAND);
            SendPosition(actor, 157);
            // Starts on the scene's elapsed seconds, the same clock Update passes on later.
            // Without a scene the standee is not started.
            if (const cScene* scene = actor.GetGameScene()) mStandee.Start(&actor, mProp, scene->GetElapsedSeconds());
            break;
        case 12: SendPosition(actor, 161); break;
        case 13:
            PlaceAtNode(actor, mProp, NODE_STAND);
            SendPosition(actor, 120);
            break;
        case 14:
            // Both nodes are needed before anything moves. The player stands at one and faces the
            // other: an offset of 3 along x alone gives about 1.571, along z alone 0.
            if (NodeMatrix(mProp, NODE_FACE, face) && NodeMatrix(mProp, NODE_STAND, stand)) {
                const COORD3 at = stand.GetTranslation();
                const COORD3 d = face.GetTranslation() - at;
                actor.SetPosition(at);
                actor.SetHeading(std::atan2(d.x, d.z));
            }
            SendPosition(actor, 177);
            actor.SyncPhysicsToTransform();
            break;
        default: break;
    }
}

// Answers null for a kind or stage outside the table, which Play takes as nothing to do.
const tEntry* cMicrogameGoal::FindEntry(int32_t kind, int32_t stage) {
    if (kind < 0 || kind >= NUM_KINDS || stage < 0 || stage >= NUM_STAGES) return nullptr;
    return &TABLE[kind][stage];
}

void cMicrogameGoal::ReadBooth() {
    cDynamicPropExtension* extension = mProp != nullptr ? mProp->GetExtension() : nullptr;
    const cMicroGame* booth = extension != nullptr ? extension->AsMicroGame() : nullptr;
    // Without a microgame on the prop, mKind and mStage keep the values they already had.
    if (booth == nullptr) return;
    mKind = booth->GetMicroGameType();
    mStage = booth->GetState();
}

bool cMicrogameGoal::Update() {
    ReadBooth();
    // gFinal silences only the log; the played kind and stage are recorded either way.
    if (!gFinal && (mKind != mPlayedKind || mStage != mPlayedStage)) {
        const tEntry* entry = FindEntry(mKind, mStage);
        dbLog("[Microgame] Player %d plays kind %d stage %d: state %d\n", mActor != nullptr ? mActor->mIndex : -1,
              mKind, mStage, entry != nullptr ? entry->mState : -1);
    }
    mPlayedKind = mKind;
    mPlayedStage = mStage;
    Play(mKind, mStage, GetConnectedMesh() != nullptr);
    const cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    if (mKind == KIND_STANDEE && scene != nullptr) mStandee.Update(scene->GetElapsedSeconds());
    return false;
}

void cMicrogameGoal::Play(int32_t kind, int32_t stage, bool networkConnected) {
    if (mActor == nullptr) return;
    // In a connected game a gate hacker with no health left is knocked out, whatever the stage;
    // this has to come before the table lookup.
    if (networkConnected && kind == KIND_GATE_HACK && mActor->GetStatusInfo().GetHealth() <= 0.0f) {
        mActor->RequestAnimState(STATE_KNOCKED_OUT, MAIN);
        return;
    }
    const tEntry* entry = FindEntry(kind, stage);
    if (entry == nullptr) return;
    // Once a forced state is playing it is only requested, so it is not forced again on each
    // update.
    if (entry->mForce && mActor->GetCurrentAnimState(MAIN) != entry->mState)
        mActor->ForceAnimState(entry->mState, MAIN);
    else
        mActor->RequestAnimState(entry->mState, MAIN);
}

void cSlotMachineGoal::Enter() {
    if (mActor == nullptr) return;
    PlaceAtNode(*mActor, mProp, NODE_STAND);
    // Forced on entry, whatever was playing; Update then requests the state only if something else
    // has replaced it.
    mActor->ForceAnimState(STATE_SLOT_MACHINE_IDLE, MAIN);
}

bool cSlotMachineGoal::Update() {
    if (mActor != nullptr && mActor->GetCurrentAnimState(MAIN) != STATE_SLOT_MACHINE_IDLE)
        mActor->RequestAnimState(STATE_SLOT_MACHINE_IDLE, MAIN);
    return false;
}

bool cBossMinigameGoal::Update() {
    // Stages other than 3 and 4 leave the animation alone.
    if (mActor != nullptr && (mParams.mStage == 3 || mParams.mStage == 4)) mActor->RequestAnimState(STATE_GETUP, MAIN);
    return false;
}
