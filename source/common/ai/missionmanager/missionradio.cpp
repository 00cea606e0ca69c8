// The radio: mission calls wait in levels 1 and 2 (level 0 holds calls that never ring), a co-op
// partner's call on level 3. The most urgent call rings when the player is free, times out when it
// rings too long, moves behind the others when the radio is put away, and announces its mission once
// taken. A full level refuses a call with a log line.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/missionmanager/guidearrowlogic.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelnames.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {
// The state takes part in the comparison, so the same mission and call with a different state
// count as two entries. QueueMissionCall relies on this when it looks for duplicates.
bool SameEntry(const cMissionManager::tRadioCall& a, const cMissionManager::tRadioCall& b) {
    return a.mMission == b.mMission && a.mCall == b.mCall && a.mState == b.mState;
}

// Partner entries are queued without a call being set, so a null call is logged under a fixed
// label instead of being dereferenced.
const char* CallName(const cMissionAction* call) { return call != nullptr ? call->GetName() : "(partner)"; }

// The type is checked before the cast, so an action of another kind, or null, gives null. Callers
// test the result before they read the priority or set the answered mark.
cMissionPhoneCall* AsPhoneCall(cMissionAction* call) {
    return call != nullptr && call->GetType() == cMissionPhoneCall::TYPE ? static_cast<cMissionPhoneCall*>(call)
                                                                          : nullptr;
}
}  // namespace

// Executing the action only queues the call; UpdateRadioCalls decides later when it rings. Once
// OnCallFinished has marked the call answered, running the action again does nothing. A record
// without a mission falls back to the mission that owns this action.
void cMissionPhoneCall::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (mAnswered || scene == nullptr || scene->GetAIManager() == nullptr) return;
    if (cMissionManager* missions = scene->GetAIManager()->GetMissionManager())
        missions->QueueMissionCall(record.mMission != nullptr ? record.mMission : FindOwningMission(this), this);
}

float cMissionManager::RadioNow() const { return mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f; }

cGameActor* cMissionManager::LocalRadioPlayer() const {
    return mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
}

// One timestamp serves several rules: how long the radio must be quiet before a call rings, how
// long a call may ring, and whether the last call ended recently enough to be resumed. Restarting
// it therefore shifts all of them at once.
void cMissionManager::NoteRadioActivity() { mLastChangeTime = RadioNow(); }

// The null test comes first because LocalRadioPlayer can itself be null, and two nulls would
// otherwise compare equal.
bool cMissionManager::IsRingingFor(const cGameActor* actor) const {
    return actor != nullptr && actor == LocalRadioPlayer() && GetActiveQueueLevel() != 0;
}

// ---- Queueing ----

bool cMissionManager::QueueMissionCall(cMission* mission, cMissionAction* call) {
    // An action that is not a phone call is queued with priority 0, which puts it on level 1.
    const cMissionPhoneCall* phone = AsPhoneCall(call);
    return QueueMissionCall(mission, call, phone != nullptr ? phone->GetPriority() : 0);
}

bool cMissionManager::QueueMissionCall(cMission* mission, cMissionAction* call, int32_t priority) {
    if (LocalRadioPlayer() == nullptr) return false;
    // Priority 0 goes to level 1 and priority 1 to level 2; every other value, such as 2 or -1,
    // goes to level 0, which UpdateRadioCalls does not look at.
    const int32_t level = priority == 0 ? 1 : priority == 1 ? 2 : 0;
    tRadioCall entry;
    entry.mMission = mission;
    entry.mCall = call;
    entry.mState = RADIO_STATE_WAITING;
    // The new entry is in the waiting state, so only an identical entry that is still waiting
    // blocks it. An entry for the same call that is already ringing, taken or missed does not
    // match.
    for (int32_t i = 0; i < GetRadioCallCount(level); ++i)
        if (SameEntry(GetRadioCall(level, i), entry)) return false;
    if (!PushRadioCall(level, entry)) {
        dbLog("[RADIO] Level %d is full; call %s is refused\n", level, CallName(call));
        return false;
    }
    dbLog("[RADIO] Call %s queued on level %d\n", CallName(call), level);
    // The push puts the new entry behind taken and missed ones. Since only the front of a level
    // can ring, the waiting call has to be moved ahead of them.
    if (level == 1) ResortLowLevel();
    return true;
}

