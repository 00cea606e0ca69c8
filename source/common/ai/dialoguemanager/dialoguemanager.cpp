/*
 * Plays a scene's dialogue on the HUD from a ring of conversations, a ring of timed subtitles and
 * single lines such as ambient comments. Update serves one source a frame: a waiting call first,
 * then the conversation ring, then a lone line's clock, then the subtitles. A mission trigger
 * being set picks and executes a dialogue node, and the handler for a cleared trigger queues it;
 * its lines then play until it has no more text, and closing it broadcasts the party effects. The
 * sources share mCurrentText, mFlags and, apart from the subtitles, the line clock, so a change
 * for one can disturb the others.
 */
#include "source/common/ai/dialoguemanager/dialoguemanager.h"

#include <cstring>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

const char* NodeName(const cMissionDialogue* node) { return node != nullptr ? node->GetName() : "(none)"; }
}  // namespace

cDialogueManager::cDialogueManager(cScene* scene) : cPlaceholderManager(scene) {
    // One slot of a ring stays empty: the conversation ring holds its 16 entries, the subtitle ring 8.
    mQueue.Init(MAX_QUEUED_LINES + 1, MAP_AI, 0, MEM_PERM);
    mSubtitles.Init(MAX_SUBTITLE_LINES + 1, MAP_AI, 0, MEM_PERM);
}

void cDialogueManager::Init() {
    mQueue.Clear();
    mSubtitles.Clear();
    mFlags = 0;
    mWaitCounter = 0;
    mLineTime = mLineElapsed = mGapTimer = mSubtitleTimer = 0.0f;
    mCurrentText = 0;
    mSubtitleShowing = false;
    // A new scene starts with no line up, no active lists and no remembered commenters.
    mLineShowing = false;
    mQueuedNodeCount = 0;
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        mActiveCounts[p] = 0;
        for (cMissionDialogue*& node : mActive[p]) node = nullptr;
    }
    for (int32_t i = 0; i < MAX_COMMENTERS; ++i) {
        mCommenters[i].Clear();
        mCommentTimes[i] = 0;
    }
    mNextCommenter = 0;
}

// ---- Line timing ----

float cDialogueManager::LineSeconds(int32_t length) {
    // Short and empty texts are raised to 1 second first; the MIN and MAX limits are applied
    // afterwards and have the last word.
    float seconds = static_cast<float>(length) / CHARACTERS_PER_SECOND;
    if (seconds < 1.0f) seconds = 1.0f;
    if (seconds < MIN_LINE_SECONDS) return MIN_LINE_SECONDS;
    return seconds > MAX_LINE_SECONDS ? MAX_LINE_SECONDS : seconds;
}

int32_t cDialogueManager::SubtitleSeconds(int32_t length) {
    return static_cast<int32_t>(GetTextLengthDisplayTime(length));
}

int32_t cDialogueManager::TextLength(int32_t text) {
    // strlen counts bytes, so a character stored in several bytes would lengthen the display time
    // by more than one. A text with no string counts as length 0.
    const char* string = cFEStringTable::GetString(text);
    return string != nullptr ? static_cast<int32_t>(std::strlen(string)) : 0;
}

int32_t cDialogueManager::Random() {
    // A linear congruential step whose result is bits 16 to 30 of the new state: state 1 becomes
    // 1103527590 and gives 16838. The mask keeps the result within 0 to 32767, so ChooseComment
    // can use its remainder as an array index.
    mRandom = mRandom * 1103515245u + 12345u;
    return static_cast<int32_t>((mRandom >> 16) & 0x7fff);
}

// ---- What the manager reads and posts ----

