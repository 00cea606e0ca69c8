// Raised dialogs and HUD messages, ambient remarks, and the player-state switch.
#include "source/common/ai/missionmanager/missionplayeractions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The result goes straight into "%s" log calls, so an unnamed action gives an empty string there
// instead of a null pointer.
const char* NameOf(const cMissionAction& action) { return action.GetName() != nullptr ? action.GetName() : ""; }

// A null scene passes through as a null manager. Callers can therefore chain the lookup without
// testing the scene first, and one test on the result covers both cases.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

cAVManager* AVOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

// An AV event with one value.
void PostValueEvent(cScene* scene, int32_t id, int32_t value) {
    // Without an AV manager the event is dropped and the caller gets no sign of it.
    cAVManager* av = AVOf(scene);
    if (av == nullptr) return;
    tAVEventData event(id);
    event.mValues[0] = value;
    av->DispatchEvent(event);
}

void PostValueEvent(cScene* scene, int32_t id, int32_t value, float seconds) {
    cAVManager* av = AVOf(scene);
    if (av == nullptr) return;
    tAVEventData event(id);
    event.mValues[0] = value;
    // The bits of the float are copied unchanged into the second slot. A plain assignment to an
    // integer slot would cut 2.5 to 2, so whoever reads the slot has to copy the bits back into a
    // float.
    std::memcpy(&event.mValues[1], &seconds, sizeof(seconds));
    av->DispatchEvent(event);
}

cTutorialManager* TutorialsOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    // The member is fetched by slot number under a general type. The dynamic cast turns an empty
    // slot, or one that holds another type, into null, which callers test before use.
    return ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr;
}

// This is the tracker of the machine that runs the code. A change made through it touches that
// machine's own saved player data, whichever player the action's record names.
cPlayerDataTracker* LocalTracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

// ---- Raised dialogs ----

void cMissionRaiseDialog::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // The save request stands outside the choice below. It is posted in addition to whatever this
    // action shows, and also when the action shows nothing.
    if (mTriggerSave) PostValueEvent(scene, AV_SAVE_REQUEST, 0);
    // From here on the first field that is set wins, so one action raises one thing. A named
    // dialog hides a tutorial, a tutorial hides a key item, and so on down the chain; the order of
    // the tests is the priority.
    if (mDialogName.GetLength() > 0) {
        cFEManager::SendEvent({FE_EVENT_DIALOG, HashName(mDialogName.GetText()), FE_DIALOG_CHANNEL, 0});
        return;
    }
    if (mFullScreenTutorialID != NO_TUTORIAL) {
        if (cTutorialManager* tutorials = TutorialsOf(scene)) tutorials->RequestTutorial(mFullScreenTutorialID, true, 0, 0.0f);
        // The children run within this call, not when the tutorial closes. They depend on the
        // config switch alone: with tutorials enabled they run even when no tutorial manager was
        // found to take the request.
        if (!gConfig.disable_tutorials) ExecuteChildren(scene, record.mMission, record.mPlayerId, nullptr);
        return;
    }
    if (mKeyItem != 0) {
        PostValueEvent(scene, AV_KEY_ITEM, mKeyItem);
        dbLog("[MISSION] %s: key item message %d\n", NameOf(*this), mKeyItem);
    } else if (mMissionMessage != 0) {
        // The colour reaches the screen only through the full slate. The small slate's event
        // carries the message id alone, so mMissionMessageColor has no effect on that path.
        if (mUseSmallSlate)
            PostValueEvent(scene, AV_SMALL_SLATE, mMissionMessage);
        else
            cFEManager::ShowColouredSlate(mMissionMessage, mMissionMessageColor);
    } else if (mTimeSlate >= 1) {
        // Zero and negative values count as "no time slate" and fall through to the tests below.
        PostValueEvent(scene, AV_TIME_SLATE, mTimeSlate);
    } else if (mMissionTicker != 0) {
        // The PC text needs both an id of its own and keyboard and mouse mode. With ticker 100 and
        // PC ticker 200 a pad player reads 100 and a keyboard player 200; with PC ticker 0 both
        // read 100.
        const int32_t text =
            mMissionTickerPC != 0 && cController::IsKeyboardMouseMode() ? mMissionTickerPC : mMissionTicker;
        // The pointer stays null both when the ticker is no tutorial and when there is no tutorial
        // manager. Both cases end in the plain ticker event, so the text is not lost for lack of a
        // manager.
        cTutorialManager* tutorials = mTickerTutorial ? TutorialsOf(scene) : nullptr;
        if (tutorials != nullptr)
            tutorials->RequestTutorial(TICKER_TUTORIAL, true, text, mTickerTutorialTime);
        else
            PostValueEvent(scene, AV_TICKER, text, mTickerTutorialTime);
    } else if (mShowBlackBackground) {
        // The missions' black background is the screen manager's underlay, unforced: a locked one stays.
        if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->SetBlackUnderlay(true, false);
    } else if (mHideBlackBackground) {
        // When both background flags are set, the show branch has already been taken, so hiding
        // works only with mShowBlackBackground off.
        if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->SetBlackUnderlay(false, false);
    } else if (mBringUpBikePartsScreen) {
        PostValueEvent(scene, AV_BIKE_PARTS_SCREEN, 0);
    } else if (mHideQuellixCounter) {
        PostValueEvent(scene, AV_HIDE_QUELLIX_COUNTER, 0);
    } else if (mShowTimeUntilRescue) {
        PostValueEvent(scene, AV_TIME_UNTIL_RESCUE, 0);
    }
}

// ---- Ambient remarks ----

namespace {
// An id without text gives an empty string, so strlen and the searches by speaker name below
// receive a real string.
const char* StringOf(int32_t id) {
    const char* text = cFEStringTable::GetString(id);
    return text != nullptr ? text : "";
}

// Leaving out the square root means that callers must compare with squared radii. Points that lie
// 3 apart in x and 4 in z give 25, which matches a radius of 5.
float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// A player slot can be empty or hold an actor that is not in play, and the loops over players
// treat the two alike.
bool IsActivePlayer(const cGameActor* actor) { return actor != nullptr && !actor->IsInactive(); }
}  // namespace

float cMissionAmbientNPCDialog::DurationOf(int32_t characters) { return GetTextLengthDisplayTime(characters); }