// The call rings at once when no call plays and no dialogue line is queued; without a dialogue
// manager the second condition counts as met. Otherwise it stays waiting until UpdateRadioCalls
// finds it at the front of level 3.
void cMissionManager::QueuePartnerCall() {
    tRadioCall entry;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    const bool free = mPlayingRadioLevel == 0 && (dialogue == nullptr || !dialogue->IsLineQueued());
    entry.mState = free ? RADIO_STATE_RINGING : RADIO_STATE_WAITING;
    if (!PushRadioCall(3, entry)) {
        dbLog("[RADIO] Level 3 is full; the partner's call is refused\n");
        return;
    }
    // A waiting call must not restart the timer. For a ringing one the restart matters, because
    // UpdateRadioTimeouts measures the ringing time from it.
    if (!free) return;
    RaiseRadioRinging(3);
    NoteRadioActivity();
}

// Records which level now plays, so that OnCallFinished knows which queue to settle. The entry is
// matched by mission and call alone, whatever its state, and marked taken in place.
void cMissionManager::AnswerCall(const tRadioCall& entry) {
    const cMissionPhoneCall* phone = AsPhoneCall(entry.mCall);
    const int32_t level = phone != nullptr && phone->GetPriority() != 0 ? 2 : 1;
    mPlayingRadioLevel = level;
    cQueue<tRadioCall>& queue = mRadioQueues[level];
    for (int32_t i = 0; i < queue.Used(); ++i) {
        tRadioCall& queued = queue.At(i);
        if (queued.mMission != entry.mMission || queued.mCall != entry.mCall) continue;
        queued.mState = RADIO_STATE_TAKEN;
        return;
    }
    // The call was answered without having been queued on this level, so it is added as already
    // taken. When the level is full only the entry is lost; the playing level stays set.
    tRadioCall taken = entry;
    taken.mState = RADIO_STATE_TAKEN;
    if (!PushRadioCall(level, taken)) dbLog("[RADIO] Level %d is full; the answered call is not kept\n", level);
}

void cMissionManager::ClearPartnerCalls() {
    // With nothing to clear, the activity timer is left alone, so calling this repeatedly does not
    // hold back the other calls.
    if (GetRadioCallCount(3) == 0) return;
    mRadioQueues[3].Clear();
    NoteRadioActivity();
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_RADIO_MISSED);
}

// ---- Queries ----

cMissionManager::tRadioCall cMissionManager::GetCurrentRadioCall() const {
    // The front of the level that plays wins over a more urgent level. Only when nothing plays, or
    // that level is empty, does the search go from 3 down to 1; with all of them empty the result
    // is a default entry.
    if (mPlayingRadioLevel >= 1 && mPlayingRadioLevel <= 3 && GetRadioCallCount(mPlayingRadioLevel) > 0)
        return GetRadioCall(mPlayingRadioLevel, 0);
    for (int32_t level = 3; level >= 1; --level)
        if (GetRadioCallCount(level) > 0) return GetRadioCall(level, 0);
    return tRadioCall();
}

bool cMissionManager::HasMissedCall() const {
    for (int32_t level = 0; level < NUM_RADIO_LEVELS; ++level)
        for (int32_t i = 0; i < GetRadioCallCount(level); ++i)
            if (GetRadioCall(level, i).mState == RADIO_STATE_MISSED) return true;
    return false;
}

// ---- Announcing ----

bool cMissionManager::IsAnnounceable(const cMission* mission) const {
    // The mission must be active, not yet announced, and have a definition with a display name.
    // The flag test keeps AnnounceTakenCalls from announcing the same mission again on a later
    // pass.
    return mission != nullptr && mission->mState == MISSION_STATE_ACTIVE &&
           (mission->mFlags & cMission::FLAG_ANNOUNCED) == 0 && mission->mDefinition != nullptr &&
           mission->mDefinition->mDisplayName != 0;
}

// Makes no check beyond null, so a caller that needs the conditions of IsAnnounceable tests them
// first. The flag is set before the list insertion and stays set even when the insertion is
// refused. An existing current story mission is kept; the last announced one is always replaced.
void cMissionManager::AnnounceMission(cMission* mission) {
    if (mission == nullptr) return;
    mission->mFlags |= cMission::FLAG_ANNOUNCED;
    if (!mAnnouncedList.Contains(mission) && !mAnnouncedList.InsertSorted(mission, true))
        LogRefusedInsertion("announced", mission);
    if (mCurrentStoryMission == nullptr) mCurrentStoryMission = mission;
    mLastAnnouncedMission = mission;
    dbLog("[RADIO] Mission %s announced\n", mission->mName.GetText());
}

