// Two survivors who know each other: their reunion, mourning a dead friend, and turning on the
// players when the friend is killed or defects.
#include <cmath>
#include <cstring>

#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorbehaviours_local.h"
#include "source/common/core/broadcastevents.h"

using namespace survivorlocal;

namespace {

// Runs a pair of survivors through meeting, mourning and defection. Execute looks the friend up by
// name hash and hands control to Reunion or Mourning according to mFriendState in the shared
// survivor status; OnSelf starts the mourning, keeps the paired animation in step and notices its
// end. The event handlers compare against the mFriend left by an earlier run or restore, so they
// do nothing until the friend has been found. Reunion progress is written to the statuses and
// persistent records of both survivors, while defections and logic changes go out as broadcasts.
constexpr const char* SOURCE = "source/common/assets/assetfactoryobjects/item/survivorbehaviours/friendbehaviour";
// 22.5 degrees in radians, the most either survivor may be turned away from the other when the
// paired animation starts.
constexpr float PI_OVER_8 = 3.14159265f / 8.0f;
constexpr float REUNION_DISTANCE = 1.0f;
constexpr float REUNION_HEIGHT = 0.1f;
constexpr float FREE_OF_TARGET = 1.5f;
constexpr float SIGHT_RANGE = 400.0f;
constexpr float APPROACH_RADIUS = 0.8f;
constexpr int32_t PAIRED_PARTICIPANTS = 2;
constexpr int32_t REACTION_KIND = 2;
constexpr int32_t LOGIC_APPROACH = 4;
constexpr int32_t LOGIC_PAIRED_ANIMATION = 5;
constexpr int32_t LOGIC_REUNION_DONE = 6;
constexpr int32_t LOGIC_PARTY_LINK = 7;
// The survivor whose reunion waits while she plays her scene.
constexpr const char* SCENE_SURVIVOR = "srv_cinda";

// Name and animation state must both match, so another survivor in state 725 does not hold a
// reunion up.
bool IsBusyInScene(const cGameActor* actor) {
    const cSurvivorItem* survivor = Survivor(actor);
    return survivor != nullptr && std::strcmp(survivor->GetName(), SCENE_SURVIVOR) == 0 &&
           CurrentAnimState(actor) == 725;
}

float HeightOf(const cGameActor* actor) {
    const cSurvivorItem* survivor = Survivor(actor);
    return survivor != nullptr ? survivor->mHeight : 0.0f;
}

// Free of its own target: none, or none within 1.5 metres.
bool IsFreeOfTarget(cGameActor* actor) {
    const tAITarget& target = Status(actor).mTarget;
    return !target.IsValid() || Distance(actor->GetPosition(), TargetPosition(target)) >= FREE_OF_TARGET;
}

void LookAt(cGameActor* actor, const cGameActor* other) {
    tSurvivorStatus& status = Status(actor);
    status.mHasLookDirection = true;
    status.mLookDirection = other->GetPosition() - actor->GetPosition();
}

void ClearLook(cGameActor* actor) { Status(actor).mHasLookDirection = false; }

}  // namespace

bool cFriendBehaviour::Finalise() {
    // A name of length zero gives hash 0, the mark for no friend: Reset then leaves at once and
    // FindActorByNameHash finds nobody.
    mFriendNameHash = sFriend.GetLength() != 0 ? HashName(sFriend.GetText()) : 0u;
    sFriend.Set("");
    mFriend = nullptr;
    return true;
}

void cFriendBehaviour::OnRestore() {
    mFriendState = tSurvivorStatus::FRIEND_DONE;
    mReunionLinePlayable = true;
}