void cMissionAmbientNPCDialog::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // The line is shown on the addressed player's machine alone. A record for player 2 does
    // nothing on a machine whose local user is player 1.
    if (scene == nullptr || record.mPlayerId != scene->GetLocalUserPlayer()) return;
    mLine = 0;
    if (cAVManager* av = AVOf(scene)) av->PostEventWithData(mSpeakerID0, this, mDialogue0, LINE_MODE);
    mDuration = DurationOf(static_cast<int32_t>(std::strlen(StringOf(mDialogue0))));
    // The same remark can be drawn again later. Without resetting the elapsed time and the
    // finished flag, the replay would count as over at once.
    mElapsed = 0.0f;
    mFinished = false;
}

// The sequencer drives this while the remark is its mPlaying. mFinished is the answer it reads
// straight after the call, and the early return keeps the reset event from being posted again for
// a remark that is over.
void cMissionAmbientNPCDialog::UpdatePending(cScene* scene, float frameTime) {
    if (mFinished) return;
    mElapsed += frameTime;
    // The remark ends once the time has passed the duration, not when it reaches it. With a
    // duration of 3.0 and steps of 0.5 it still shows at 3.0 and ends at 3.5.
    if (mElapsed <= mDuration) return;
    mFinished = true;
    if (cAVManager* av = AVOf(scene)) av->PostResetEvent();
}

// The type filter here must stay the same as in GetRemark: the count is the upper limit for the
// indices drawn, so 0 to count - 1 must each find a remark.
int32_t cMissionNPCAmbientDialogSequencer::CountRemarks() const {
    int32_t count = 0;
    for (cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction())
        if (child->GetType() == cMissionAmbientNPCDialog::TYPE) ++count;
    return count;
}

// The index counts remarks, not children. With the children remark A, some other action, remark B,
// index 1 gives B. An index past the last remark, or a negative one, gives null.
cMissionAmbientNPCDialog* cMissionNPCAmbientDialogSequencer::GetRemark(int32_t index) const {
    for (cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        if (child->GetType() != cMissionAmbientNPCDialog::TYPE) continue;
        if (index-- == 0) return static_cast<cMissionAmbientNPCDialog*>(child);
    }
    return nullptr;
}

// Executing the sequencer plays nothing yet. It joins the mission manager's pending actions, and
// UpdatePending then decides when a remark is due and which one.
void cMissionNPCAmbientDialogSequencer::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    if (mIgnoreAction) return;
    const cMissionAction* afo = GetFirstAction();
    dbAssert(afo != NULL && "AmbientDialog Must Have at least 1 dialog");
    for (const cMissionAction* child = afo; child != nullptr; child = child->GetNextAction())
        if (child->GetType() != cMissionAmbientNPCDialog::TYPE)
            dbAssert(0 &&"Only MissionDialogs can be child of ambient dialog sequencer");
    // The count is taken once here and later serves as the divisor of the random draw, so the
    // child list must not change while the sequencer is active.
    mDialogCount = CountRemarks();
    if (cMissionManager* missions = MissionManagerOf(scene)) missions->AddPendingAction(this);
    mActive = true;
}

// The test does not look at the remark that was drawn. It takes the first remarks of the list, up
// to CHECKED_REMARKS, and one unsuitable speaker among them is enough to fail it.
bool cMissionNPCAmbientDialogSequencer::AreSpeakersAvailable(cScene* scene) const {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    cAIManager* ai = AIOf(scene);
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    if (actors == nullptr) return false;
    for (int32_t n = 0; n < CHECKED_REMARKS && n < mDialogCount; ++n) {
        const cMissionAmbientNPCDialog* remark = GetRemark(n);
        const char* speaker = remark != nullptr ? StringOf(remark->mSpeakerID0) : "";
        cGameActor* npc = actors->FindNPCByName(speaker, true);
        // A speaker who has joined the party is as unusable as one who cannot be found. Without a
        // party manager the membership test is left out and does not block the remark.
        if (npc == nullptr || (party != nullptr && party->IsMember(npc))) return false;
        const cHumanStatusInfo& status = npc->GetStatusInfo();
        if (!status.IsAlive() || status.mBusy != 0) return false;
        // The persistent record is found by the same name as the actor. A speaker without a record
        // passes; one whose record says rescued does not, even if the actor is alive and idle.
        const cNPCPersistentInfo* record = safeHouse != nullptr ? safeHouse->FindPersistentInfo(speaker) : nullptr;
        if (record != nullptr && record->mState == cNPCPersistentInfo::STATE_RESCUED) return false;
        const cNPCStatusInfo* npcStatus = npc->GetNPCStatusInfo();
        if (npcStatus != nullptr && npcStatus->mSurvivor.mActivity == BUSY_ACTIVITY) return false;
    }
    return true;
}