void cMissionManager::AnnounceTakenCalls() {
    for (int32_t i = 0; i < GetRadioCallCount(1); ++i) {
        const tRadioCall call = GetRadioCall(1, i);
        // This is a range test on the state numbers, so it depends on the order of the state
        // constants: any state placed between taken and missed would be included.
        if (call.mState >= RADIO_STATE_TAKEN && call.mState <= RADIO_STATE_MISSED && IsAnnounceable(call.mMission))
            AnnounceMission(call.mMission);
    }
}

// ---- Reshaping the levels ----

void cMissionManager::ResortLowLevel() {
    // Empties the queue into a local array, then refills it in one pass per state. Entries of
    // equal state keep their order: waiting A, missed B, ringing C, waiting D becomes C, A, D, B.
    // A new state must be added to the list below, or entries holding it are dropped here.
    cQueue<tRadioCall>& queue = mRadioQueues[1];
    tRadioCall entries[RADIO_QUEUE_SLOTS];
    const int32_t count = queue.Used();
    for (int32_t i = 0; i < count; ++i) entries[i] = queue.Dequeue();
    for (int32_t state : {RADIO_STATE_RINGING, RADIO_STATE_WAITING, RADIO_STATE_TAKEN, RADIO_STATE_MISSED,
                          RADIO_STATE_NONE})
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].mState == state) queue.Enqueue(entries[i]);
}

// Only waiting entries go back into the queue; ringing, taken and missed ones are removed. The
// count is read before the loop, so each entry is handled once and the survivors keep their order.
void cMissionManager::DropUntakenCalls() {
    cQueue<tRadioCall>& queue = mRadioQueues[1];
    const int32_t count = queue.Used();
    for (int32_t i = 0; i < count; ++i) {
        const tRadioCall call = queue.Dequeue();
        if (call.mState == RADIO_STATE_WAITING) queue.Enqueue(call);
    }
}

// UpdateRadioCalls starts a ring only from the waiting state, so putting ringing entries back to
// waiting on every level lets them ring afresh.
void cMissionManager::ReplayRadioCalls() {
    for (cQueue<tRadioCall>& queue : mRadioQueues)
        for (int32_t i = 0; i < queue.Used(); ++i)
            if (queue.At(i).mState == RADIO_STATE_RINGING) queue.At(i).mState = RADIO_STATE_WAITING;
}


void cMissionManager::PurgeFinishedCalls() {
    bool removedLive = false;
    // Level 3 is left out because partner calls are queued without a mission, and an entry without
    // one is removed here just like one whose mission has finished.
    for (int32_t level : {2, 1}) {
        cQueue<tRadioCall>& queue = mRadioQueues[level];
        const int32_t count = queue.Used();
        for (int32_t i = 0; i < count; ++i) {
            const tRadioCall call = queue.Dequeue();
            if (call.mMission != nullptr && !call.mMission->IsFinished()) {
                queue.Enqueue(call);
                continue;
            }
            if (call.mState == RADIO_STATE_RINGING || call.mState == RADIO_STATE_MISSED) removedLive = true;
        }
    }
    // The radio's displayed state can only be out of date when a ringing or missed entry went
    // away; removing waiting or taken ones needs no event.
    if (!removedLive) return;
    // The first level from 3 down that still holds a call decides the event. If its front rings,
    // nothing is posted. For example, when a ringing call leaves level 2 empty and the front of
    // level 1 is missed, the missed event is posted; with all levels empty it is the quiet event.
    int32_t event = AV_RADIO_QUIET;
    for (int32_t level = 3; level >= 1; --level) {
        if (GetRadioCallCount(level) == 0) continue;
        const int32_t state = GetRadioCall(level, 0).mState;
        if (state == RADIO_STATE_RINGING) return;
        event = state == RADIO_STATE_MISSED ? AV_RADIO_MISSED : AV_RADIO_QUIET;
        break;
    }
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(event);
}

// ---- Ringing ----