cGameActor* cDialogueManager::LocalPlayer() const {
    cScene* scene = GetScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

bool cDialogueManager::IsSkipPressed() const {
    if (mSkipPressed) return true;
    cScene* scene = GetScene();
    return scene != nullptr && cController::GetDigital(SKIP_ACTION, scene->GetLocalUserPlayer());
}

bool cDialogueManager::IsNetworkGame() const { return mForceNetworkGame || IsNetworkGameConnected(); }

void cDialogueManager::PostAV(int32_t id) const {
    cAIManager* ai = AIOf(GetScene());
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(id);
}

void cDialogueManager::PostReset() const {
    cAIManager* ai = AIOf(GetScene());
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostResetEvent();
}

void cDialogueManager::PostSubtitle(int32_t speaker, const void* object, int32_t text, int32_t player) const {
    dbLog("[DIALOGUE] Subtitle %d, speaker %d, player %d\n", text, speaker, player);
    cAIManager* ai = AIOf(GetScene());
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
        av->PostEventWithData(speaker, object, text, player);
}

int32_t cDialogueManager::PlayerIndexOf(const cGameActor* actor) {
    // The -1 for anyone who is not a valid player is stored as the entry's speaker. AddActive and
    // RemoveActive ignore it, so such a conversation plays without being in an active list.
    if (actor == nullptr || !actor->IsPlayer()) return -1;
    const int32_t index = actor->GetPlayerIndex();
    return index >= 0 && index < NUM_PLAYERS ? index : -1;
}

// ---- The rings ----

bool cDialogueManager::QueueLine(int32_t speaker, uint32_t line) {
    if (mQueue.Full()) {
        dbLog("[DIALOGUE] The conversation ring is full; line 0x%x is not queued\n", line);
        return false;
    }
    tQueuedDialogueLine entry;
    entry.mSpeaker = speaker;
    entry.mLine = line;
    return mQueue.Enqueue(entry);
}

bool cDialogueManager::QueueDialogueNode(cGameActor* player, cMissionDialogue* node, cGameActor* listener) {
    for (int32_t i = 0; i < mQueue.Used(); ++i) {
        const tQueuedDialogueLine& queued = mQueue.At(i);
        // Only the same player, node and listener together count as a duplicate; the same node
        // with another listener is queued again. False therefore means either a duplicate or a
        // full ring.
        if (queued.mPlayer.Get() == player && queued.mNode == node && queued.mListener.Get() == listener) return false;
    }
    if (mQueue.Full()) {
        dbLog("[DIALOGUE] The conversation ring is full; %s is not queued\n", NodeName(node));
        return false;
    }
    // Must be read before Enqueue, after which the ring is never empty. The begun event is thus
    // posted for the first conversation only, not for those queued behind it.
    const bool begins = mQueue.Empty();
    tQueuedDialogueLine entry;
    entry.mSpeaker = PlayerIndexOf(player);
    entry.mLine = node != nullptr ? static_cast<uint32_t>(node->GetDialogue()) : 0;
    entry.mPlayer = tActorHandle::Of(player);
    entry.mNode = node;
    entry.mListener = tActorHandle::Of(listener);
    mQueue.Enqueue(entry);
    ++mQueuedNodeCount;
    // The check covers the lists of all players, so a node already active for one player is not
    // added for a second.
    if (node != nullptr && !IsInActiveList(node)) AddActive(entry.mSpeaker, node);
    dbLog("[DIALOGUE] Conversation %s queued for player %d\n", NodeName(node), entry.mSpeaker);
    if (begins) PostAV(AV_CONVERSATION_BEGUN);
    return true;
}

bool cDialogueManager::QueueSubtitleLine(const void* object, int32_t text) {
    if (mSubtitles.Full()) {
        dbLog("[DIALOGUE] The subtitle ring is full; text %d is not queued\n", text);
        return false;
    }
    tSubtitleLine line;
    line.mObject = object;
    line.mText = text;
    // The display time is fixed here, from the text as it reads when queued, not when it is shown.
    line.mSeconds = SubtitleSeconds(TextLength(text));
    return mSubtitles.Enqueue(line);
}

// ---- Active lists ----

bool cDialogueManager::IsInActiveList(const cMissionDialogue* node) const {
    for (int32_t p = 0; p < NUM_PLAYERS; ++p)
        for (int32_t i = 0; i < mActiveCounts[p]; ++i)
            if (mActive[p][i] == node) return true;
    return false;
}

void cDialogueManager::AddActive(int32_t player, cMissionDialogue* node) {
    // A full list drops the node silently; its conversation stays queued and still plays.
    if (player < 0 || player >= NUM_PLAYERS || mActiveCounts[player] >= MAX_ACTIVE_DIALOGUES) return;
    mActive[player][mActiveCounts[player]++] = node;
}

void cDialogueManager::RemoveActive(int32_t player, const cMissionDialogue* node) {
    if (player < 0 || player >= NUM_PLAYERS || node == nullptr) return;
    int32_t kept = 0;
    // Closes the gaps in place and keeps the order, removing every copy: A, B, A without A leaves
    // B and a count of 1. Slots beyond the count keep old pointers, so readers must stop at the
    // count.
    for (int32_t i = 0; i < mActiveCounts[player]; ++i)
        if (mActive[player][i] != node) mActive[player][kept++] = mActive[player][i];
    mActiveCounts[player] = kept;
}

void cDialogueManager::RemoveActiveDialogue() {
    if (mQueue.Empty()) return;
    const tQueuedDialogueLine& front = mQueue.At(0);
    RemoveActive(front.mSpeaker, front.mNode);
}

void cDialogueManager::DropQueuedConversations() {
    // With no line showing, the next conversation queued starts at once instead of waiting for the
    // dropped line's clock. The dropped entries send no closing effects.
    mLineShowing = false;
    while (!mQueue.Empty()) {
        const tQueuedDialogueLine entry = mQueue.Dequeue();
        if (entry.mNode != nullptr) RemoveActive(entry.mSpeaker, entry.mNode);
    }
}

// ---- Calls ----

void cDialogueManager::StartCall(cGameActor* speaker, cMissionDialogue* call, int32_t firstLine) {
    // Assigned, not or-ed, so a skip prompt or ended-call flag left from an earlier call is
    // cleared. While FLAG_WAITING is set, Update plays nothing; the wait ends in EndConversation
    // or when Update's frame count runs out.
    mFlags = FLAG_WAITING;
    mWaitCounter = 0;
    PostSubtitle(HERO_SPEAKER, speaker, firstLine, PlayerIndexOf(speaker));
    mCurrentText = firstLine;
    // Rewinds the node so that a call made a second time plays from its first line.
    if (call != nullptr) call->mLine = 0;
    QueueDialogueNode(speaker, call, nullptr);
}

void cDialogueManager::EndConversation(int32_t player) {
    if ((mFlags & FLAG_WAITING) != 0) {
        PostReset();
        mFlags &= ~(FLAG_WAITING | FLAG_SKIP_PROMPT);
    }
    if (mQueue.Empty()) {
        mFlags &= ~FLAG_CALL_ENDED;
        return;
    }
    cScene* scene = GetScene();
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    if (player != local) {
        PostSubtitle(HERO_SPEAKER, nullptr, CALL_ENDED_TEXT, player);
        mCurrentText = CALL_ENDED_TEXT;
        // AdvanceConversation empties the ring but leaves mLineTime alone, so Update's lone-line
        // branch times this notice and then resets the HUD.
        mLineTime = CALL_ENDED_SECONDS;
    }
    mFlags |= FLAG_CALL_ENDED;
    AdvanceConversation(player);
    PostAV(AV_CONVERSATION_ENDED);
}

void cDialogueManager::AdvanceConversation(int32_t) {
    if (mQueue.Empty()) return;
    // The front entry is copied out before the rest are dropped, because it alone still sends its
    // closing effects below.
    const tQueuedDialogueLine entry = mQueue.Dequeue();
    PostReset();
    mFlags &= ~FLAG_SKIP_PROMPT;
    // The queue is emptied; each dropped conversation leaves its player's list too, or the list would
    // keep it for good.
    DropQueuedConversations();
    mLineElapsed = 0.0f;
    RemoveActive(entry.mSpeaker, entry.mNode);
    dbLog("[DIALOGUE] Conversation %s ended\n", NodeName(entry.mNode));
    SendClosingEffects(entry, IsTooFar(entry.mListener.Get()));
}

// ---- The update ----

bool cDialogueManager::RunLineClock(float frameTime, float extra) {
    mLineTime -= frameTime;
    mLineElapsed += frameTime;
    if (mLineElapsed > SKIP_AFTER && (mFlags & FLAG_SKIP_PROMPT) == 0) {
        PostAV(AV_SKIP_PROMPT);
        mFlags |= FLAG_SKIP_PROMPT;
    }
    return mLineTime + extra < 0.0f || (mLineElapsed > extra + SKIP_AFTER && IsSkipPressed());
}

void cDialogueManager::Update(float frameTime) {
    mGapTimer = mGapTimer - frameTime > 0.0f ? mGapTimer - frameTime : 0.0f;
    if ((mFlags & FLAG_WAITING) != 0) {
        // Counts updates, not seconds, so the length of the wait follows the frame rate. The frame
        // that times out also returns; a call queued by StartCall begins on the next update.
        if (++mWaitCounter > WAIT_FRAMES) {
            // The line never started: start over.
            PostReset();
            mFlags &= ~(FLAG_WAITING | FLAG_SKIP_PROMPT);
            mWaitCounter = 0;
        }
        return;
    }
    if (!mQueue.Empty()) {
        UpdateConversation(frameTime);
        return;
    }
    // Reached with the conversation ring empty, for lines that have no ring entry: an ambient
    // comment or the ended-call notice.
    if (mLineTime > 0.0f) {
        if (RunLineClock(frameTime, 0.0f)) {
            PostReset();
            mFlags &= ~FLAG_SKIP_PROMPT;
            mLineTime = 0.0f;
            mGapTimer = GAP_SECONDS;
        }
        return;
    }
    // Subtitles come last, so a conversation or comment that starts while one is up also stops its
    // timer.
    if (!mSubtitles.Empty()) UpdateSubtitleLine(frameTime);
}

void cDialogueManager::UpdateSubtitleLine(float frameTime) {
    const tSubtitleLine line = *mSubtitles.Peek();
    // Both tests matter. A conversation or comment overwrites mCurrentText, so an interrupted
    // subtitle fails the match and is posted again with its full time: a 4 second line cut off
    // after 3 gets 4 more. The flag makes a second queued copy of the same text post afresh.
    if (mSubtitleShowing && mCurrentText == line.mText) {
        mSubtitleTimer -= frameTime;
        if (mSubtitleTimer > 0.0f) return;
        PostReset();
        mFlags &= ~FLAG_SKIP_PROMPT;
        mCurrentText = 0;
        mSubtitleShowing = false;
        mSubtitles.Dequeue();
        mGapTimer = GAP_SECONDS;
        return;
    }
    cAIManager* ai = AIOf(GetScene());
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
        av->PostEventWithData(0, line.mObject, line.mText, SPEECH_KIND);
    mCurrentText = line.mText;
    mSubtitleShowing = true;
    mSubtitleTimer = static_cast<float>(line.mSeconds);
}

void cDialogueManager::UpdateConversation(float frameTime) {
    // With no line showing, the entry at the front is new and its first line starts without
    // consulting the clock.
    if (mLineShowing) {
        if (!RunLineClock(frameTime, 0.0f)) return;
        mGapTimer = GAP_SECONDS;
    }
    NextConversationLine();
}

bool cDialogueManager::IsTooFar(const cGameActor* speaker) const {
    if (speaker == nullptr || !IsNetworkGame()) return false;
    const cGameActor* local = LocalPlayer();
    if (local == nullptr) return false;
    const COORD3 to = speaker->GetPosition() - local->GetPosition();
    // Measured on the ground plane and squared to save a root: an offset of 3, 50, 4 gives 25,
    // whatever the height. Outside a network game nobody is too far.
    return to.x * to.x + to.z * to.z > FAR_SQUARED;
}

void cDialogueManager::NextConversationLine() {
    // A reference to the ring's front slot, not a copy: setting mLine to 0 below is what makes a
    // plain line close on the next call.
    tQueuedDialogueLine& entry = mQueue.At(0);
    mLineElapsed = 0.0f;
    PostAV(AV_LINE_OVER);
    cMissionDialogue* node = entry.mNode;
    int32_t text = 0;
    if (node != nullptr && node->mLine >= 0 && node->mLine < cMissionDialogue::NUM_LINES) {
        text = node->GetDialogue();
    } else if (node == nullptr) {
        // A plain line plays once.
        text = static_cast<int32_t>(entry.mLine);
        entry.mLine = 0;
    }
    // A node ends here too, either on a line with no text or once mLine has left 0 to NUM_LINES -
    // 1, where neither branch above sets the text.
    if (text == 0) {
        CloseEntry(entry);
        return;
    }
    // The line's own speaker when it names an active character, else the listener.
    const cGameActor* speaker = entry.mListener.Get();
    int32_t speakerId = 0;
    if (node != nullptr) {
        const uint32_t hash = node->GetSpeaker();
        cScene* scene = GetScene();
        cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
        if (hash != 0 && hash != HashName("Vardo") && actors != nullptr)
            if (const cGameActor* named = actors->FindNPCByNameHash(hash, false)) speaker = named;
        // The node's own speaker ID wins; without one, the hash of "Vardo" gives HERO_SPEAKER and
        // any other name 0. That hash is also kept out of the actor search above, so the listener
        // stays the speaking object.
        speakerId = node->GetSpeakerID() != 0 ? node->GetSpeakerID() : hash == HashName("Vardo") ? HERO_SPEAKER : 0;
        node->NextLine();
    }
    const bool tooFar = IsTooFar(speaker);
    if (!tooFar) PostSubtitle(speakerId, speaker, text, entry.mSpeaker);
    mCurrentText = text;
    // A distant conversation posts no subtitles, but its lines are still stepped through, about
    // one a frame, so that it reaches its end and its closing effects.
    mLineTime = tooFar ? 0.0f : LineSeconds(TextLength(text));
    // A line of no time still counts as shown: the next one follows on the next frame.
    mLineShowing = true;
}

void cDialogueManager::CloseEntry(const tQueuedDialogueLine& entry) {
    // The argument may be the ring slot that Dequeue gives up, so the entry is copied first and
    // only the copy is used afterwards.
    const tQueuedDialogueLine closed = entry;
    mQueue.Dequeue();
    mLineShowing = false;
    RemoveActive(closed.mSpeaker, closed.mNode);
    SendClosingEffects(closed, IsTooFar(closed.mListener.Get()));
    mLineTime = 0.0f;
    mLineElapsed = 0.0f;
    mCurrentText = 0;
    PostReset();
    PostAV(AV_CONVERSATION_ENDED);
    dbLog("[DIALOGUE] Conversation %s ended\n", NodeName(closed.mNode));
}

void cDialogueManager::SendClosingEffects(const tQueuedDialogueLine& entry, bool tooFar) {
    const cMissionDialogue* node = entry.mNode;
    cGameActor* listener = entry.mListener.Get();
    cGameActor* player = entry.mPlayer.Get() != nullptr ? entry.mPlayer.Get() : LocalPlayer();
    cScene* scene = GetScene();
    cAIManager* ai = AIOf(scene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Plain lines have no node and so no effects. A broadcast manager found here proves that ai
    // and scene are set, which is why both are used unchecked below.
    if (node == nullptr || player == nullptr || broadcasts == nullptr) return;
    const cNPCPartyManager* party = ai->GetNPCPartyManager();
    // Only a living character who neither follows this player nor is in the party may join.
    // Without a party manager the membership test is skipped.
    const auto mayJoin = [&](cGameActor* npc) {
        const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
        return status != nullptr && status->IsAlive() && !status->IsFollowerOf(player) &&
               (party == nullptr || !party->IsMember(npc));
    };
    const auto join = [&](cGameActor* npc) {
        cNPCPartyBroadcastEvent request;
        request.mAction = 1;
        request.mActors[0] = npc;
        request.mActors[1] = player;
        broadcasts->Broadcast(request, __FILE__, __LINE__);
    };
    bool joined = false;
    if (node->mJoinVardoAfter && mayJoin(listener)) {
        join(listener);
        joined = true;
    }
    cActorManager* actors = scene->GetActorManager();
    for (uint32_t hash : node->mNameHashes) {
        cGameActor* joiner = hash != 0 && actors != nullptr ? actors->FindNPCByNameHash(hash, false) : nullptr;
        if (!mayJoin(joiner)) continue;
        join(joiner);
        joined = true;
    }
    // One refresh follows all the join requests, however many were sent, and none is sent if
    // nobody joined.
    if (joined) {
        cNPCPartyBroadcastEvent refresh;
        refresh.mAction = 3;
        broadcasts->Broadcast(refresh, __FILE__, __LINE__);
    }
    // Unlike the joins, leading also depends on distance: a listener too far from the local player
    // is not attached.
    if (node->mLeadVardoAfter && listener != nullptr && !tooFar) {
        // The landed lead request: the player takes the character along.
        cAttachToNPCBroadcastEvent lead;
        lead.Set(player, listener, false, false);
        broadcasts->Broadcast(lead, __FILE__, __LINE__);
    }
}

// ---- Ambient comments ----

int32_t cDialogueManager::ChooseComment(const tCommentSource& source) {
    int32_t group = 0;
    if (source.mTakenOver) {
        if (source.mCommentMode == 0 || source.mMorale > 0.0f) return 0;
        group = 2;
    } else {
        group = source.mCommentMode == 1 ? 1 : 0;
    }
    for (int32_t tries = 0; tries < 3; ++tries) {
        const int32_t line = source.mLines[group][Random() % 4];
        if (line != 0) return line;
    }
    return source.mLines[group][0];
}

bool cDialogueManager::OfferComment(const cGameActor* actor, const tCommentSource& source) {
    if (actor == nullptr || !source.mCanComment) return false;
    cAIManager* ai = AIOf(GetScene());
    const int32_t now = ai != nullptr ? static_cast<int32_t>(ai->GetGameClockSeconds()) : 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < MAX_COMMENTERS; ++i)
        if (mCommenters[i].Get() == actor) slot = i;
    // The spacing applies to each remembered actor, in whole seconds of the game clock. A refused
    // offer leaves the stored time alone, so repeated offers do not prolong the silence.
    if (slot >= 0 && now - mCommentTimes[slot] < COMMENT_SPACING) return false;
    const int32_t line = ChooseComment(source);
    if (line == 0) return false;
    if (slot < 0) {
        // Slots are handed out in turn, so when all are taken the one claimed longest ago is
        // reused, and its actor may comment again without waiting. A slot is claimed only once a
        // line has been found.
        slot = mNextCommenter;
        mNextCommenter = (mNextCommenter + 1) % MAX_COMMENTERS;
        mCommenters[slot] = tActorHandle::Of(const_cast<cGameActor*>(actor));
    }
    mCommentTimes[slot] = now;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
        av->PostEventWithData(0, actor, line, SPEECH_KIND);
    mCurrentText = line;
    mLineTime = COMMENT_SECONDS;
    return true;
}

// ---- The conversations the mission triggers start ----

void cDialogueManager::OnMissionTriggerSet(tAIWord playerWord, tAIWord npcWord, tAIWord, tAIWord) {
    auto* player = reinterpret_cast<cGameActor*>(playerWord);
    auto* npc = reinterpret_cast<cGameActor*>(npcWord);
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    cScene* scene = GetScene();
    cAIManager* ai = AIOf(scene);
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (status == nullptr || missions == nullptr || player == nullptr) return;
    // Over the condition nodes, each played (its effects when its test holds), to the dialogue node
    // the conversation reaches.
    const int32_t bound = missions->GetMissionObjectBound();
    cMissionAction* at = status->mMissionDialogue;
    cMissionDialogue* dialogue = nullptr;
    // The limit stops condition nodes that lead back to each other from looping forever; at most
    // bound + 1 nodes are visited. Any action that is not a dialogue-type node ends the walk with
    // nothing to play.
    for (int32_t step = 0; at != nullptr && step <= bound; ++step) {
        cMissionDialogueNode* node = cMissionDialogueNode::Of(at);
        if (node == nullptr) break;
        if ((dialogue = node->AsDialogue()) != nullptr) break;
        at = node->Play(player);
    }
    if (dialogue == nullptr || dialogue->IsSpentLoopNode()) return;
    const int32_t playerIndex = player->GetPlayerIndex();
    dbLog("[DIALOGUE] Player %d talks: %s\n", playerIndex, NodeName(dialogue));
    // The node's record plays it on every machine; the character goes on from the node after it.
    dialogue->TryExecute(scene, dialogue->mOwner, playerIndex);
    // Storing the following node makes the next talk with this character resume there. Nothing is
    // queued in this handler; OnMissionTriggerCleared does that.
    status->mMissionDialogue = dialogue->Play(player);
}

void cDialogueManager::OnMissionTriggerCleared(tAIWord playerWord, tAIWord npcWord, tAIWord, tAIWord sourceWord) {
    auto* source = reinterpret_cast<cMissionAction*>(sourceWord);
    cMissionDialogueNode* node = cMissionDialogueNode::Of(source);
    cMissionDialogue* dialogue = node != nullptr ? node->AsDialogue() : nullptr;
    if (dialogue == nullptr) return;
    // The character becomes the entry's listener: the default speaker of its lines and the one who
    // may join or be led when it closes.
    QueueDialogueNode(reinterpret_cast<cGameActor*>(playerWord), dialogue, reinterpret_cast<cGameActor*>(npcWord));
}