void cFriendBehaviour::Reset(cGameActor* actor) {
    if (actor == nullptr || mFriendNameHash == 0) return;
    mNPC = actor;
    tSurvivorStatus& status = Status(actor);
    status.mFriendNameHash = mFriendNameHash;
    for (int32_t i = 0; i < tSurvivorStatus::NUM_FRIEND_FLAGS; ++i) status.mFriendFlags[i] = mFlags[i] ? 1 : 0;
    status.mMournDeadFriend = mMournDeadFriend;
    status.mMournTime = mMournTime;
    // A finished state is opened again here, yet a pair that has met does not meet twice, because
    // Reunion also checks mReunited in the persistent record.
    if (status.mFriendState == tSurvivorStatus::FRIEND_DONE) status.mFriendState = tSurvivorStatus::FRIEND_REUNION;
    if (mAttackfriendsAttacker) status.mTargeting.mAttackFriendsAttacker = true;
    mFriend = nullptr;
}

void cFriendBehaviour::RestoreFriend(cGameActor* npc) {
    mFriendState = tSurvivorStatus::FRIEND_DONE;
    mReunionLinePlayable = false;
    mNPC = npc;
    mFriend = World().FindActorByNameHash(mFriendNameHash);
    // The friend may be absent, so both pointers are tested before their flags are cleared.
    // mReunited has to go from the records as well, since Reunion refuses for as long as it is set
    // there.
    for (cGameActor* actor : {mNPC, mFriend}) {
        if (actor == nullptr) continue;
        Status(actor).mReunionStarted = false;
        Status(actor).mReunionDone = false;
        if (tSurvivorRecord* record = World().GetPersistentRecord(actor)) record->mReunited = false;
    }
}

// Closeness is tested first and is enough by itself; sight counts only once Execute has supplied
// mLogic. With limits of 10 and 10000, a friend 8 away passes unseen, while one 50 away passes
// only if seen.
bool cFriendBehaviour::IsFriendNearOrSeen(cGameActor* npc, float distance, float range) const {
    if (mFriend == nullptr) return false;
    if (Distance(npc, mFriend) <= distance) return true;
    return mLogic != nullptr && mLogic->CanSee(npc, mFriend, range);
}

// The line comes from the caller, so the broadcast names the place that decided on the defection.
// mHostile is not set here; the callers test it first, so that a survivor already hostile is not
// reported again.
void cFriendBehaviour::SendDefection(cGameActor* named, int32_t line) const {
    cNPCPartyBroadcastEvent event;
    const cSurvivorItem* survivor = Survivor(named);
    event.SetNameText(named, survivor != nullptr ? survivor->GetName() : "");
    event.mRoutingMode = BROADCAST_HOST_ONLY;
    World().Broadcast(event, SOURCE, line);
}

// Only the paired animation uses the other actor, and it is staged at the leading actor's own
// position and heading. A kind that is not tested by name ends up as kind 7, so a new kind needs
// its own branch.
void cFriendBehaviour::SendLogic(int32_t kind, cGameActor* actor, cGameActor* other, int32_t line) const {
    cSetNPCLogicBroadcastEvent event;
    if (kind == LOGIC_PAIRED_ANIMATION)
        event.SetScripted(actor, REUNION_ANIMATION, actor->GetPosition(), actor->GetHeading(), PAIRED_PARTICIPANTS,
                          other);
    else if (kind == LOGIC_APPROACH)
        event.SetKind4(actor);
    else if (kind == LOGIC_REUNION_DONE)
        event.SetKind6(actor);
    else
        event.SetKind7(actor);
    World().Broadcast(event, SOURCE, line);
}

bool cFriendBehaviour::Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    if (actor == nullptr) return false;
    mNPC = actor;
    mLogic = logic;
    // Looked up afresh on each run, so a friend who has spawned or gone since the last one is
    // noticed.
    mFriend = World().FindActorByNameHash(mFriendNameHash);
    // A survivor named as its own friend is turned away here; it would otherwise be at distance 0
    // from itself and pass the closeness test in Reunion.
    if (mFriend == nullptr || mFriend == actor) return false;
    tSurvivorStatus& status = Status(actor);
    if (status.mFriendState == tSurvivorStatus::FRIEND_REUNION) return Reunion(actor, status, command, logic);
    if (status.mFriendState == tSurvivorStatus::FRIEND_MOURNING) return Mourning(actor, status, command, logic);
    return false;
}