void cMissionManager::RaiseRadioRinging(int32_t level) {
    // Only counts and logs the ring. The caller sets the entry's state to ringing itself, before
    // or after queueing it.
    ++mRingCount;
    mLastRingLevel = level;
    const tRadioCall call = GetRadioCallCount(level) > 0 ? GetRadioCall(level, 0) : tRadioCall();
    dbLog("[RADIO] Call %s rings on level %d\n", CallName(call.mCall), level);
}

void cMissionManager::UpdateRadioCalls() {
    // Purging comes first so that a call whose mission has finished is never picked to ring below.
    PurgeFinishedCalls();
    const float now = RadioNow();
    const float elapsed = now - mLastChangeTime;
    const int32_t levelId = GetCurrentLevelId();
    const bool safeHouse = levelId == LEVEL_SAFEHOUSE || levelId == LEVEL_PROLOGUE_SAFEHOUSE;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    // A waiting partner call lifts both the quiet time and the safe house limit, but not the radio
    // permission, the pause or the queued dialogue line, which hold for every level.
    const bool mayRing = ((elapsed > RADIO_RING_AFTER && !safeHouse) || GetRadioCallCount(3) > 0) &&
                         mRadioAllowed != 0 && now - mRadioPauseTime >= RADIO_PAUSE &&
                         (dialogue == nullptr || !dialogue->IsLineQueued());
    if (!mayRing) return;
    // Level 1 needs its own longer or equal quiet time on top of the general one, and is
    // considered only while levels 3 and 2 are empty.
    int32_t level = 0;
    if (GetRadioCallCount(3) > 0)
        level = 3;
    else if (GetRadioCallCount(2) > 0)
        level = 2;
    else if (elapsed >= RADIO_LOW_RING_AFTER && GetRadioCallCount(1) > 0)
        level = 1;
    if (level == 0) return;
    // Inside a safe house only the partner's call rings.
    if (safeHouse && level != 3) return;
    tRadioCall& front = mRadioQueues[level].At(0);
    // The code below dereferences the mission on level 2 and announces it on level 1, so a front
    // entry without one cannot ring. Partner calls are exempt because they carry none.
    if (level != 3 && front.mMission == nullptr) return;
    if (front.mState == RADIO_STATE_WAITING) {
        front.mState = RADIO_STATE_RINGING;
        RaiseRadioRinging(level);
        if (level == 1) AnnounceMission(front.mMission);
        // A level 2 ring only marks the mission's definition; the mission itself is announced in
        // OnCallFinished, after the call has been heard. A level 1 call announces its mission as
        // soon as it rings.
        if (level == 2 && front.mMission->mDefinition != nullptr) front.mMission->mDefinition->mAnnounced = true;
    } else if (front.mState == RADIO_STATE_RINGING && level == 2 && GetRadioCallCount(2) >= 2) {
        // The front has rung for the whole quiet time without being settled, so it is discarded
        // and the next call takes over. The check for at least two entries guarantees that a front
        // remains after the removal.
        mRadioQueues[2].Dequeue();
        tRadioCall& next = mRadioQueues[2].At(0);
        next.mState = RADIO_STATE_RINGING;
        RaiseRadioRinging(2);
        if (next.mMission != nullptr && next.mMission->mDefinition != nullptr)
            next.mMission->mDefinition->mAnnounced = true;
    } else {
        return;
    }
    // Reached only when a call has just started to ring, so the timeout runs from this moment. The
    // branch that changes nothing returns earlier and leaves the timer running.
    mLastChangeTime = now;
}

void cMissionManager::UpdateRadioTimeouts() {
    if (gEnableQuickPressStartTesting) return;
    cGameActor* player = LocalRadioPlayer();
    if (!IsRingingFor(player)) return;
    const int32_t level = GetActiveQueueLevel();
    const float elapsed = RadioNow() - mLastChangeTime;
    // Each level has its own limit, measured from the last radio activity. A timeout is handled as
    // if the player had put the radio away, which also restarts the timer.
    const bool timedOut = (level == 1 && elapsed > RADIO_LOW_TIMEOUT) || (level == 2 && elapsed > RADIO_HIGH_TIMEOUT) ||
                          (level == 3 && elapsed > RADIO_PARTNER_TIMEOUT);
    if (!timedOut) return;
    dbLog("[RADIO] The call on level %d timed out\n", level);
    // The partner's voice stops with the online session's voice playback, which is not built.
    OnRadioUsed(false, player);
    mPlayingRadioLevel = 0;
}