// The first half, playback and timers, runs on each machine that has the sequencer pending. The
// second half, picking player and remark, runs on the host or offline alone and ends in a
// broadcast instead of starting the remark directly.
void cMissionNPCAmbientDialogSequencer::UpdatePending(cScene* scene, float frameTime) {
    cMissionManager* missions = MissionManagerOf(scene);
    // Clearing mActive is how the code below stops the sequencer. The removal from the pending
    // list follows here, on the next update.
    if (!mActive) {
        if (missions != nullptr) missions->RemovePendingAction(this);
        return;
    }
    if (mPlaying != nullptr) {
        mPlaying->UpdatePending(scene, frameTime);
        // The finished remark is remembered so that the next draw can avoid repeating it. Clearing
        // mPlaying lets the timers run again.
        if (mPlaying->mFinished) {
            mLastFinished = mPlaying;
            mPlaying = nullptr;
        }
    } else {
        // The timers stand still while a remark plays on this machine, so the cycle interval
        // measures the quiet time between remarks and not the time from start to start.
        for (float& timer : mTimers) timer += frameTime;
    }
    if (scene == nullptr || !IsHostOrOffline()) return;
    cAIManager* ai = AIOf(scene);
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    // A queued dialogue line takes precedence. The timers are left as they are, so the remark can
    // come as soon as the queue is empty and a player is in place.
    if (dialogue != nullptr && dialogue->IsLineQueued()) return;
    // Both radii are squared once, to match DistanceSquared.
    const float start = mDialogStartRadius * mDialogStartRadius;
    const float stop = mDialogStopRadius * mDialogStopRadius;
    int32_t chosen = -1;
    for (int32_t player = 0; player < NUM_PLAYERS && chosen < 0; ++player) {
        const cGameActor* actor = scene->GetPlayer(player);
        if (!IsActivePlayer(actor)) continue;
        const float distance = DistanceSquared(actor->GetPosition(), mPosition);
        // The player must stand in a ring around mPosition. With a start radius of 10 and a stop
        // radius of 3, a distance of 5 gives 25, between 9 and 100, and qualifies; exactly 3 still
        // does, exactly 10 does not. The player's own timer must also have passed the interval.
        // The loop stops at the first match, so the lowest index wins.
        if (distance < start && distance >= stop && mTimers[player] > mDialogCycleInterval) chosen = player;
    }
    if (chosen < 0) return;
    int32_t audience = chosen;
    if (IsNetworkGameConnected()) {
        const COORD3 at = scene->GetPlayer(chosen)->GetPosition();
        for (int32_t other = 0; other < NUM_PLAYERS; ++other) {
            const cGameActor* actor = scene->GetPlayer(other);
            // The distance is taken from the chosen player, not from mPosition. One other active
            // player within the radius widens the audience to EVERY_PLAYER, which StartRemark
            // spreads over all active players, including those further away.
            if (other != chosen && IsActivePlayer(actor) &&
                DistanceSquared(actor->GetPosition(), at) <= AUDIENCE_RADIUS * AUDIENCE_RADIUS)
                audience = EVERY_PLAYER;
        }
    }
    // A sequencer without remarks picks none and stays quiet (no division by a zero count).
    if (mDialogCount <= 0) {
        mActive = false;
        return;
    }
    cMissionAmbientNPCDialog* remark = nullptr;
    // A draw that hits the last finished remark is repeated up to PICK_TRIES times. After that the
    // repeat is accepted, so a sequencer with a single remark still plays it.
    for (int32_t attempt = 0; attempt < PICK_TRIES; ++attempt) {
        // Without a dialogue manager the draw is 0 and the first remark is taken. A draw of -1
        // with three remarks becomes 4294967295, whose remainder is 0; a signed remainder would
        // give -1, for which GetRemark finds nothing.
        const int32_t draw = dialogue != nullptr ? const_cast<cDialogueManager*>(dialogue)->Random() : 0;
        // Taken as unsigned, so that any draw (the most negative one too) gives an index in range.
        remark = GetRemark(static_cast<int32_t>(static_cast<uint32_t>(draw) % static_cast<uint32_t>(mDialogCount)));
        if (remark != mLastFinished) break;
    }
    // This ends the sequencer and does not just postpone the remark: the next update takes it off
    // the pending list, and it stays silent until it is executed again.
    if (remark == nullptr || !AreSpeakersAvailable(scene)) {
        mActive = false;
        return;
    }
    // The trigger names the sequencer, the remark and the audience, which is a player index or
    // EVERY_PLAYER. No timer is reset here; that happens in StartPlaying, when the remark starts.
    cMissionTriggerBroadcastEvent trigger;
    trigger.mAction = REMARK_ACTION;
    trigger.mConditionalAction = this;
    trigger.mMissionAction = remark;
    trigger.mPlayerId = audience;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(trigger, __FILE__, __LINE__);
}

void cMissionNPCAmbientDialogSequencer::StartPlaying(cScene* scene, cMissionAmbientNPCDialog* remark, int32_t player) {
    // The reset stands before the local-player test on purpose of order: the host picks by its own
    // copy of the timers, so they must restart for a remote player's remark too. The index must be
    // a valid one, as StartRemark makes sure.
    mTimers[player] = 0.0f;
    if (player != scene->GetLocalUserPlayer()) return;
    // From here on UpdatePending advances this remark and holds the timers until it reports that
    // it is finished.
    mPlaying = remark;
    remark->TryExecute(scene, nullptr, player);
}

// The player is either an index from 0 to NUM_PLAYERS - 1 or EVERY_PLAYER. Any other value is
// ignored, which also keeps StartPlaying from indexing mTimers out of range.
void cMissionNPCAmbientDialogSequencer::StartRemark(cScene* scene, cMissionAmbientNPCDialog* remark, int32_t player) {
    if (scene == nullptr || remark == nullptr) return;
    if (player >= 0 && player < NUM_PLAYERS) {
        StartPlaying(scene, remark, player);
        return;
    }
    if (player != EVERY_PLAYER) return;
    // Inactive players are passed over and keep their timers, so a remark they did not hear does
    // not restart their wait.
    for (int32_t each = 0; each < NUM_PLAYERS; ++each)
        if (IsActivePlayer(scene->GetPlayer(each))) StartPlaying(scene, remark, each);
}

// ---- The player-state switch ----

namespace {
// Each row pairs a mission value with the achievement it awards in state 12. Value 1339, for
// example, awards achievement 28; a value without a row awards none.
constexpr int32_t ACHIEVEMENT_CODES[][2] = {{1337, 23}, {1338, 30}, {1339, 28}, {1340, 29}, {1341, 49}};
constexpr int32_t ACHIEVEMENT_FLAG_VALUE = 1338;
constexpr int32_t ACHIEVEMENT_FLAG = 10;
// The skills and messages belong together in pairs: state 24 passes skill 20 with message 3118 and
// state 10 passes skill 21 with message 3145 to AwardWithBonus.
constexpr int32_t PRESTIGE_BONUS_SKILL_20 = 20;
constexpr int32_t PRESTIGE_BONUS_SKILL_21 = 21;
constexpr int32_t PRESTIGE_MESSAGE_20 = 3118;
constexpr int32_t PRESTIGE_MESSAGE_21 = 3145;
constexpr int32_t PRESTIGE_REASON = 3;
constexpr COORD3 MIREL_PLACE{-10.613f, -1.02f, 9.882f};
constexpr const char* RESCUED_TOGETHER[] = {"srv_lulu", "srv_tamara", "srv_anim", "srv_skylar", "srv_kristopher"};
constexpr int32_t SURVIVOR_STATE_DIVA = 7;
constexpr int32_t QUIT_FLOW = 2;
constexpr uint32_t QUIT_CONTROLLER_STATE = 4;
// The first column is the state number itself, not the action's value. A new row also needs its
// own case label in Execute, since the table is searched only from there.
constexpr int32_t AUTO_VARDO_MODES[][2] = {{13, AutoVardo::MODE_MISSION_MASTER}, {14, AutoVardo::MODE_ZOMBIE_KILLER},
                                           {15, AutoVardo::MODE_ITEM_PICKER},    {16, AutoVardo::MODE_EXPLORER},
                                           {62, AutoVardo::MODE_COOP_PLAYER},    {63, AutoVardo::MODE_COOP_VEHICLE}};
struct tBikePart {
    const char* mItem;
    const char* mEvent;
};
// The left names are compared exactly, including case, with the item's definition name. The right
// ones are the events sent to the missions, and they don't always repeat the item's name:
// GasolineCanister sends GasCanPlaced.
constexpr tBikePart BIKE_PARTS[] = {{"Wheel", "WheelPlaced"},
                                    {"WheelPawn", "WheelPawnPlaced"},
                                    {"HandleBar", "HandleBarPlaced"},
                                    {"GasolineCanister", "GasCanPlaced"},
                                    {"BikeEngine", "FuelTankPlaced"},
                                    {"FuelLine", "FuelLinePlaced"},
                                    {"Battery", "BatteryPlaced"},
                                    {"BikeForks", "BikeForksPlaced"}};
constexpr const char* NO_PARTS_PLACED = "NoPartsPlaced";
constexpr const char* KNOWLEDGE_STATE = "KnowledgeGainedReaction";
constexpr int32_t KNOWLEDGE_HEADING_MODE = 72;
struct tGiftLocator {
    const char* mItem;
    const char* mLocator;
};
constexpr tGiftLocator GIFT_LOCATORS[] = {{"FunnyPainting", "NewFunnyPainting"},
                                          {"WaterGun", "NewWaterGun"},
                                          {"PonyOnStick", "NewPonyOnStick"},
                                          {"BagofMarbles", "NewBagOfMarbles"},
                                          {"BeachBall", "NewBeachBall"}};
constexpr const char* DEFAULT_GIFT_LOCATOR = "NewGiantStuffedAnimal";

// Null matches nothing, not even another null. The table searches can therefore take a missing
// item name and simply end in their fallback.
bool SameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// A missing prop, definition or name gives an empty string, which can go into a format call or a
// table search without another test.
const char* ItemNameOf(const cDynamicProp* prop) {
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr && item->GetName() != nullptr ? item->GetName() : "";
}

AutoVardo* AutomatedPlayerOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    cPlayerAI* players = ai != nullptr ? cPlayerAI::Of(*ai) : nullptr;
    return players != nullptr ? AutoVardoOf(*players) : nullptr;
}

