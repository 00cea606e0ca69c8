// The mission objects that decide by a numbered test: the condition that guards a branch of the action
// tree, and the two kinds of node of the conversation trees a spawn action gives its NPC (a dialogue
// node with up to five lines, a dialogue-condition node that picks the branch and may take money or a
// key item).
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

class cGameActor;
class cMissionManager;
class cPlayerDataTracker;

// What a numbered test reads: the scene with its managers, the player data tracker, and the player (an
// index for the action tree's conditions, the talking player's actor for the conversation's).
struct tMissionTestContext {
    cScene* mScene = nullptr;
    cPlayerDataTracker* mTracker = nullptr;
    int32_t mPlayer = 0;
    cGameActor* mActor = nullptr;
    // The scene's own, with the game's tracker.
    static tMissionTestContext Of(cScene* scene, int32_t player, cGameActor* actor);
};

// The tests of the action tree's conditions, 0 to 15; any other code is false.
bool TestMissionCondition(const tMissionTestContext& context, int32_t code, const char* parameter);
// The tests of the conversation's condition nodes, 0 to 25; any other code is false.
bool TestDialogueCondition(const tMissionTestContext& context, int32_t code, const char* first, const char* second);

// A guard of the action tree: on the host its test decides whether its record is raised at all.
class cMissionCondition : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionCondition");
    cMissionCondition() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cMissionAction::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Condition", mCondition, 0);
        // Spelled so in the data.
        v(PROPERTY_STRING, "ConditionParamater", mConditionParameter, "");
    }
    int32_t mCondition = 0;
    cStringName mConditionParameter;
};

class cMissionDialogue;
class cMissionDialogueCondition;

// The node operations both conversation node classes answer.
class cMissionDialogueNode : public cMissionAction {
public:
    virtual cMissionAction* GetNextNode(cGameActor* actor) = 0;
    virtual cMissionAction* Play(cGameActor* actor) = 0;
    virtual bool Test(cGameActor* actor) = 0;
    virtual cMissionDialogueCondition* AsCondition() { return nullptr; }
    virtual cMissionDialogue* AsDialogue() { return nullptr; }
    virtual void SetDone(bool done) { mDone = done; }
    virtual bool IsDone() const { return mDone; }
    virtual bool CanStart() = 0;
    virtual bool UsesRandomDelay() const { return false; }
    // The node classes' own answer, none for any other object.
    static cMissionDialogueNode* Of(cAssetFactoryObject* object);

    // Set once the node's children have run.
    bool mRun = false;
    // What the tests read; the load gives the scene, the tests their own tracker.
    cScene* mScene = nullptr;
    cPlayerDataTracker* mTracker = nullptr;
    tMissionTestContext ContextFor(cGameActor* actor) const;
};

// A node of up to five lines with their speakers. The four name hashes the automated player's follower
// reads are the node's joiners; its spawned NPC and owner are set as the load registers it.
class cMissionDialogue : public cMissionDialogueNode {
public:
    static constexpr uint32_t TYPE = HashName("cMissionDialogue");
    static constexpr int32_t NUM_LINES = 5;
    static constexpr int32_t NUM_NAMES = 4;
    static constexpr int32_t DELAY_BASE = 120;
    static constexpr int32_t DELAY_SPREAD = 360;
    cMissionDialogue() = default;
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    // A node that loops and leads and joins the party after it cannot be played.
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // The common done flag and children, then the line index and the done flag again.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;

    cMissionAction* GetNextNode(cGameActor* actor) override;
    cMissionAction* Play(cGameActor* actor) override;
    bool Test(cGameActor*) override { return true; }
    cMissionDialogue* AsDialogue() override { return this; }
    bool IsDone() const override { return mDone && !mLoopThisNode; }
    bool CanStart() override;
    bool UsesRandomDelay() const override { return mRandomDelay; }
    // Run, under a condition node, the last of its siblings, with no first line, and looping.
    bool IsSpentLoopNode() const;