// ---- The reactions ----

bool cMissionManager::SendCallEvent(int32_t level, bool withLine) {
    // Sends the front call of a level without changing its state or the queue. It returns false
    // when there is nothing to send, which includes an entry without a mission or a call.
    if (GetRadioCallCount(level) == 0) return false;
    const tRadioCall call = GetRadioCall(level, 0);
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    if (broadcasts == nullptr || call.mMission == nullptr || call.mCall == nullptr) return false;
    const int32_t player = mScene->GetLocalUserPlayer();
    const char* missionName = call.mMission->mName.GetText();
    cWalkieTalkieBroadcastEvent event;
    if (withLine && dialogue != nullptr) {
        int32_t line = RADIO_FIRST_LINE;
        // Redraws while the line equals the last one used, up to a fixed number of draws. If every
        // draw repeats it, the last draw is used anyway, so the loop always ends.
        for (int32_t draw = 0; draw < RADIO_LINE_DRAWS; ++draw) {
            line = RADIO_FIRST_LINE + dialogue->Random() % RADIO_LINE_COUNT;
            if (line != dialogue->mLastRadioLine) break;
        }
        dialogue->mLastRadioLine = line;
        event.SetResume(player, missionName, call.mCall->GetName(), line);
        cAudioManager::Instance().PostEventByName("VardoRadioBack");
    } else {
        event.SetCall(player, missionName, call.mCall->GetName());
        // The comparison covers the 12 characters of the literal, so any call whose name begins
        // with them is sent without this sound.
        if (std::strncmp(call.mCall->GetName(), "KCcallsVardo", 12) != 0)
            cAudioManager::Instance().PostEventByName(FindMissionOfType5() ? "VardoRadioMirel" : "VardoRadio");
    }
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    return true;
}

void cMissionManager::OnRadioUsed(bool on, cGameActor*) {
    if (gEnableQuickPressStartTesting) return;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    if (!on) {
        // A level 1 call turns missed and is sorted behind the ringing, waiting and taken ones. A
        // partner call is removed. A level 2 call stays at the front with its state unchanged, so
        // it can still be picked up or be replaced by the next one in UpdateRadioCalls.
        const int32_t level = GetActiveQueueLevel();
        if (level == 1) {
            tRadioCall missed = mRadioQueues[1].Dequeue();
            missed.mState = RADIO_STATE_MISSED;
            mRadioQueues[1].Enqueue(missed);
            ResortLowLevel();
        } else if (level == 3) {
            // The partner-call layer hears of it with the online sessions.
            mRadioQueues[3].Dequeue();
        }
        NoteRadioActivity();
        if (av != nullptr) av->PostEvent(level == 3 ? AV_RADIO_QUIET : AV_RADIO_MISSED);
        return;
    }
    if (GetRadioCallCount(3) == 0) {
        const int32_t level = GetRadioCallCount(2) > 0 ? 2 : 1;
        // The last call counts as recent when it ended within the window and the dialogue manager
        // has flagged its end. Level 1 sends an event only in that case; level 2 always does, with
        // a resume line when recent and as a plain call otherwise.
        const bool recent = RadioNow() - mLastChangeTime < RADIO_BACK_WINDOW && dialogue != nullptr &&
                            (dialogue->GetFlags() & cDialogueManager::FLAG_CALL_ENDED) != 0;
        if (recent || level == 2) SendCallEvent(level, recent);
        return;
    }
    // A partner call takes precedence over running dialogue: the conversation is ended and level 3
    // becomes the playing level, so OnCallFinished later removes that entry.
    if (dialogue != nullptr) dialogue->EndConversation(mScene->GetLocalUserPlayer());
    if (av != nullptr) av->PostEvent(AV_RADIO_QUIET);
    mPlayingRadioLevel = 3;
}