void SetAutomatedMode(cScene* scene, int32_t mode) {
    // A new mode starts as unfinished. The flag is cleared even when no automated player exists to
    // take the mode; state 76 sets it again.
    gAutoVardoFinished = false;
    if (AutoVardo* vardo = AutomatedPlayerOf(scene)) vardo->mMode = mode;
}

void Award(int32_t achievement) { cAchievementManager::Instance().AwardAchievement(achievement); }

// The points with the local player's bonus of the skill when it is owned.
void AwardWithBonus(cScene* scene, int32_t points, int32_t skill, int32_t message) {
    cPlayerDataTracker* tracker = LocalTracker();
    if (tracker == nullptr) return;
    const cPlayerAttributes* attributes = scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    // The bonus is a share on top of the points, and the cast drops the fraction: 333 points with
    // a scaled attribute of 0.5 make 499.5 and are paid as 499. At skill level 0 the points stay
    // as they are.
    if (attributes != nullptr && attributes->GetLevel(skill) > 0)
        points = static_cast<int32_t>(static_cast<float>(points) * (1.0f + attributes->GetScaledAttribute(skill)));
    tracker->AddPrestigePoints(points, message, PRESTIGE_REASON);
}

void RefreshHud() { cFEManager::RefreshPlayerPanel(); }

cNPCPersistentInfo* SurvivorRecord(cScene* scene, const char* name) {
    cAIManager* ai = AIOf(scene);
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr && name != nullptr ? safeHouse->FindPersistentInfo(name) : nullptr;
}

void MarkSurvivor(cScene* scene, const char* name, int32_t state) {
    cNPCPersistentInfo* record = SurvivorRecord(scene, name);
    if (record == nullptr) return;
    record->mMet = 1;
    // A value that is already set is kept, so marking a survivor a second time does not overwrite
    // the earlier one. STATE_NEVER_CHANGED tells the next line to leave the state alone and only
    // record the meeting.
    if (record->mFirstMet == 0) record->mFirstMet = 1;
    if (state != cNPCPersistentInfo::STATE_NEVER_CHANGED) record->mState = state;
}

void SetAttacksDisabled(cGameActor* actor, bool disabled) {
    if (actor == nullptr) return;
    actor->GetStatusInfo().mAttacksDisabled = disabled;
}

// The three flags change together. State 5 passes false, true, false and state 6 the exact
// opposite, so the second call undoes the first.
void SetZombieAttackFlags(cGameActor* actor, bool a, bool b, bool c) {
    if (actor == nullptr) return;
    bool* flags = actor->GetStatusInfo().mZombieAttackFlags;
    flags[0] = a;
    flags[1] = b;
    flags[2] = c;
}

// The caller passes its own line number, so a broadcast can be told apart by the place it came
// from. Taking __LINE__ inside this helper would give the same number for all of them.
void Broadcast(cScene* scene, cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = AIOf(scene);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, "missionplayeractions", line);
}

// The downcast is valid only after IsDynamic has answered yes; other props, and null, give null.
cDynamicProp* AsDynamic(cProp* prop) { return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr; }

// The power flag, then every slot machine shows the screen the power gives it.
void SetZovuzirPower(cScene* scene, bool on) {
    cPlayerDataTracker* tracker = LocalTracker();
    // The flag has to be stored first. RefreshSlotMachinePower gets no on or off value from here,
    // so refreshing before this line would work with the previous power state.
    if (tracker != nullptr) tracker->SetZovuzirPower(on);
    cAIManager* ai = AIOf(scene);
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        RefreshSlotMachinePower(*environment);
    cAudioManager::Instance().PostEventByName(on ? "ZovuzirPowerON" : "ZovuzirPowerOFF");
}

// The value the held item's animation reads; a held prop is marked for it. With empty hands only the
// value 1 is kept.
void SetHeldItemAnimation(cGameActor* actor, int32_t value) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    if (held == nullptr && value != 1) return;
    status.mHeldItemAnimation = value;
    if (held != nullptr && held->mTransform != nullptr)
        held->mTransform->mFlag2 |= cMissionSetVardoState::TRANSFORM_HELD_ANIMATION;
}

// Every live prop of that name that nobody holds falls free.
void ReleaseNamedProps(cScene* scene, uint32_t nameHash) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    // The search does not stop at the first match, so several props with the same name are
    // released in one go.
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cDynamicProp* prop = AsDynamic(environment->GetPropInSlot(slot));
        if (prop == nullptr || prop->mNameHash != nameHash || !prop->CheckFlag2(cMissionSetVardoState::TRANSFORM_LIVE))
            continue;
        if (!prop->IsHeldOrAttached()) environment->OnPropHit(nullptr, prop, 0.0f, 0, 0);
    }
}

