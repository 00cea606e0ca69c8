// The seated NPC's frame: its table idle or card pose, the reaction the poker game asked for in its
// phases, and the chips and table actions its animation events stand for.
#include "source/common/ai/npcai/assignments/npcaipokerlogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// Returns false for an unseated actor and leaves the command untouched. A seated one gets a
// scripted command; with no running poker game that is just the standing pose, and the seat's
// status stays as it was.
bool cNPCAIPokerLogic::Step(cGameActor* actorPointer, tActorCommand* commandPointer) {
    if (actorPointer == nullptr || commandPointer == nullptr) return false;
    cGameActor& actor = *actorPointer;
    tActorCommand& command = *commandPointer;
    if (GetPokerSeat(actor) == nullptr) return false;
    command.mType = GOAL_SCRIPT;
    bool firstFlag = false;
    // The lambda reads firstFlag by reference when it is called, so a branch must set the flag
    // before the closing call.
    auto play = [&command, &firstFlag](int32_t animation) {
        command.mScripted.mState = animation;
        command.mScripted.mWords[0] = firstFlag ? 1 : 0;
    };
    cPokerGameManager* poker = GetPokerManager(actor);
    if (poker == nullptr || !poker->IsGameRunning()) {
        play(ANIM_STAND);
        return true;
    }

    cHumanStatusInfo::tPokerSeatStatus& seat = actor.GetStatusInfo().mPokerSeat;
    const int32_t reaction = DefaultReaction(actor, *poker);
    int32_t animation = ANIM_TABLE_IDLE;
    // The current reaction changes only when it is unset here or when the idle returns below,
    // while mNextReaction follows the default each frame.
    if (seat.mReactionState == REACTION_NONE) seat.mReactionState = reaction;
    seat.mNextReaction = reaction;

    // Held over several frames, the chip event counts once a frame.
    if (HasActiveAnimEvent(actor, EVENT_CHIP)) poker->CountReaction(Now(actor) + CHIP_SECONDS);
    // A pending action blocks another, so an event held over several frames sends nothing more
    // while one waits.
    if (HasActiveAnimEvent(actor, EVENT_TABLE_ACTION) && !poker->IsActionPending())
        SendPokerAction(actor, *poker, 0, LINE_TABLE_ACTION);

    const int32_t current = actor.GetStatusInfo().GetCurrentAnimState();
    // An asked reaction is requested until the actor's current state matches it, then counts as
    // playing in the same frame. Before it has started, a pending action is answered with the
    // dealer event.
    if (seat.mSeatState == PHASE_ASKED) {
        animation = seat.mSeatAnimation;
        const bool playing = current == seat.mSeatAnimation;
        if (playing) seat.mSeatState = PHASE_PLAYING;
        if (seat.mSeatAnimation == ANIM_FLAGGED_REACTION) firstFlag = true;
        if (!playing && poker->IsActionPending()) SendPokerAction(actor, *poker, 1, LINE_REACTION_ACTION);
    }
    // The table idle comes back once the reaction has played out; until then the idle waits behind it.
    if (seat.mSeatState == PHASE_PLAYING &&
        (IsAnimationAtEnd(actor) || current == ANIM_LOCOMOTION || current == ANIM_TABLE_IDLE)) {
        seat.mSeatState = PHASE_DONE;
        animation = ANIM_TABLE_IDLE;
        seat.mReactionState = reaction;
        if (seat.mSeatAnimation == ANIM_FLAGGED_REACTION) firstFlag = true;
    }

    // mWaiting turns the idle into the card pose and leaves the current reaction alone. A
    // requested reaction also yields to the cards when a waiting NPC already holds them, or when
    // the actor is in ANIM_CARDS_REACTION.
    if (animation == ANIM_TABLE_IDLE) {
        if (seat.mWaiting)
            animation = ANIM_CARDS;
        else
            seat.mReactionState = reaction;
    } else if ((seat.mWaiting && current == ANIM_CARDS) || current == ANIM_CARDS_REACTION) {
        animation = ANIM_CARDS;
    }
    play(animation);
    return true;
}

// The player found for the actor at the table decides first; without one the character definition
// does, and with neither the reaction is 0.
int32_t cNPCAIPokerLogic::DefaultReaction(const cGameActor& actor, cPokerGameManager& poker) {
    if (const cPokerPlayer* player = poker.GetTableGame().FindSeatPlayerOfActor(&actor))
        return PickPokerReaction(*player, 0);
    const cNPCItem* character = actor.GetCharacterDefinition();
    return character != nullptr ? character->GetPokerReaction(0) : 0;
}

// Kind 0 sends the seat and game mode, any other kind the table's dealer. The line goes out
// together with SOURCE_FILE.
void cNPCAIPokerLogic::SendPokerAction(cGameActor& actor, cPokerGameManager& poker, int32_t kind, int32_t line) {
    cPokerActionBroadcastEvent event;
    if (kind == 0)
        event.SetEnterTable(reinterpret_cast<cDynamicProp*>(GetPokerSeat(actor)), poker.GetGame().mGameMode);
    else
        event.SetDealer(poker.GetTableGame().mDealer);
    Send(actor, event, SOURCE_FILE, line);
}

// ---- The world ----

cSceneObject* cNPCAIPokerLogic::GetPokerSeat(const cGameActor& actor) const {
    return actor.GetStatusInfo().mPokerSeat.mTable;
}

cPokerGameManager* cNPCAIPokerLogic::GetPokerManager(const cGameActor& actor) const {
    cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetPokerGameManager() : nullptr;
}

float cNPCAIPokerLogic::Now(const cGameActor& actor) const {
    const cScene* scene = SceneFor(actor);
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cNPCAIPokerLogic::HasActiveAnimEvent(const cGameActor& actor, uint32_t event) const {
    return actor.HasActiveAnimEvent(event);
}

bool cNPCAIPokerLogic::IsAnimationAtEnd(const cGameActor& actor) const {
    // A missing main controller counts as not at the end, so the reaction then ends only through
    // locomotion or the table idle.
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return main != nullptr && main->GetNormalizedTime() >= 1.0f;
}