// Settles the front of the level that was playing. Level 1 entries are not touched here; for them
// only the playing level is cleared and the timer restarted.
void cMissionManager::OnCallFinished(bool interrupted, cGameActor* actor) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (mPlayingRadioLevel == 3 && GetRadioCallCount(3) > 0) {
        mRadioQueues[3].Dequeue();
    } else if (mPlayingRadioLevel == 2 && GetRadioCallCount(2) > 0) {
        tRadioCall& front = mRadioQueues[2].At(0);
        cMissionPhoneCall* phone = AsPhoneCall(front.mCall);
        if (interrupted) {
            // A call cut off before it was done is sent again and keeps its place at the front,
            // ringing. One that was already done is left as it is.
            if (phone == nullptr || !phone->mDone) {
                SendCallEvent(2, false);
                front.mState = RADIO_STATE_RINGING;
            }
        } else {
            if (IsAnnounceable(front.mMission)) AnnounceMission(front.mMission);
            cMissionAction* content = front.mCall != nullptr ? front.mCall->GetFirstAction() : nullptr;
            const int32_t player = actor != nullptr ? actor->GetPlayerIndex() : 0;
            // The call's first action is its content, and that action's children are what follows
            // from hearing the call. They run before the entry is dequeued because front refers
            // into the queue.
            if (content != nullptr) content->ExecuteChildren(mScene, front.mMission, player, nullptr);
            if (front.mCall != nullptr) front.mCall->mDone = true;
            // This mark stops cMissionPhoneCall::Execute from queueing the same call again.
            if (phone != nullptr) phone->mAnswered = true;
            mRadioQueues[2].Dequeue();
            // With no urgent call left, the radio goes back to level 1: a ringing front is raised
            // again, otherwise the missed event is posted if any level holds a missed call.
            if (GetRadioCallCount(2) == 0 && GetRadioCallCount(1) > 0) {
                if (GetRadioCall(1, 0).mState == RADIO_STATE_RINGING) {
                    RaiseRadioRinging(1);
                } else if (HasMissedCall()) {
                    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_RADIO_MISSED);
                }
            }
        }
    }
    mPlayingRadioLevel = 0;
    NoteRadioActivity();
}

void cMissionManager::OnRadioPickedUp(cGameActor* actor) {
    const int32_t levelId = GetCurrentLevelId();
    const bool safeHouse = levelId == LEVEL_SAFEHOUSE || levelId == LEVEL_PROLOGUE_SAFEHOUSE;
    // Applies only to an urgent call outside a safe house; a partner call on level 3 rules it out.
    if (GetRadioCallCount(3) != 0 || GetRadioCallCount(2) == 0 || safeHouse) return;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    const bool recent = RadioNow() - mLastChangeTime < RADIO_BACK_WINDOW && dialogue != nullptr &&
                        (dialogue->GetFlags() & cDialogueManager::FLAG_CALL_ENDED) != 0;
    if (recent) {
        SendCallEvent(2, true);
    } else if (cMissionAction* call = GetRadioCall(2, 0).mCall) {
        // The call can run again.
        for (cMissionAction* child = call->GetFirstAction(); child != nullptr; child = child->GetNextAction())
            child->mDone = false;
    }
    OnRadioUsed(true, actor);
    // The timer is restarted after OnRadioUsed because that method reads it to judge whether the
    // last call was recent. Restarted earlier, the elapsed time would be about zero and the time
    // test would always pass.
    NoteRadioActivity();
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_RADIO_QUIET);
}



// Returns false, with nothing changed, when the mission or the call is not found. Otherwise the
// call is marked taken on its level, whether or not it had been queued.
bool cMissionManager::AnswerCallByName(int32_t player, const char* callName, const char* missionName) {
    cMission* mission = FindMission(missionName);
    cMissionAction* call = mission != nullptr ? FindPhoneCall(callName, missionName) : nullptr;
    if (call == nullptr) return false;
    tRadioCall entry;
    entry.mMission = mission;
    entry.mCall = call;
    AnswerCall(entry);
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMissionPhoneCall* phone = AsPhoneCall(call);
    // Only a high priority call starts its content here: the answer sound plays, the player's
    // running conversation ends, and then the first action is tried.
    if (phone != nullptr && phone->mHighPriority) {
        cAudioManager::Instance().PostEventByName("CelPhoneRingAnswer");
        if (cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr)
            dialogue->EndConversation(player);
        if (cMissionAction* first = call->GetFirstAction()) first->TryExecute(mScene, mission, player);
    }
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_RADIO_QUIET);
    dbLog("[RADIO] Call %s answered by player %d\n", call->GetName(), player);
    return true;
}