// The garage's own bike, made on every machine alike when the garage stands empty.
void CreateGarageBike(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    cComboGarageManager* garage = ai != nullptr ? ai->GetComboGarageManager() : nullptr;
    // A garage that already holds a vehicle is left alone, so running the state twice does not
    // produce a second bike.
    if (garage == nullptr || garage->GetVehicle() != nullptr) return;
    garage->SpawnComboBike(cMissionSetVardoState::GARAGE_BIKE, cMissionSetVardoState::GARAGE_BIKE_MODE, true);
}

// The zombie that grapples the player strikes it once at once.
void HitByGrapplingZombie(cScene* scene, cGameActor* player) {
    cAIManager* ai = AIOf(scene);
    // Without a grapple there is no attacker and the call does nothing, so the state may be run at
    // any time.
    cZombieInfo* zombie = player != nullptr ? player->GetStatusInfo().mGrapple.GetGrapplingZombie() : nullptr;
    if (ai == nullptr || zombie == nullptr) return;
    tHitInfo hit(nullptr, player, zombie, nullptr, cMissionSetVardoState::GRAPPLE_HIT_ATTACK, 0.0f);
    hit.mOriginalAttackType = cMissionSetVardoState::GRAPPLE_HIT_ATTACK;
    hit.mReaction = cMissionSetVardoState::GRAPPLE_HIT_REACTION;
    // The same reaction is set for surviving and for dying, so the player's reaction does not
    // depend on whether the damage kills.
    hit.mDeathReaction = cMissionSetVardoState::GRAPPLE_HIT_REACTION;
    hit.mDamage = cMissionSetVardoState::GRAPPLE_HIT_DAMAGE;
    hit.mContactPoint = COORD3(0.0f, 0.0f, 0.0f);
    hit.mImpactDirection = COORD3(0.0f, 0.0f, 0.0f);
    ai->ProcessHit(hit);
}
}  // namespace

// The result is never null: an unknown name, an empty one or null gives the "no parts" event,
// which can be sent as it is.
const char* cMissionSetVardoState::BikePartEvent(const char* itemName) {
    for (const tBikePart& part : BIKE_PARTS)
        if (SameText(part.mItem, itemName)) return part.mEvent;
    return NO_PARTS_PLACED;
}

// An item without a row falls back to the default place, so several unlisted gifts would share
// that one locator.
const char* cMissionSetVardoState::GiftLocator(const char* itemName) {
    for (const tGiftLocator& gift : GIFT_LOCATORS)
        if (SameText(gift.mItem, itemName)) return gift.mLocator;
    return DEFAULT_GIFT_LOCATOR;
}

void cMissionSetVardoState::GiveItem(cScene* scene, cGameActor* player) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    if (mItem.GetLength() == 0 || player == nullptr || environment == nullptr) return;
    // The definition is looked up before anything is sent. A misspelled item name ends in a log
    // line here and no broadcast goes out.
    cBaseItem* item = environment->FindItemToSpawn(mItem.GetText());
    if (item == nullptr) {
        dbLog("[MISSION] %s: no item definition \"%s\" to give\n", NameOf(*this), mItem.GetText());
        return;
    }
    cPropCreationParams params;
    // The id is allocated on this machine and travels inside the creation request, together with
    // the name, place and flags of the new prop.
    params.mInstanceId = environment->AllocateLocalInstanceId();
    params.mPosition = player->GetPosition();
    params.mItemDefinition = item;
    params.mName.Set(mItem.GetText());
    params.mFlags = SameText(mItem.GetText(), "UtilityCartBrokenBike") ? GIVE_FLAGS_BROKEN_BIKE : GIVE_FLAGS;
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    const cDynamicProp* held = player->GetStatusInfo().GetHeldObject();
    // A free slot alone is not enough. Hands must be empty or hold something that passes
    // IsPickupCandidate; a player who holds any other prop gets the item with the inventory option
    // off.
    const bool intoInventory =
        inventory != nullptr && inventory->HasFreeSlot(player) && (held == nullptr || IsPickupCandidate(held));
    cCreatePropAndAttachToPlayerBroadcastEvent give(player, false, false, request, false);
    give.mAttachOptions[2] = intoInventory;
    dbLog("[MISSION] %s: player %d is given %s\n", NameOf(*this), player->GetPlayerIndex(), mItem.GetText());
    Broadcast(scene, give, __LINE__);
}

// The gifts move on by one place. A held WaterGun goes to NewWaterGun and becomes the current
// gift; when the next gift is placed, it moves on to WaterGunLocator and frees its earlier role
// for the newcomer.
void cMissionSetVardoState::PlaceGift(cScene* scene, cGameActor* player) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    cDynamicProp* held = player != nullptr ? player->GetStatusInfo().GetHeldObject() : nullptr;
    if (held == nullptr || environment == nullptr || safeHouse == nullptr) return;
    cPlayerDataTracker* tracker = LocalTracker();
    // Moves the gift onto the locator and marks it placed; without the locator it is let go.
    auto place = [&](cDynamicProp* gift, const char* locatorName) {
        // The locator is found by the hash of its name, so the texts in the gift table must be
        // spelled as the world's locators are.
        const tWorldObjectEntry* locator = environment->FindWorldLocator(HashName(locatorName));
        if (locator == nullptr) {
            environment->OnPropHit(nullptr, gift, 0.0f, 0, 0);
            return false;
        }
        gift->SetPosition(locator->mPosition);
        gift->SetRotation(locator->mRotation);
        if (tracker != nullptr) tracker->MarkGiftPlaced(ItemNameOf(gift));
        return true;
    };
    // The earlier gift is moved first, while mCurrentGift still refers to it; the handle is
    // overwritten further down. With no current gift this step is skipped.
    if (cDynamicProp* current = safeHouse->mCurrentGift.Get()) {
        char locator[96];
        std::snprintf(locator, sizeof(locator), "%sLocator", ItemNameOf(current));
        place(current, locator);
    }
    // The player lets go before the prop is moved, so it is no longer in the hand when it gets its
    // new place. The manager needs no test here, because the environment pointer was obtained
    // through it.
    ai->NotifyPropReleased(player, held, 0);
    // Only a gift that reached its locator is remembered. Clearing the handle otherwise keeps the
    // next call from picking up a gift that was dropped.
    if (place(held, GiftLocator(ItemNameOf(held))))
        safeHouse->mCurrentGift = tPropHandle::Of(held);
    else
        safeHouse->mCurrentGift.Clear();
}