// Far apart, the two walk towards each other; once close, they turn face to face over as many runs
// as that takes, and only then does the animation start and the state become done.
bool cFriendBehaviour::Reunion(cGameActor* npc, tSurvivorStatus& status, tActorCommand* command, cAILogic* logic) {
    if (IsBusyInScene(npc) || IsBusyInScene(mFriend)) return false;
    tSurvivorRecord* record = World().GetPersistentRecord(npc);
    if (record == nullptr || DontReunite() || record->mReunited) return false;
    tSurvivorStatus& friendStatus = Status(mFriend);
    const float apart = Distance(npc, mFriend);
    const float heightApart = std::fabs(npc->GetPosition().y - mFriend->GetPosition().y);
    // Height is held to a tighter limit than distance: survivors 0.5 apart with a step of 0.2
    // between them still count as apart and go on to the approach below.
    if (apart < REUNION_DISTANCE && heightApart < REUNION_HEIGHT) {
        if (friendStatus.mFriendBlocked) return false;
        LookAt(npc, mFriend);
        LookAt(mFriend, npc);
        // Both must be clear of their own targets. A target 1.2 away from either one puts the
        // meeting off, one 1.5 away does not.
        if (!IsFreeOfTarget(npc) || !IsFreeOfTarget(mFriend)) {
            ClearLook(npc);
            return false;
        }
        const float toFriend = HeadingTo(npc->GetPosition(), mFriend->GetPosition());
        const float toNPC = HeadingTo(mFriend->GetPosition(), npc->GetPosition());
        if (command == nullptr) return false;
        command->mType = GOAL_IDLE;
        command->mIdle.mHeading = toFriend;
        command->mIdle.mSetHeading = true;
        // HeadingDifference wraps around, so headings of 3.1 and -3.1 are about 0.08 apart, not
        // 6.2. A survivor 0.5 off is still turning and the run ends with the idle goal; one 0.3
        // off passes, the limit being about 0.39.
        if (HeadingDifference(npc->GetHeading(), toFriend) > PI_OVER_8 ||
            HeadingDifference(mFriend->GetHeading(), toNPC) > PI_OVER_8)
            return true;
        // The taller one leads the paired animation; the friend does on a tie.
        cGameActor* leader = HeightOf(npc) > HeightOf(mFriend) ? npc : mFriend;
        SendLogic(LOGIC_PAIRED_ANIMATION, leader, leader == npc ? mFriend : npc, __LINE__);
        // A blocked or hostile survivor only costs the pair the reaction; the two are still marked
        // as reunited below.
        if (!status.mFriendBlocked && !IsHostile(npc) && !IsHostile(mFriend)) {
            // The dominant one's lead check for the other asks and changes nothing, so it is not run.
            cGameActor* dominant = IsDominant() ? npc : mFriend;
            World().PlayReaction(dominant, mReunitedReactionAnim, REACTION_KIND, mFriend->GetPosition());
        }
        // State and record change for both survivors together, so the friend's own run of this
        // behaviour does not stage the meeting a second time.
        status.mFriendState = friendStatus.mFriendState = tSurvivorStatus::FRIEND_DONE;
        record->mReunited = true;
        if (tSurvivorRecord* friendRecord = World().GetPersistentRecord(mFriend)) friendRecord->mReunited = true;
        return true;
    }
    // It is the friend who must see the npc, and only for the walk to begin. Once mReunionStarted
    // is set, the approach goes on even when a wall comes between them.
    if (!status.mReunionStarted && (logic == nullptr || !logic->CanSee(mFriend, npc, SIGHT_RANGE))) {
        ClearLook(npc);
        ClearLook(mFriend);
        return false;
    }
    ClearLook(npc);
    ClearLook(mFriend);
    // The flag drops before the line plays, so later runs of the approach stay silent until
    // OnRestore raises it again.
    if (mReunionLinePlayable) {
        mReunionLinePlayable = false;
        World().PlayDialogue(mReunitedSpeakerID, mReunitedDialogue);
    }
    SendLogic(LOGIC_APPROACH, npc, nullptr, __LINE__);
    SendLogic(LOGIC_APPROACH, mFriend, nullptr, __LINE__);
    // Whichever survivor gets here first writes both statuses, so the friend skips the sight test
    // too and enters the same activity.
    for (tSurvivorStatus* both : {&status, &friendStatus}) {
        both->mReunionStarted = true;
        both->SetActivity(REUNION_ACTIVITY, World().GetGameTime());
        both->mFriendState = tSurvivorStatus::FRIEND_REUNION;
        for (int32_t& index : both->mFourWayIndexes) index = tSurvivorStatus::FOUR_WAY_RESET;
    }
    return logic != nullptr &&
           logic->MoveToPoint(npc, mFriend->GetPosition(), command, mFriend, false, APPROACH_RADIUS, 0.0f);
}

