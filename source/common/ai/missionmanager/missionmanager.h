// The mission manager: the missions, their triggers and the finished levels. Until missions run, it
// keeps the definitions the mission file hands it for the current module and the steps that follow.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/placeholdermanager.h"

class cAssetFactoryObject;
class cDynamicProp;
class cScene;

class cMissionManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_MISSIONS = 345;  // one slot stays free: 344 missions at most

    using cPlaceholderManager::cPlaceholderManager;

    // Set once the mission side has dealt with the player going down.
    bool mPlayerDownHandled = false;

    // Where zombies without a free spawn position are put; each use moves it on.
    COORD3& GetZombieHoldingPosition() { return mZombieHoldingPosition; }

    // The preparation before a mission file is handed over: no missions.
    void Reset() {
        for (const cAssetFactoryObject*& definition : mDefinitions) definition = nullptr;
        mNumberOfMissions = 0;
        ClearMissions();
    }
    void Init() override { ++mInitCount; }
    // Keeps the definition as the next mission; asserts and ignores it when 344 are kept.
    void AddMission(const cAssetFactoryObject* definition) {
        if (definition == nullptr) return;
        if (!(mNumberOfMissions < (MAX_MISSIONS - 1))) {
            dbAssertFailed("mNumberOfMissions < (MAX_MISSIONS-1)", __FILE__, __LINE__);
            return;
        }
        mDefinitions[mNumberOfMissions++] = definition;
    }
    // A mission event raised by name, for the triggers that wait on it.
    void RaiseMissionEvent(const char* name) {
        mLastEventHash = HashName(name);
        ++mEventCount;
    }
    uint32_t GetLastMissionEventHash() const { return mLastEventHash; }
    int32_t GetMissionEventCount() const { return mEventCount; }
    // The two completion steps once every mission of the file is added.
    void ResolveLinks() { ++mResolveCount; }
    void BuildCaseTable() { ++mCaseTableCount; }

    // Only the definitions of the current module become missions.
    int32_t GetCurrentModule() const { return mCurrentModule; }
    void SetCurrentModule(int32_t module) { mCurrentModule = module; }
    int32_t GetMissionCount() const { return mNumberOfMissions; }
    const cAssetFactoryObject* GetMissionDefinition(int32_t index) const {
        return index >= 0 && index < mNumberOfMissions ? mDefinitions[index] : nullptr;
    }
    // The props the missions watch: a new one takes the first empty slot; none when all are taken.
    static constexpr int32_t NUM_WATCHED_PROPS = 5;
    bool WatchProp(cDynamicProp* prop) {
        for (cDynamicProp*& slot : mWatchedProps) {
            if (slot != nullptr) continue;
            slot = prop;
            return true;
        }
        return false;
    }
    cDynamicProp* GetWatchedProp(int32_t slot) const {
        return slot >= 0 && slot < NUM_WATCHED_PROPS ? mWatchedProps[slot] : nullptr;
    }
    // The prop each player holds for a mission (none when it holds none).
    static constexpr int32_t NUM_PLAYER_PROPS = 4;
    cDynamicProp* GetPlayerProp(int32_t player) const {
        return player >= 0 && player < NUM_PLAYER_PROPS ? mPlayerProps[player] : nullptr;
    }
    void SetPlayerProp(int32_t player, cDynamicProp* prop) {
        if (player >= 0 && player < NUM_PLAYER_PROPS) mPlayerProps[player] = prop;
    }
    // The running missions of type 5, which the mission code counts: while one runs, survivors take
    // no gifts.
    int32_t mType5Missions = 0;
    bool HasNoType5Mission() const { return mType5Missions <= 0; }
    bool FindMissionOfType5() const { return mType5Missions > 0; }
    // The level a transition goes to, by name and id.
    static constexpr int32_t LEVEL_NAME_LENGTH = 64;
    void SetLevel(const char* name, int32_t level) {
        SafeStrCopy(mLevelName, name ? name : "", LEVEL_NAME_LENGTH);
        mCurrentLevel = level;
    }
    const char* GetLevelName() const { return mLevelName; }
    int32_t GetCurrentLevel() const { return mCurrentLevel; }
    // An NPC's interaction id given back: the missions that hand them out take it again once they run.
    void ReleaseInteractionId(int32_t id) {
        mLastReleasedInteractionId = id;
        ++mReleasedInteractionIds;
    }
    int32_t GetLastReleasedInteractionId() const { return mLastReleasedInteractionId; }
    int32_t GetReleasedInteractionIdCount() const { return mReleasedInteractionIds; }
    // Whether a mission holds the NPC back; set by the mission code.
    bool IsBlocking(const void* npc) const { return npc != nullptr && npc == mBlockedNPC; }
    const void* mBlockedNPC = nullptr;
    // ---- The calls the phone answers ----
    // The mission system's priority queues keep these; until they run, the call state stays as set:
    // the scene time of the last mission change, the highest queue level (3 to 1) whose front entry
    // is in call state 3 (0 for none), whether the top queue holds an entry, and the entries queued.
    float mLastChangeTime = 0.0f;
    int32_t mActiveQueueLevel = 0;
    bool mTopQueueHasEntry = false;
    int32_t mQueuedEntries = 0;
    float GetLastChangeTime() const { return mLastChangeTime; }
    int32_t GetActiveQueueLevel() const { return mActiveQueueLevel; }
    bool IsTopQueueNonEmpty() const { return mTopQueueHasEntry; }
    bool HasQueuedEntries() const { return mQueuedEntries > 0; }
    // ---- The clothing collection tracker ----
    // Told the name of each collectable clothing dispenser a player puts on; until the story's awards
    // count them, it keeps the last name and how many were told.
    void ReportClothingCollected(const char* dispenserName) {
        SafeStrCopy(mLastCollectedClothing, dispenserName ? dispenserName : "", LEVEL_NAME_LENGTH);
        ++mCollectedClothingReports;
    }
    const char* GetLastCollectedClothing() const { return mLastCollectedClothing; }
    int32_t GetCollectedClothingReports() const { return mCollectedClothingReports; }
    int32_t GetInitCount() const { return mInitCount; }

    // ---- The run-time missions, as the automated mission follower reads them ----
    // The mission code keeps its records here (tests keep mission doubles); the manager owns none.
    static constexpr int32_t MAX_MISSION_RECORDS = MAX_MISSIONS;
    static constexpr int32_t MAX_DIALOGUES = 64;
    // False when the list is full or the mission is kept already.
    bool RegisterMission(cMission* mission) {
        if (mission == nullptr || IsKnownMission(mission) || mMissionCount >= MAX_MISSION_RECORDS) return false;
        mMissions[mMissionCount++] = mission;
        return true;
    }
    bool IsKnownMission(const cMission* mission) const {
        if (mission == nullptr) return false;
        for (int32_t i = 0; i < mMissionCount; ++i)
            if (mMissions[i] == mission) return true;
        return false;
    }
    int32_t GetMissionRecordCount() const { return mMissionCount; }
    cMission* GetMissionRecord(int32_t index) const {
        return index >= 0 && index < mMissionCount ? mMissions[index] : nullptr;
    }
    // The kept mission of that name, or none; the last hit is remembered.
    cMission* FindMission(const char* name) { return name != nullptr ? FindMissionByHash(HashName(name)) : nullptr; }
    cMission* FindMissionByHash(uint32_t nameHash) {
        if (mLastFound != nullptr && IsKnownMission(mLastFound) && HashName(mLastFound->mName.GetText()) == nameHash)
            return mLastFound;
        for (int32_t i = 0; i < mMissionCount; ++i) {
            if (HashName(mMissions[i]->mName.GetText()) != nameHash) continue;
            mLastFound = mMissions[i];
            return mLastFound;
        }
        return nullptr;
    }
    cMission* GetMainMission() const { return IsKnownMission(mMainMission) ? mMainMission : nullptr; }
    void SetMainMission(cMission* mission) { mMainMission = mission; }
    // Without a main mission: the first active mission of a story kind (1, 2, 5 or 14) or flagged as
    // a main mission becomes it.
    void PickMainMission() {
        if (GetMainMission() != nullptr) return;
        for (int32_t i = 0; i < mMissionCount; ++i) {
            cMission* mission = mMissions[i];
            if (!mission->mActive) continue;
            const int32_t kind = mission->mKind;
            if (kind == 1 || kind == 2 || kind == 5 || kind == 14 || mission->mMainMissionFlag) {
                mMainMission = mission;
                return;
            }
        }
    }
    // The dialogues of the kept missions, in the order the mission code hands them over.
    bool RegisterDialogue(cMissionDialogue* dialogue) {
        if (dialogue == nullptr || mDialogueCount >= MAX_DIALOGUES) return false;
        mDialogues[mDialogueCount++] = dialogue;
        return true;
    }
    int32_t GetDialogueCount() const { return mDialogueCount; }
    cMissionDialogue* GetDialogue(int32_t index) const {
        return index >= 0 && index < mDialogueCount ? mDialogues[index] : nullptr;
    }
    cGuideRoute& GetGuideRoute() { return mGuideRoute; }
    const cGuideRoute& GetGuideRoute() const { return mGuideRoute; }
    // Forgets every mission record and dialogue (the mission file is handed over again).
    void ClearMissions() {
        mMissionCount = 0;
        mDialogueCount = 0;
        mMainMission = mLastFound = nullptr;
    }
    // Until missions start and run their triggers, the level start performs the zombie spawns of the
    // kept missions' start triggers, once; returns the creations sent.
    int32_t RunStartZombieSpawns(cScene* scene) const;
    int32_t GetResolveCount() const { return mResolveCount; }
    int32_t GetCaseTableCount() const { return mCaseTableCount; }