void cMissionSetVardoState::AbandonStory(cScene* scene) {
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions == nullptr) return;
    // One result per mission: the failure is the host's to send; the flags change on every machine.
    cMission* story = missions->FindStoryMission();
    // Without a story mission no failure is sent, but the flags below are still set.
    if (story != nullptr && IsHostOrOffline()) {
        cMissionTriggerBroadcastEvent failed;
        failed.SetMission(scene->GetLocalUserPlayer(), 4, story, 1, 0);
        Broadcast(scene, failed, __LINE__);
    }
    missions->mStoryAbandoned = true;
    missions->SetStoryIntact(false);
    // This goes further than the one mission found above: each unfinished story mission, and each
    // one of type 9, is set to failed. Missions that are already finished keep their result.
    for (int32_t i = 0; i < missions->GetMissionCount(); ++i) {
        cMission* mission = missions->GetMission(i);
        const cMissionDefinition* definition = mission != nullptr ? mission->mDefinition : nullptr;
        // A missing mission leaves the definition null too, so this test also protects the call to
        // IsFinished behind it.
        if (definition == nullptr || mission->IsFinished()) continue;
        if (definition->IsStoryMission() || definition->mMissionType == 9) mission->mState = MISSION_STATE_FAILED;
    }
}

// The event depends on the item that is current in the inventory. With nothing selected the
// missions still get an event, NoPartsPlaced, so they can react to an attempt with empty hands.
void cMissionSetVardoState::SendBikePartEvent(cScene* scene, cGameActor* player) {
    cAIManager* ai = AIOf(scene);
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    const cDynamicProp* current = inventory != nullptr && player != nullptr ? inventory->GetCurrentItem(player) : nullptr;
    const char* event = BikePartEvent(current != nullptr ? ItemNameOf(current) : nullptr);
    if (cMissionManager* missions = MissionManagerOf(scene)) missions->SendEventToMissions(event);
}