bool cFriendBehaviour::Mourning(cGameActor* npc, tSurvivorStatus& status, tActorCommand* command, cAILogic* logic) {
    if (!IsDead(mFriend) || mMournDeadFriend == 0) return false;
    // Time counts only while the mourning activity is set. With mActivityTime 100 and mMournTime
    // 10, a run at 110 still mourns and one at 110.5 ends it.
    if (status.mActivity == MOURNING_ACTIVITY && World().GetGameTime() - status.mActivityTime > status.mMournTime)
        status.mMourningDone = true;
    if (status.mMourningDone) return false;
    if (Distance(npc, mFriend) >= FREE_OF_TARGET) {
        const float heading = mFriend->GetHeading();
        // With heading 0 the sine is 0 and the cosine 1, so the goal lies 1 along z from the body
        // and 1 above it. Sine for x and cosine for z match HeadingTo, which takes x over z.
        const COORD3 front = mFriend->GetPosition() + COORD3(std::sin(heading), 1.0f, std::cos(heading));
        return logic != nullptr && logic->MoveToPoint(npc, front, command, mFriend, false, APPROACH_RADIUS, 0.0f);
    }
    if (command == nullptr) return false;
    status.SetActivity(MOURNING_ACTIVITY, World().GetGameTime());
    // Turned to the friend, kneeling and crying.
    command->mType = GOAL_IDLE;
    command->mIdle.mHeading = HeadingTo(npc->GetPosition(), mFriend->GetPosition());
    command->mIdle.mSetHeading = true;
    command->mIdle.mKneel = command->mIdle.mCry = true;
    return true;
}

// A friend killed by anyone but a player changes nothing here, and neither does a kill that
// happens out of both reach and sight.
void cFriendBehaviour::OnSurvivorKilled(cGameActor* killer, cGameActor* victim) {
    if (mNPC == nullptr || killer == nullptr || !killer->IsPlayer() || victim == nullptr || victim != mFriend) return;
    if (!DefectWhenFriendKilled() || IsHostile(mNPC)) return;
    if (IsFriendNearOrSeen(mNPC, 10.0f, 10000.0f)) SendDefection(mNPC, __LINE__);
}

void cFriendBehaviour::OnSurvivorAngered(cGameActor* actor, int32_t) {
    if (mNPC == nullptr || actor == nullptr || actor != mFriend || !DefectWhenFriendDefects() || IsHostile(mNPC))
        return;
    const tSurvivorRecord* record = World().GetPersistentRecord(mNPC);
    // A pair that may still reunite but has not met yet does not share its anger. A pair barred
    // from reuniting skips that condition, which it could not fulfil.
    if (!DontReunite() && (record == nullptr || !record->mReunited)) return;
    if (IsFriendNearOrSeen(mNPC, 10.0f, 10000.0f)) SendDefection(mNPC, __LINE__);
}