    // The current line's.
    int32_t GetDialogue() const { return mLine >= 0 && mLine < NUM_LINES ? mDialogue[mLine] : 0; }
    uint32_t GetSpeaker() const { return mLine >= 0 && mLine < NUM_LINES ? mSpeaker[mLine] : 0; }
    int32_t GetSpeakerID() const { return mLine >= 0 && mLine < NUM_LINES ? mSpeakerID[mLine] : mSpeakerID[0]; }
    int32_t GetReactionAnim() const { return mLine >= 0 && mLine < NUM_LINES ? mReactionAnim[mLine] : -1; }
    void NextLine() { ++mLine; }

    bool Names(uint32_t nameHash) const {
        for (uint32_t hash : mNameHashes)
            if (hash != 0 && hash == nameHash) return true;
        return mSpawnedNPC.GetLength() > 0 && HashName(mSpawnedNPC.GetText()) == nameHash;
    }

    bool mAutoStart = false;
    bool mRandomDelay = false;
    bool mLoopThisNode = false;
    uint32_t mSpeaker[NUM_LINES] = {};
    int32_t mSpeakerID[NUM_LINES] = {};
    int32_t mDialogue[NUM_LINES] = {};
    int32_t mReactionAnim[NUM_LINES] = {-1, -1, -1, -1, -1};
    bool mClearPreJoinAfterReaction[NUM_LINES] = {};
    bool mJoinVardoAfter = false;
    bool mLeadVardoAfter = false;
    uint32_t mNameHashes[NUM_NAMES] = {};
    int32_t mLine = 0;
    // Whole game seconds before which a random-delay node does not start again.
    int32_t mNextAllowedStart = 0;
    cStringName mSpawnedNPC;
    cMission* mOwner = nullptr;

private:
    void StartDelay();
};

// A node that tests and may take money or a key item; code 0 is passed from the start.
class cMissionDialogueCondition : public cMissionDialogueNode {
public:
    static constexpr uint32_t TYPE = HashName("cMissionDialogueCondition");
    static constexpr int32_t KEY_ITEM = 85001;
    static constexpr int32_t HAND_OVER_AWARD = 2000;
    cMissionDialogueCondition() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cMissionAction::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    bool ParseSpecialProperty() override {
        if (mDialogueCondition == 0) mDone = true;
        return true;
    }
    // Only re-arms the test: nothing is raised.
    void SendExecute(cScene*, cMission*, int32_t) override { mDone = mDialogueCondition == 0; }
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    cMissionAction* GetNextNode(cGameActor* actor) override;
    cMissionAction* Play(cGameActor* actor) override;
    bool Test(cGameActor* actor) override;
    cMissionDialogueCondition* AsCondition() override { return this; }
    bool CanStart() override { return mAutoStart; }
    // The effects of a test that held: nothing once done.
    void ApplyEffects(cGameActor* actor);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "DialogueCondition", mDialogueCondition, 0);
        v(PROPERTY_STRING, "ConditionParameter1", mConditionParameter1, "");
        v(PROPERTY_STRING, "ConditionParameter2", mConditionParameter2, "");
        v(PROPERTY_BOOL, "AutoStart", mAutoStart, false);
        v(PROPERTY_BOOL, "mLooping", mLooping, false);
    }
    int32_t mDialogueCondition = 0;
    cStringName mConditionParameter1;
    cStringName mConditionParameter2;
    bool mAutoStart = false;
    bool mLooping = false;
};

// Steps over condition nodes that have passed, to the node a conversation starts at; none for none.
cMissionAction* StepOverPassedNodes(cMissionAction* node, int32_t bound);
// The objects of the tree below (and with) the root, counted without recursion.
int32_t CountTreeObjects(const cAssetFactoryObject* root);
// The next object after this one in a depth-first walk of the root's tree; none at its end.
cAssetFactoryObject* NextInTree(const cAssetFactoryObject* at, const cAssetFactoryObject* root);

// Whether the conversation from this node leads (over passed condition nodes) to a loop node that has
// nothing left to say.
bool LeadsToSpentLoopNode(cMissionAction* node, int32_t bound);
// A player starts talking to an NPC: the host hears of it (a MissionTrigger of kind 1) unless the
// NPC's conversation leads to a spent loop node or it has none; false when nothing was sent.
bool SendStartTalking(cScene* scene, cGameActor* player, cGameActor* npc);
