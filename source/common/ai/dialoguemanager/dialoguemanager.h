// The dialogue manager: the spoken lines of the missions and the survivors. Conversations (a mission
// dialogue node played line by line between a player and a character) wait in one ring; short
// subtitle lines and ambient comments play between them. One line shows at a time, for a time that
// follows its text's length; the player may skip it after its first second. Subtitles and speech go
// out as audio-visual events.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/queue.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cGameActor;
class cMissionDialogue;

// A conversation waiting or playing: the player it is queued for (user players 0 to 3, else -1) with
// its actor, the node and the character that listens (the node's speaker when it has one). A plain
// line (QueueLine) carries only the player index and a line. The actors are held as handles: one
// removed while its conversation waits reads as none.
struct tQueuedDialogueLine {
    int32_t mSpeaker = -1;
    uint32_t mLine = 0;
    tActorHandle mPlayer;
    cMissionDialogue* mNode = nullptr;
    tActorHandle mListener;
};

// A short subtitle line: who says it (an actor or a mission object), its text and its whole seconds.
struct tSubtitleLine {
    const void* mObject = nullptr;
    int32_t mText = 0;
    int32_t mSeconds = 0;
};

// What the ambient comment reads of a character: whether it may comment at all, its taken-over flag,
// its definition's comment mode, the first value of its morale record and its three groups of four
// lines (0: none).
struct tCommentSource {
    bool mCanComment = false;
    bool mTakenOver = false;
    int32_t mCommentMode = 0;
    float mMorale = 0.0f;
    int32_t mLines[3][4] = {};
};

class cDialogueManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_QUEUED_LINES = 16;
    static constexpr int32_t MAX_SUBTITLE_LINES = 8;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t MAX_ACTIVE_DIALOGUES = 8;
    static constexpr uint32_t FLAG_WAITING = 1;
    static constexpr uint32_t FLAG_SKIP_PROMPT = 2;
    static constexpr uint32_t FLAG_CALL_ENDED = 4;
    static constexpr int32_t WAIT_FRAMES = 60;
    static constexpr int32_t SKIP_ACTION = 215;
    static constexpr float CHARACTERS_PER_SECOND = 13.5f;
    static constexpr float MIN_LINE_SECONDS = 1.65f;
    static constexpr float MAX_LINE_SECONDS = 5.5f;
    static constexpr float SKIP_AFTER = 1.0f;
    static constexpr float GAP_SECONDS = 0.5f;
    static constexpr float FAR_SQUARED = 900.0f;
    static constexpr int32_t HERO_SPEAKER = 65167;
    static constexpr int32_t CALL_ENDED_TEXT = 12005;
    static constexpr float CALL_ENDED_SECONDS = 1.5f;
    static constexpr float COMMENT_SECONDS = 1.5f;
    static constexpr int32_t COMMENT_SPACING = 75;
    static constexpr int32_t SPEECH_KIND = 4;
    static constexpr int32_t MAX_COMMENTERS = 16;
    // Audio-visual events: the skip prompt, a line over, a conversation begun and ended.
    static constexpr int32_t AV_SKIP_PROMPT = 94;
    static constexpr int32_t AV_LINE_OVER = 142;
    static constexpr int32_t AV_CONVERSATION_BEGUN = 156;
    static constexpr int32_t AV_CONVERSATION_ENDED = 157;

    explicit cDialogueManager(cScene* scene);
    cDialogueManager(const cDialogueManager&) = delete;
    cDialogueManager& operator=(const cDialogueManager&) = delete;

    void Init() override;
    void Update(float frameTime) override;
    // A player starts talking to a character (on the host): the character's conversation runs from
    // the node it has reached.
    void OnMissionTriggerSet(tAIWord player, tAIWord npc, tAIWord requester, tAIWord source) override;
    // A dialogue request reaches every machine: the source node is queued for the player.
    void OnMissionTriggerCleared(tAIWord player, tAIWord npc, tAIWord requester, tAIWord source) override;

    // ---- The conversation ring ----
    // Whether a line waits to be spoken or a conversation is in progress.
    bool IsLineQueued() const { return mLineQueued || !mQueue.Empty(); }
    bool IsDialoguePending() const { return !mQueue.Empty(); }
    bool mLineQueued = false;
    // False (nothing queued, logged) when the ring is full.
    bool QueueLine(int32_t speaker, uint32_t line);
    int32_t GetNumQueuedLines() const { return mQueue.Used(); }
    const tQueuedDialogueLine& GetQueuedLine(int32_t n) const { return mQueue.At(n); }
    // The node for the player, the character listening (none: the line has no speaker actor). An
    // equal entry queued already, or a full ring, is refused.
    bool QueueDialogueNode(cGameActor* player, cMissionDialogue* node, cGameActor* listener);
    // The front conversation's node, listener and player (none while none is queued).
    cMissionDialogue* GetQueuedNode() const { return mQueue.Empty() ? nullptr : mQueue.At(0).mNode; }
    cGameActor* GetQueuedSpeaker() const { return mQueue.Empty() ? nullptr : mQueue.At(0).mListener.Get(); }
    // Every conversation taken off without audio-visual events, each leaving its player's list.
    void DropQueuedConversations();
    // A walkie-talkie call starts: its first line shows at once with the hero's speaker id.
    void StartCall(cGameActor* speaker, cMissionDialogue* call, int32_t firstLine);
    // The player's call ends (on another player's machine, the call-ended text shows here).
    void EndConversation(int32_t player);
    // The front conversation is taken off and closed.
    void AdvanceConversation(int32_t player);
    // The front conversation's node leaves its player's list.
    void RemoveActiveDialogue();

    // ---- Subtitle lines and ambient comments ----
    // False (nothing queued, logged) when the subtitle ring is full.
    bool QueueSubtitleLine(const void* object, int32_t text);
    int32_t GetNumSubtitleLines() const { return mSubtitles.Used(); }
    // A character's comment opportunity: at most one each 75 story seconds per character. True when
    // a line was spoken.
    bool OfferComment(const cGameActor* actor, const tCommentSource& source);
    // The comment a source would speak (0: none); the draw is the manager's random generator.
    int32_t ChooseComment(const tCommentSource& source);

    // ---- Per-player active dialogues ----
    bool IsInActiveList(const cMissionDialogue* node) const;
    int32_t GetActiveCount(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? mActiveCounts[player] : 0;
    }

    // ---- Line timing ----
    // A conversation line's seconds: length / 13.5 (1 below 1), within 1.65 to 5.5.
    static float LineSeconds(int32_t length);
    // A subtitle line's whole seconds: int((length / 6) x 0.45 + 1).
    static int32_t SubtitleSeconds(int32_t length);

    // ---- State the radio and tests read ----
    uint32_t GetFlags() const { return mFlags; }
    float GetLineTime() const { return mLineTime; }
    // The last radio line drawn; the radio's draw avoids it.
    int32_t mLastRadioLine = 0;
    // The one random generator of the radio line draw and the ambient comment choice.
    int32_t Random();
    // What the update reads of the world; tests replace them.
    bool mForceNetworkGame = false;
    bool mSkipPressed = false;