// mVardoState picks the case, while mValue and mItem are its operands and change meaning with it:
// an amount, an id, a player index, a survivor's or an animation's name. Any manager may be
// missing, so each case tests the ones it uses.
void cMissionSetVardoState::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (scene == nullptr) return;
    cAIManager* ai = AIOf(scene);
    cMissionManager* missions = MissionManagerOf(scene);
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    cActorManager* actors = scene->GetActorManager();
    cPlayerDataTracker* tracker = LocalTracker();
    const int32_t local = scene->GetLocalUserPlayer();
    // Two players must be kept apart in the cases below. playerL is this machine's own user;
    // playerE is the one the record names. A case with playerL affects a different actor on each
    // machine that runs it.
    cGameActor* playerL = scene->GetPlayer(local);
    // An index outside 0 to 3 gives null, so a record without a proper player skips the cases that
    // need playerE.
    cGameActor* playerE = record.mPlayerId >= 0 && record.mPlayerId < 4 ? scene->GetPlayer(record.mPlayerId) : nullptr;
    const int32_t v = mValue;
    switch (mVardoState) {
        case 1:
            if (playerL != nullptr) {
                cHumanStatusInfo& status = playerL->GetStatusInfo();
                status.mAttacksDisabled = true;
                status.mAttacksDisabledByItem = false;
                status.mInteractionsDisabled = true;
            }
            break;
        // This lifts the two locks that state 1 sets. The item's own attack lock, which state 1
        // clears, is not brought back.
        case 2:
            if (playerL != nullptr) {
                playerL->GetStatusInfo().mAttacksDisabled = false;
                playerL->GetStatusInfo().mInteractionsDisabled = false;
            }
            break;
        // This state works on player 0, whoever the record names. The mission-drop mark is set
        // before the drop, so it is in place while the item is being dropped.
        case 3:
            if (cGameActor* first = scene->GetPlayer(0)) {
                first->GetStatusInfo().mMissionDrop = true;
                if (inventory != nullptr) inventory->DropCurrentItem(first);
            }
            break;
        case 4:
            // Mirel is let go by whoever carries her.
            if (cGameActor* mirel = actors != nullptr ? actors->FindNPCByName("cast_mirel", false) : nullptr)
                if (cGameActor* carrier = mirel->GetStatusInfo().mCarrier.Get()) {
                    cAttachToNPCBroadcastEvent detach;
                    detach.SetKind2(carrier, mirel);
                    Broadcast(scene, detach, __LINE__);
                }
            break;
        // The config switch applies to the whole game on this machine, while the flags belong to
        // the one player. State 6 reverses both, and the switch changes even when the record names
        // no valid player.
        case 5:
            gConfig.zombie_attack_disabled = 1;
            SetZombieAttackFlags(playerE, false, true, false);
            break;
        case 6:
            gConfig.zombie_attack_disabled = 0;
            SetZombieAttackFlags(playerE, true, false, true);
            // A player who is down when attacks are allowed again is put back on REVIVED_HEALTH;
            // one with health left keeps it.
            if (playerE != nullptr && playerE->GetStatusInfo().GetHealth() <= 0.0f)
                playerE->GetStatusInfo().SetHealth(REVIVED_HEALTH);
            break;
        case 7:
            // The actor puts its own idle in place of the casual one for a player-controlled actor.
            if (playerL != nullptr) playerL->RequestAnimState(CASUAL_IDLE_STATE, IDLE_LAYER);
            // The health is filled up to the tracker's maximum by way of a broadcast and not by
            // writing to the actor here.
            if (playerL != nullptr && tracker != nullptr) {
                cPlayerHealthChangeBroadcastEvent health;
                health.Set(playerL, tracker->GetMaxHealth());
                Broadcast(scene, health, __LINE__);
            }
            break;
        case 9:
            if (tracker != nullptr) tracker->AddMoney(v, 0, false);
            break;
        case 10:
            AwardWithBonus(scene, v, PRESTIGE_BONUS_SKILL_21, PRESTIGE_MESSAGE_21);
            if (cGameActor* mirel = actors != nullptr ? actors->FindNPCByName("cast_mirel", true) : nullptr)
                if (!mirel->IsInactive()) mirel->SetPosition(MIREL_PLACE);
            break;
        case 11:
            // With something in hold slot 2 the request is ignored and the held item stays where
            // it is.
            if (playerE != nullptr && inventory != nullptr && playerE->GetStatusInfo().mHoldSlots[2].Get() == nullptr)
                inventory->StoreOrDropHeldItem(playerE);
            break;
        case 12:
            // The value 1338 awards achievement 30 and also sets the progress flag below. The
            // automated player's mode changes in any case, even if the value has no row in the
            // table.
            for (const auto& row : ACHIEVEMENT_CODES)
                if (row[0] == v) Award(row[1]);
            if (v == ACHIEVEMENT_FLAG_VALUE && tracker != nullptr) tracker->SetProgressFlag(ACHIEVEMENT_FLAG, 1);
            SetAutomatedMode(scene, AutoVardo::MODE_MISSION_MASTER);
            break;
        case 13: case 14: case 15: case 16: case 62: case 63:
            for (const auto& row : AUTO_VARDO_MODES)
                if (row[0] == mVardoState) SetAutomatedMode(scene, row[1]);
            break;
        // The value is the index of the player to be seated and mItem names the vehicle.
        // UpdatePending picks both up again through this object and calls SeatInVehicle.
        case 17:
            // The seat is taken on the player's own machine, once the frame's other actions are done.
            if (v == local && missions != nullptr) missions->AddPendingAction(this);
            break;
        case 18: PlaceGift(scene, playerE); break;
        case 19:
            if (tracker != nullptr) tracker->UnlockComboCard(v, false);
            break;
        case 20:
            // The sound belongs to one particular key item. The message is posted for each value,
            // unlike state 33, which adds the skill without sound or message.
            if (v == KEY_ITEM_WITH_SOUND && playerL != nullptr)
                cAudioManager::Instance().PostEventByName("VardoFindQuellix");
            if (tracker != nullptr) tracker->AddSkill(v, false);
            PostValueEvent(scene, AV_KEY_ITEM, v);
            break;
        case 21:
            // The removal must stay in front of the comparison. It has to run for each value,
            // while the notice is meant only for the one key item and only if it was really taken
            // away.
            if (tracker != nullptr && tracker->RemoveSkill(v) && v == KEY_ITEM_WITH_SOUND)
                PostValueEvent(scene, cPlayerDataTracker::SKILL_NOTICE_EVENT, v);
            break;
        case 24: AwardWithBonus(scene, v, PRESTIGE_BONUS_SKILL_20, PRESTIGE_MESSAGE_20); break;
        case 25:
            if (tracker != nullptr) tracker->SetLevel(v);
            // The panel is refreshed after the tracker has changed; the other way round it would
            // be drawn with the old level. The next cases keep the same order.
            RefreshHud();
            break;
        case 26:
            if (tracker != nullptr) tracker->SetHealthBlocks(v);
            RefreshHud();
            break;
        case 27: cPlayerDataTracker::SetSpeedLevel(v); break;
        case 28:
            if (tracker != nullptr) tracker->SetInventorySlots(v);
            RefreshHud();
            break;
        case 29:
            if (tracker != nullptr) tracker->SetAttackBars(v);
            break;
        case 30:
            if (tracker != nullptr) tracker->SetRangedBars(v);
            break;
        case 31: AbandonStory(scene); break;
        case 32: GiveItem(scene, playerL); break;
        case 33:
            if (tracker != nullptr) tracker->AddSkill(v, false);
            break;
        case 34: SetHeldItemAnimation(playerE, v); break;
        case 35:
            if (inventory != nullptr && playerL != nullptr) inventory->DropAllItems(playerL);
            break;
        case 36:
            // Values other than 0 and 1 leave the setting as it is.
            if (safeHouse != nullptr && (v == 0 || v == 1)) safeHouse->SetNoRoomLogic(v == 1);
            break;
        case 37:
        case 38: {
            const bool disabled = mVardoState == 38;
            SetAttacksDisabled(playerL, disabled);
            // The NPC slots can hold actors that count as players. They get the same setting as
            // the local player, and real NPCs are passed over.
            for (int32_t slot = 0; actors != nullptr && slot < NUM_NPC_SLOTS; ++slot) {
                cGameActor* npc = actors->GetNPC(slot);
                if (npc != nullptr && npc->IsPlayer()) SetAttacksDisabled(npc, disabled);
            }
            break;
        }
        case 39: {
            // Here mItem is the name of an animation state, matched without regard to case. A name
            // that gives no valid state ends the case with nothing requested.
            const int32_t state = FindAnimStateNoCase(mItem.GetText());
            if (playerE == nullptr || !IsAnimStateId(state)) break;
            // The comparison uses the name from the state table and not mItem. SameText is exact
            // about case, so mItem spelled in other capitals would find the state above but fail
            // here.
            const bool knowledge = SameText(FindAnimStateName(state), KNOWLEDGE_STATE);
            const COORD3 at = playerE->GetPosition();
            // For the knowledge reaction the player is passed as the request's own target along
            // with the special heading mode. Other states get no target and mode 0; all of them
            // play at the player's present position.
            playerE->GetStatusInfo().SetAnimRequest(state, knowledge ? playerE : nullptr, nullptr,
                                                    knowledge ? KNOWLEDGE_HEADING_MODE : 0, at.x, at.y, at.z, 0.0f, 0);
            break;
        }
        case 40: ReleaseNamedProps(scene, HashName(mItem.GetText())); break;
        case 41: SetZovuzirPower(scene, false); break;
        case 42: SetZovuzirPower(scene, true); break;
        case 43:
        case 44:
            if (playerL != nullptr) playerL->GetStatusInfo().mInteractionsDisabled = mVardoState == 44;
            break;
        case 45:
            if (missions != nullptr) missions->mVariantSwapDisabled = true;
            break;
        case 46: CreateGarageBike(scene); break;
        case 47:
            if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr; telemetry && playerL) {
                char text[16];
                // The buffer is large enough for any value: the longest, -2147483648, takes 11
                // characters and the closing zero.
                std::snprintf(text, sizeof(text), "%d", v);
                telemetry->ReportPosition(mItem.GetText(), playerL->GetPosition(), text, "", "");
            }
            break;
        case 48:
            if (party != nullptr) party->StoreParty();
            break;
        case 49:
            if (party != nullptr) party->RestoreParty();
            break;
        case 50:
            if (inventory != nullptr && playerE != nullptr) inventory->RefreshHeldItem(playerE);
            break;
        // States 51, 69 and 71 share one helper and all note that the survivor was met. This one
        // leaves the survivor's state alone, 69 sets it to rescued and 71 to dead.
        case 51: MarkSurvivor(scene, mItem.GetText(), cNPCPersistentInfo::STATE_NEVER_CHANGED); break;
        case 52:
        case 53:
            if (tracker != nullptr) tracker->mRequestBlock = mVardoState == 52 ? 1 : 0;
            break;
        case 54:
            // Survivors without a record are skipped, and the others are still marked. In contrast
            // to state 69, the met flags are not touched.
            for (const char* name : RESCUED_TOGETHER)
                if (cNPCPersistentInfo* survivor = SurvivorRecord(scene, name))
                    survivor->mState = cNPCPersistentInfo::STATE_RESCUED;
            break;
        case 55:
            if (tracker != nullptr) tracker->UnlockSkillEntry(v);
            break;
        case 56:
            if (tracker != nullptr) tracker->UnlockListEntry(v);
            break;
        case 57:
            // Negative amounts count as 0, so this state cannot take money away: -50 adds nothing.
            // State 9 passes its value on unchanged.
            if (tracker != nullptr) tracker->AddMoney(v < 0 ? 0 : v, 0, true);
            RefreshHud();
            break;
        case 58:
            if (safeHouse != nullptr) safeHouse->mNoRoomZeroPopulation = 1;
            break;
        case 59:
            // The automated player is switched off only at the moment the halt begins. If the
            // story is halted already, repeating the state changes nothing.
            if (!cTimeManager::IsStoryHalted()) {
                cTimeManager::SetMissionStoryHalt(true);
                gAutomatedPlayerEnabled = false;
            }
            break;
        case 60:
            // The value works the other way round from the field: 0 allows the radio, and any
            // other number forbids it.
            if (missions != nullptr) missions->mRadioAllowed = v == 0 ? 1 : 0;
            break;
        case 61: SendBikePartEvent(scene, playerE); break;
        case 64: gAutoVardoEnd = true; break;
        case 65:
            // The sound list is emptied before the quit event is posted, so the clearing cannot
            // touch that event. The flow change comes last, after the pending mission, the
            // controller state and the story halt have been reset.
            cAudioManager::Instance().GetZombience().Clear();
            cAudioManager::Instance().PostEventByName("QuitGame");
            if (missions != nullptr) {
                missions->mPendingMissionName[0] = '\0';
                missions->mLevelStartFlag = false;
            }
            cController::SetState(QUIT_CONTROLLER_STATE);
            cTimeManager::SetMissionStoryHalt(false);
            if (cFlow* flow = cFlow::Instance()) flow->SetFlow(QUIT_FLOW);
            break;
        case 66:
            if (clock == nullptr) break;
            // The ending type is 0..5: a V outside 0..4 would store a type no ending has.
            if (v < 0 || v > 4) {
                dbLog("[MISSION] %s: game-over value %d is outside 0..4; ignored\n", NameOf(*this), v);
                break;
            }
            clock->mGameOver = true;
            // The value counts down to the ending type: 0 gives 4, 1 gives 3 and 4 gives 0.
            clock->mEndingType = 4 - v;
            // The overtime failure needs the value 0 together with a current module other than 1.
            // Without a mission manager the module is unknown and the flag is left alone.
            if (v == 0 && missions != nullptr && missions->GetCurrentModule() != 1) clock->mOvertimeFailed = true;
            break;
        case 67:
            gConfig.zombie_logic_disabled = 1;
            if (clock != nullptr) clock->mStopped = true;
            break;
        case 68:
            if (cNPCPersistentInfo* diva = SurvivorRecord(scene, "srv_diva")) diva->mState = SURVIVOR_STATE_DIVA;
            break;
        case 69: MarkSurvivor(scene, mItem.GetText(), cNPCPersistentInfo::STATE_RESCUED); break;
        case 70:
            // The value is a whole number that stands for a fraction or multiple;
            // PLAYER_FACTOR_SCALE turns it into the factor that is stored.
            if (missions != nullptr) missions->mPlayerFactor = static_cast<float>(v) * PLAYER_FACTOR_SCALE;
            break;
        case 71: MarkSurvivor(scene, mItem.GetText(), cNPCPersistentInfo::STATE_DEAD); break;
        case 72: HitByGrapplingZombie(scene, playerE); break;
        case 73:
            // The points are paid exactly as given. The skill bonus applies in states 10 and 24,
            // which go through AwardWithBonus.
            if (tracker != nullptr) tracker->AddPrestigePoints(v, 0);
            break;
        case 74:
        case 75:
            if (missions != nullptr) missions->mFrontEndSyncFlag = mVardoState == 74;
            break;
        case 76: gAutoVardoFinished = true; break;
        case 77:
            if (safeHouse != nullptr) safeHouse->mMissionSwitch = 1;
            break;
        case 78:
            if (cGameActor* lillian = actors != nullptr ? actors->FindNPCByNameHash(HashName("srv_lillian"), true) : nullptr)
                if (!lillian->IsInactive()) lillian->GetStatusInfo().mMissionMarked = true;
            break;
        case 79:
            if (tracker != nullptr) tracker->MarkGiftPlaced("TunDra");
            break;
        default:
            // 8, 22, 23 and every value outside the table do nothing.
            break;
    }
}