private:
    COORD3 mZombieHoldingPosition;
    const cAssetFactoryObject* mDefinitions[MAX_MISSIONS] = {};
    int32_t mNumberOfMissions = 0;
    cDynamicProp* mWatchedProps[NUM_WATCHED_PROPS] = {};
    cDynamicProp* mPlayerProps[NUM_PLAYER_PROPS] = {};
    int32_t mCurrentModule = 0;
    int32_t mInitCount = 0;
    int32_t mResolveCount = 0;
    int32_t mCaseTableCount = 0;
    uint32_t mLastEventHash = 0;
    int32_t mEventCount = 0;
    int32_t mLastReleasedInteractionId = -1;
    int32_t mReleasedInteractionIds = 0;
    char mLevelName[LEVEL_NAME_LENGTH] = {};
    int32_t mCurrentLevel = -1;
    char mLastCollectedClothing[LEVEL_NAME_LENGTH] = {};
    int32_t mCollectedClothingReports = 0;
    cMission* mMissions[MAX_MISSION_RECORDS] = {};
    int32_t mMissionCount = 0;
    cMission* mMainMission = nullptr;
    cMission* mLastFound = nullptr;
    cMissionDialogue* mDialogues[MAX_DIALOGUES] = {};
    int32_t mDialogueCount = 0;
    cGuideRoute mGuideRoute;
};