private:
    // The text of a string id and its length.
    static int32_t TextLength(int32_t text);
    bool IsSkipPressed() const;
    bool IsNetworkGame() const;
    cGameActor* LocalPlayer() const;
    void PostAV(int32_t id) const;
    void PostReset() const;
    void PostSubtitle(int32_t speaker, const void* object, int32_t text, int32_t player) const;
    // Runs the shown line's clock; true once it ends this frame.
    bool RunLineClock(float frameTime, float extra);
    void UpdateConversation(float frameTime);
    void UpdateSubtitleLine(float frameTime);
    // The next line of the front conversation, or its close.
    void NextConversationLine();
    void CloseEntry(const tQueuedDialogueLine& entry);
    void SendClosingEffects(const tQueuedDialogueLine& entry, bool tooFar);
    bool IsTooFar(const cGameActor* speaker) const;
    void AddActive(int32_t player, cMissionDialogue* node);
    void RemoveActive(int32_t player, const cMissionDialogue* node);
    static int32_t PlayerIndexOf(const cGameActor* actor);

    cQueue<tQueuedDialogueLine> mQueue;
    cQueue<tSubtitleLine> mSubtitles;
    uint32_t mFlags = 0;
    int32_t mWaitCounter = 0;
    float mLineTime = 0.0f;
    float mLineElapsed = 0.0f;
    int32_t mCurrentText = 0;
    float mGapTimer = 0.0f;
    float mSubtitleTimer = 0.0f;
    bool mSubtitleShowing = false;
    // A conversation line is up (its clock runs) rather than the next one due.
    bool mLineShowing = false;
    int32_t mQueuedNodeCount = 0;
    cMissionDialogue* mActive[NUM_PLAYERS][MAX_ACTIVE_DIALOGUES] = {};
    int32_t mActiveCounts[NUM_PLAYERS] = {};
    // The characters that commented and the story second they did.
    tActorHandle mCommenters[MAX_COMMENTERS] = {};
    int32_t mCommentTimes[MAX_COMMENTERS] = {};
    int32_t mNextCommenter = 0;
    uint32_t mRandom = 0x2545F491u;
};