void cFriendBehaviour::OnSurvivorEvent(cGameActor* actor, int32_t) {
    if (mNPC == nullptr || actor == nullptr || actor != mFriend) return;
    tSurvivorStatus& status = Status(mNPC);
    // Only a reunion in progress is affected: the friend's event moves the npc on to following the
    // local player, and in another activity it is ignored.
    if (status.mActivity != REUNION_ACTIVITY) return;
    status.SetActivity(FOLLOW_ACTIVITY, World().GetGameTime());
    status.mFollowTarget = World().GetLocalPlayer();
}

void cFriendBehaviour::OnSurvivorNotification(cGameActor* actor, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord) {
    if (mNPC == nullptr || !DefectWhenFriendDefects() || actor == nullptr || actor != mFriend) return;
    // The friend's own hostile flag decides, not the words passed in. The limits are shorter than
    // in the two handlers above: a friend 8 away has to be seen here, where closeness alone would
    // do there.
    if (!IsHostile(mFriend) || IsHostile(mNPC) || Status(mNPC).mFriendBlocked) return;
    if (IsFriendNearOrSeen(mNPC, 5.0f, 100.0f)) SendDefection(mNPC, __LINE__);
}

void cFriendBehaviour::OnSelf(cGameActor* npc) {
    if (npc == nullptr) return;
    mNPC = npc;
    mFriend = World().FindActorByNameHash(mFriendNameHash);
    if (mFriend == nullptr || mFriend == npc) return;
    tSurvivorStatus& status = Status(npc);
    tSurvivorStatus& friendStatus = Status(mFriend);
    if (IsDead(mFriend) && mMournDeadFriend != 0 && status.mActivity != MOURNING_ACTIVITY) {
        // Going more than 30 away from the body clears the done flag. If the state is still
        // mourning, that alone lets Mourning run again from Execute.
        if (status.mMourningDone && Distance(npc, mFriend) > 30.0f) status.mMourningDone = false;
        if (!status.mMourningDone && status.mFriendState != tSurvivorStatus::FRIEND_MOURNING &&
            World().Perceives(npc, mFriend->GetPosition())) {
            status.mFriendState = tSurvivorStatus::FRIEND_MOURNING;
            status.SetActivity(MOURNING_ACTIVITY, World().GetGameTime());
        }
    }
    const bool friendPlays = CurrentAnimState(mFriend) == REUNION_ANIMATION;
    const bool npcPlays = CurrentAnimState(npc) == REUNION_ANIMATION;
    // When the friend already plays the paired animation and the npc does not, the npc is sent
    // into it, which brings a pair that is out of step together again.
    if (friendPlays && !npcPlays) SendLogic(LOGIC_PAIRED_ANIMATION, npc, mFriend, __LINE__);
    if (npcPlays) {
        World().RestoreBodyMotion(npc);
        status.mReunionStarted = friendStatus.mReunionStarted = false;
        // The started flags drop as soon as the animation runs, but mReunionDone waits for the
        // animation's own event.
        if (npc->HasActiveAnimEvent(REUNION_DONE_EVENT)) {
            status.mReunionDone = friendStatus.mReunionDone = true;
            SendLogic(LOGIC_REUNION_DONE, npc, nullptr, __LINE__);
        }
    }
    if (HasJoined(npc) && status.mPartyObjectLink) SendLogic(LOGIC_PARTY_LINK, npc, nullptr, __LINE__);
    const tSurvivorRecord* friendRecord = World().GetPersistentRecord(mFriend);
    // Here defection travels the other way: the npc has turned, and the friend it met is sent
    // after it. Before the animation event has set mReunionDone, the friend is left alone.
    if (status.mReunionDone && IsHostile(npc) && !IsHostile(mFriend) && friendRecord != nullptr &&
        friendRecord->mReunited)
        SendDefection(mFriend, __LINE__);
}
