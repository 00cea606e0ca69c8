// The dialogue manager: the spoken lines of the missions.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cGameActor;
class cMissionDialogue;

// A line waiting to be spoken: who speaks it (user players 0 to 3, or another speaker) and the line.
struct tQueuedDialogueLine {
    int32_t mSpeaker = -1;
    uint32_t mLine = 0;
};

class cDialogueManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_QUEUED_LINES = 16;

    using cPlaceholderManager::cPlaceholderManager;
    // Whether a line waits to be spoken.
    bool IsLineQueued() const { return mLineQueued || mNumQueuedLines > 0; }
    bool mLineQueued = false;

    // False (nothing queued) when the queue is full.
    bool QueueLine(int32_t speaker, uint32_t line) {
        if (mNumQueuedLines >= MAX_QUEUED_LINES) return false;
        mQueuedLines[mNumQueuedLines++] = {speaker, line};
        return true;
    }
    int32_t GetNumQueuedLines() const { return mNumQueuedLines; }
    const tQueuedDialogueLine& GetQueuedLine(int32_t n) const { return mQueuedLines[n]; }
    void ClearQueue() { mNumQueuedLines = 0; }

    // A conversation node to play for the player with its speaker (none: the line has no speaker
    // actor). The manager keeps the latest; how it plays the lines comes with it.
    void QueueDialogueNode(cGameActor* player, cMissionDialogue* node, cGameActor* speaker) {
        mQueuedPlayer = player;
        mQueuedNode = node;
        mQueuedSpeaker = speaker;
        ++mQueuedNodeCount;
    }
    cMissionDialogue* GetQueuedNode() const { return mQueuedNode; }
    cGameActor* GetQueuedSpeaker() const { return mQueuedSpeaker; }
    cGameActor* GetQueuedPlayer() const { return mQueuedPlayer; }
    int32_t GetQueuedNodeCount() const { return mQueuedNodeCount; }

private:
    tQueuedDialogueLine mQueuedLines[MAX_QUEUED_LINES];
    int32_t mNumQueuedLines = 0;
    cGameActor* mQueuedPlayer = nullptr;
    cMissionDialogue* mQueuedNode = nullptr;
    cGameActor* mQueuedSpeaker = nullptr;
    int32_t mQueuedNodeCount = 0;
};
