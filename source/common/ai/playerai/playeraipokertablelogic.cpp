// The poker table logic's frame: which animation the seated actor plays, the reactions and the two
// poker actions it sends, and the phone at the table.
#include "source/common/ai/handlersupport.h"
#include "source/common/assets/level.h"
#include "source/common/ai/playerai/playeraipokertablelogic.h"

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

void cPlayerAIPokerTableLogic::Reset() {
    cPlayerAIStandInLogic::Reset();
    mPhoneChangeTime = 0.0f;
}

bool cPlayerAIPokerTableLogic::ExecuteQueuedAction(cGameActor*, tActorCommand*) { return false; }

float& cPlayerAIPokerTableLogic::PhonePressTime(const cGameActor& actor) {
    return mOnFoot != nullptr ? mOnFoot->Memory(actor).mPhonePressTime : mSparePhonePress;
}

bool cPlayerAIPokerTableLogic::Step(cGameActor* actorPointer, tActorCommand* commandPointer) {
    if (actorPointer == nullptr || commandPointer == nullptr) return false;
    cGameActor& actor = *actorPointer;
    tActorCommand& command = *commandPointer;
    cDynamicProp* table = GetPokerTable(actor);
    if (table == nullptr) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cHumanStatusInfo::tPokerSeatStatus& seat = status.mPokerSeat;
    cPokerGameManager* poker = GetPokerManager(actor);
    command.mType = GOAL_SCRIPT;
    // The script block's first word is the command's seat flag, which the sit-down animation needs.
    auto play = [&command](int32_t animation) {
        command.mScripted.mState = animation;
        command.mScripted.mWords[0] = animation == ANIM_SIT_DOWN ? 1 : 0;
    };

    // 2. A table without a game: the actor leaves, every frame until its seat is cleared.
    if (poker == nullptr || !poker->IsGameRunning()) {
        play(ANIM_LEAVE);
        return true;
    }

    // 3. The seated idle and the reaction the poker game picks for the actor's seat.
    int32_t animation = ANIM_SEATED_IDLE;
    const cPokerPlayer* player = poker->GetTableGame().FindSeatPlayerOfActor(&actor);
    int32_t reaction = player != nullptr ? PickPokerReaction(*player, 0) : REACTION_DEFAULT;
    if (reaction == REACTION_UNSET) reaction = REACTION_DEFAULT;
    if (seat.mReactionState == REACTION_UNSET) seat.mReactionState = REACTION_DEFAULT;
    if (seat.mNextReaction == REACTION_UNSET) seat.mNextReaction = reaction;

    // 4 and 5. The animation's events: the next reaction's time, and the entry to the table.
    const float now = Now();
    if (HasActiveAnimEvent(actor, EVENT_NEXT_REACTION))
        poker->CountReaction(now + static_cast<float>(Rand3() % 3u) + 2.0f);
    if (HasActiveAnimEvent(actor, EVENT_ENTER_TABLE) && !poker->IsActionPending())
        SendPokerAction(actor, *table, 0, LINE_ENTER_TABLE);

    const int32_t current = status.GetCurrentAnimState();
    // 6. Taking the seat: its animation until the actor plays it.
    if (seat.mSeatState == SEAT_TAKING) {
        animation = seat.mSeatAnimation;
        if (current == seat.mSeatAnimation) seat.mSeatState = SEAT_LOOPING;
        if (poker->IsActionPending()) SendPokerAction(actor, *table, 1, LINE_START_HAND);
    }
    // 7. Seated once the sit has looped or the seated idle plays.
    if (seat.mSeatState == SEAT_LOOPING &&
        (HasLooped(actor) || current == ANIM_SEATED || current == ANIM_SEATED_IDLE)) {
        seat.mSeatState = SEAT_SEATED;
        animation = ANIM_SEATED_IDLE;
        seat.mReactionState = REACTION_DEFAULT;
        seat.mSeatAnimation = ANIM_SEATED_IDLE;
    }
    // 8. The phone at the table.
    if (status.mOnPhone) {
        play(ANIM_PHONE);
        return true;
    }
    // 9. Seated and idle: the reaction, or the wait while the poker game holds the actor.
    play(animation);
    if (current == ANIM_SEATED_IDLE && (seat.mSeatAnimation == ANIM_SEATED_IDLE || seat.mSeatAnimation == ANIM_NONE)) {
        if (!HandlePokerPhone(actor, command)) {
            if (!seat.mWaiting)
                seat.mReactionState = reaction;
            else
                play(ANIM_WAIT);
        }
    } else if ((seat.mWaiting && current == ANIM_WAIT) || current == ANIM_REACTION_HOLD) {
        play(ANIM_WAIT);
    }
    return true;
}