// The action leaves the pending list before it tries the seat, so there is one attempt. If
// SeatInVehicle turns the player away, nothing tries again until the action is executed anew.
void cMissionSetVardoState::UpdatePending(cScene* scene, float) {
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions != nullptr) missions->RemovePendingAction(this);
    if (mVardoState == 17 && scene != nullptr) SeatInVehicle(scene, scene->GetPlayer(scene->GetLocalUserPlayer()));
}

void cMissionSetVardoState::SeatInVehicle(cScene* scene, cGameActor* player) {
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // The vehicle is looked up now and not when the action was queued, so a prop that has gone in
    // the meantime simply ends the attempt.
    cDynamicProp* prop = environment != nullptr ? environment->FindPropByNameString(mItem.GetText()) : nullptr;
    if (prop == nullptr || player == nullptr) return;
    cVehicle* vehicle = prop->GetExtension() != nullptr ? prop->GetExtension()->AsVehicle() : nullptr;
    // The player stays on foot if the vehicle is full, if an occupant is still getting in or out,
    // or if the player already sits in a vehicle. Nothing has been sent at this point, so a
    // refusal leaves no half-done change.
    if (vehicle == nullptr || !vehicle->HasFreeSeat() || vehicle->HasOccupantInTransition() ||
        player->GetStatusInfo().GetVehicle() != nullptr)
        return;
    // Whoever the player carries is released first. The detach goes out before the seat event, so
    // the request to sit down does not come while the player is still recorded as a carrier in the
    // order of events.
    if (cGameActor* carried = player->GetStatusInfo().mCarriedActor.Get()) {
        cAttachToNPCBroadcastEvent detach;
        detach.SetKind2(player, carried);
        Broadcast(scene, detach, __LINE__);
    }
    // The seat is requested by broadcast and not set on the actor here, so this function does not
    // itself change the vehicle or the player.
    cPlayerAttachmentToVehicleBroadcastEvent seat;
    seat.mActor = player;
    seat.mProp = prop;
    dbLog("[MISSION] %s: player %d takes a seat in %s\n", NameOf(*this), player->GetPlayerIndex(), prop->GetName());
    Broadcast(scene, seat, __LINE__);
}