bool cPlayerAIPokerTableLogic::HandlePokerPhone(cGameActor& actor, tActorCommand& command) {
    if (IsSafeHouseLevel()) return false;
    cHumanStatusInfo* human = actor.GetStatusInfo().AsHumanStatusInfo();
    if (human == nullptr || human->mDowned || IsAnyPartnerOnPhone(actor)) return false;
    const float now = Now();
    const bool up = human->mOnPhone;
    float& pressTime = PhonePressTime(actor);
    if (IsPhoneRequested(actor) && now - mPhoneChangeTime >= (up ? PHONE_UP_SPACING : PHONE_DOWN_SPACING))
        pressTime = now;
    else
        return false;
    if (now - pressTime > PHONE_PRESS_SECONDS || HasPendingCallChange()) return false;
    auto phoneAnimation = [&]() {
        if (!IsSequencerInMode14()) {
            command.mScripted.mState = ANIM_PHONE;
            command.mScripted.mWords[0] = 0;
        }
    };
    const int32_t level = GetActiveQueueLevel();
    if (!up && level == 2) {
        NotifyAnswerPhone(actor);
        mPhoneChangeTime = now;
        human->mPhoneRequested = false;
        phoneAnimation();
    } else if (!up) {
        // The request holds already (it started the press); the queue level must be 2 or 3.
        if (level == 2 || level == 3) {
            NotifyUserWantsToBringUpThePhone(actor);
            mPhoneChangeTime = now;
            phoneAnimation();
        }
        human->mPhoneRequested = false;
    } else {
        NotifyHangUpPhone(actor);
        mPhoneChangeTime = now;
        phoneAnimation();
    }
    return false;
}

void cPlayerAIPokerTableLogic::SendPokerAction(cGameActor& actor, cDynamicProp& table, int32_t kind, int32_t line) {
    cPokerActionBroadcastEvent event;
    if (kind == 0) {
        cDynamicPropExtension* extension = table.GetExtension();
        const cPokerTable* poker = extension != nullptr ? extension->AsPokerTable() : nullptr;
        // The game mode follows the table: the strip table plays strip poker, any other high-roller.
        const int32_t mode = poker != nullptr && poker->GetTableKind() == cPokerTable::KIND_STRIP
                                 ? tPokerGame::MODE_STRIP
                                 : tPokerGame::MODE_HIGH_ROLLER;
        event.SetEnterTable(&table, mode);
    } else {
        // The dealer seat the table game holds (the host's draw, or the one it announced).
        cPokerGameManager* manager = GetPokerManager(actor);
        event.SetDealer(manager != nullptr ? manager->GetTableGame().mDealer : 0);
    }
    Send(actor, event, line);
}

// ---- The world ----

cDynamicProp* cPlayerAIPokerTableLogic::GetPokerTable(const cGameActor& actor) {
    // The poker tables give the seat through the seat-taken notice; it holds the table prop.
    cProp* prop = reinterpret_cast<cProp*>(actor.GetStatusInfo().mSeat);
    cProp* dynamic = prop != nullptr ? prop->AsDynamicProp() : nullptr;
    cDynamicProp* table = static_cast<cDynamicProp*>(dynamic);
    cDynamicPropExtension* extension = table != nullptr ? table->GetExtension() : nullptr;
    return extension != nullptr && extension->AsPokerTable() != nullptr ? table : nullptr;
}

cPokerGameManager* cPlayerAIPokerTableLogic::GetPokerManager(const cGameActor& actor) {
    cAIManager* ai = AIOf(SceneFor(actor));
    return ai != nullptr ? ai->GetPokerGameManager() : nullptr;
}

float cPlayerAIPokerTableLogic::Now() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

uint32_t cPlayerAIPokerTableLogic::Rand3() { return Rand(RANDOM_STREAM); }

bool cPlayerAIPokerTableLogic::HasActiveAnimEvent(const cGameActor& actor, uint32_t event) {
    return actor.HasActiveAnimEvent(event);
}

bool cPlayerAIPokerTableLogic::HasLooped(const cGameActor& actor) {
    return tActorCommand::IsAnimStateFinishing(&actor, actor.GetStatusInfo().GetCurrentAnimState());
}

bool cPlayerAIPokerTableLogic::IsSafeHouseLevel() const {
    const cLevel* level = cLevel::Instance();
    return level != nullptr && IsSafeHouseLevelKind(level->GetLevelId());
}

bool cPlayerAIPokerTableLogic::IsAnyPartnerOnPhone(const cGameActor& actor) const {
    return IsAnyOtherPlayerOnPhone(mContext.mScene, actor);
}

bool cPlayerAIPokerTableLogic::IsPhoneRequested(const cGameActor& actor) {
    return IsPhoneRequestedFor(SceneFor(actor), actor);
}

int32_t cPlayerAIPokerTableLogic::GetActiveQueueLevel() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr ? missions->GetActiveQueueLevel() : 0;
}

bool cPlayerAIPokerTableLogic::HasPendingCallChange() const { return false; }

bool cPlayerAIPokerTableLogic::IsSequencerInMode14() const { return false; }

void cPlayerAIPokerTableLogic::NotifyAnswerPhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnAnswerPhone(1, &actor);
}

void cPlayerAIPokerTableLogic::NotifyHangUpPhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnHangUpPhone(1, &actor);
}

void cPlayerAIPokerTableLogic::NotifyUserWantsToBringUpThePhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnUserWantsToBringUpThePhone(&actor);
}

void cPlayerAIPokerTableLogic::Send(cGameActor& actor, cBroadcastEvent& event, int32_t line) {
    cAILogic::Send(actor, event, SOURCE_FILE, line);
}
