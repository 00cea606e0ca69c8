// The process-wide record of what the player keeps between sessions and levels: the progress record,
// one record per game mode, and the icon texture sets of downloaded content; with the save sections
// (unlocks, statistics, and per slot the character and the world) that the front end puts in the
// save payload. Section readers check what they read and apply nothing from a damaged section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

class cGameMode {
public:
    static constexpr int32_t NUM_POSITIONS = 4;
    struct tPosition {
        COORD3 mPosition;
        int32_t mValues[2];
    };
    // The audio-visual reaction event the mode keeps.
    struct tStoredEvent {
        int32_t mKind = 110;
        int32_t mValues[4] = {0, -1, -1, 0};
        uint8_t mByte = 0;
    };

    explicit cGameMode(const char* name);
    virtual ~cGameMode() = default;

    // A mode record carries the whole AI state, through the AI manager's stream.
    int32_t GetSaveSize(uint32_t mode);
    bool Save(uint8_t* area, size_t size, uint32_t mode);
    bool Load(const uint8_t* area, size_t size, uint32_t mode);
    void ResetPositions();
    // The record starts over as it is made current: its positions, the synchroniser's flag and the
    // loaded-from-save mark.
    virtual void Reset(int32_t value);
    const cStringName& GetName() const { return mName; }

    // Whether the HUD is shown: the in-game overlay keeps it here, so it outlives the overlay.
    bool IsHudShown() const { return mHudShown; }
    void SetHudShown(bool shown) { mHudShown = shown; }

    uint32_t mFlag = 0;  // used as a byte: set by the front-end synchroniser, cleared at level starts
    // Set when a slot is loaded from the save, cleared once the loaded game runs.
    uint8_t mLoadedFromSave = 0;
    tPosition mPositions[NUM_POSITIONS];

private:
    cStringName mName;
    uint8_t mByte = 0;
    tStoredEvent mStoredEvent;
    bool mHudShown = true;
};

class cGameModeGameShow : public cGameMode {
public:
    static constexpr int32_t MAX_EVENTS = 4;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t EVENT_NONE = 11;
    static constexpr int32_t MAX_BONUS = 15;
    struct tEvent {
        int32_t mType;
        int32_t mValue;
        int32_t mFirstValues[NUM_PLAYERS];
        int32_t mSecondValues[NUM_PLAYERS];
        int32_t mFourthValues[NUM_PLAYERS];
    };
    // The first value of a player's attribute record, which breaks ties in the ranking.
    using tAttributeValue = int32_t (*)(int32_t player);

    cGameModeGameShow();

    void ClearEvents();
    int32_t AddEvent(int32_t type);
    int32_t GetCurrentEventType() const;
    int32_t GetPlayerRank(int32_t player) const;
    void SetPlayerBonus(int32_t player, int32_t a, int32_t b, int32_t c);
    int32_t GetPlayerBonus(int32_t player) const { return (player >= 0 && player < NUM_PLAYERS) ? mBonus[player] : 0; }
    static void SetAttributeSource(tAttributeValue source) { mAttributeValue = source; }
    // The start-up settings that replace a game show's drawn events and put it into a later round
    // with the players' scores so far. They come from a settings file the player can edit: an event
    // type outside the minigames becomes no event and the round is held to 0..4.
    static constexpr int32_t EVENT_PLAYED = 2;
    struct tOverrides {
        bool mEvents = false;
        int32_t mEventTypes[MAX_EVENTS] = {};
        bool mRound = false;
        int32_t mRoundCount = 0;
        int32_t mScores[NUM_PLAYERS] = {};
    };
    // Only the game modes 1 and 2 take them.
    void ApplyGameShowOverrides(int32_t gameMode, const tOverrides& overrides);

    tEvent mEvents[MAX_EVENTS];
    int32_t mCurrentEvent = 0;
    int32_t mEventCount = 0;
    int32_t mEventTypes[MAX_EVENTS];
    int32_t mBonus[NUM_PLAYERS];

private:
    static tAttributeValue mAttributeValue;
};

class cGameModeManager {
public:
    static constexpr int32_t NUM_GAME_MODES = 4;
    cGameModeManager();
    ~cGameModeManager();
    cGameMode* GetCurrentGameMode() const { return mModes[mCurrentMode]; }
    cGameModeGameShow* GetGameModeGameShow() const { return static_cast<cGameModeGameShow*>(mModes[3]); }
    int32_t GetCurrentModeIndex() const { return mCurrentMode; }
    // Record n (0..3) becomes current and is reset: 0 the story mode, 3 the game show.
    void SetCurrentMode(int32_t index);

private:
    cGameMode* mModes[NUM_GAME_MODES] = {};
    int32_t mCurrentMode = 0;
};

class cGameData {
public:
    static constexpr int32_t MAX_ICONS = 16;
    static constexpr int32_t ICON_PATH_LENGTH = 260;
    static constexpr int32_t ICON_ENTRY_LENGTH = 255;
    static constexpr const char* ICON_METADATA_FILE = "icon-metadata.txt";
    // The payload the front end composes: its own area ends before 3000; slot s starts at
    // 3000 + 100000 x s.
    static constexpr int32_t FRONT_AREA_SIZE = 3000;
    static constexpr int32_t SLOT_SIZE = 100000;
    static constexpr int32_t NUM_SLOTS = 3;
    static constexpr int32_t SlotOffset(int32_t slot) { return FRONT_AREA_SIZE + SLOT_SIZE * slot; }
    static constexpr uint32_t MODE_WRITE = 0x10000;
    static constexpr uint32_t MODE_READ = 0x40000;

    // The streams of other subsystems inside these sections; a subsystem not built yet carries nothing.
    enum class eSubStream { MINIGAMES, CLOTHING, SAFE_HOUSE, OBJECT_STORE, AI_MANAGER, ECONOMY, COUNT };
    using tSubStream = bool (*)(cGuardedStream& stream, uint32_t mode);
    static void SetSubStream(eSubStream which, tSubStream stream);
    // A sub-stream with a commit holds what it reads until its section has been read whole and checked:
    // then the commit applies it (true) or drops it (false). One without applies as it reads.
    using tSubStreamCommit = void (*)(bool apply);
    static void SetSubStreamCommit(eSubStream which, tSubStreamCommit commit);
    // Every committing sub-stream applies (true) or drops (false) what it holds.
    static void CommitSubStreams(bool apply);
    // Whether this machine is the host of a network game or plays offline; offline until set.
    static void SetHostOrOfflineQuery(bool (*query)());
    static bool IsHostOrOffline();

    static void Create();
    static void Destroy();  // tests only: the record otherwise lives until the process ends
    static cGameData* Instance() { return mInstance; }

    void Init();
    cGameModeManager* GetGameModeManager() const { return mGameModeManager; }
    cPlayerDataTracker* GetTracker() const { return mTracker; }
    void ClearFirstPlayFlag() { mFirstPlayFlag = 0; }
    const int32_t* GetTwoWordRecord() const { return mTwoWordRecord; }
    // The controller the local player plays with: the second word of the two-word record, 16 for none.
    int32_t GetControllerIndex() const { return mTwoWordRecord[1]; }
    void SetControllerIndex(int32_t controller) { mTwoWordRecord[1] = controller; }
    // Set when the profile changed under the front end; the press-start and title screens take it.
    bool GetProfileEventFlag() const { return mProfileEventFlag; }
    void SetProfileEventFlag(bool on) { mProfileEventFlag = on; }
    // Set when a demo game ends: the next press-start visit forgets the demo's slot summaries.
    bool GetDemoRestartFlag() const { return mDemoRestartFlag; }
    void SetDemoRestartFlag(bool on) { mDemoRestartFlag = on; }

    // Section entry points over a payload address and the room left in its area. Sizes are counted
    // with the same routines that write; a write or read is true when every item was carried, and a
    // read applies nothing to the tracker unless the section was whole and its values in range.
    int32_t GetUnlocksSize(uint32_t mode);
    bool WriteUnlocks(uint8_t* address, size_t room, uint32_t mode);
    bool ReadUnlocks(const uint8_t* address, size_t room, uint32_t mode);
    int32_t GetStatisticsSize(uint32_t mode);
    bool WriteStatistics(uint8_t* address, size_t room, uint32_t mode);
    bool ReadStatistics(const uint8_t* address, size_t room, uint32_t mode);
    int32_t GetSlotCharacterSize(uint32_t mode);
    bool WriteSlotCharacter(uint8_t* address, size_t room, uint32_t mode);
    bool ReadSlotCharacter(const uint8_t* address, size_t room, uint32_t mode);
    int32_t GetSlotWorldSize(uint32_t mode);
    bool WriteSlotWorld(uint8_t* address, size_t room, uint32_t mode);
    bool ReadSlotWorld(const uint8_t* address, size_t room, uint32_t mode);

    // A whole slot (character, then world at the character's counted size) in a payload of the
    // front end's layout; false when the slot number or the payload's size is wrong or a section fails.
    bool WriteSlot(uint8_t* payload, size_t payloadSize, int32_t slot);
    bool ReadSlot(const uint8_t* payload, size_t payloadSize, int32_t slot);
    // One slot's sections at an address with the room after it (a co-op partner's game data): nothing
    // is applied unless both read whole.
    bool ReadSlotAt(const uint8_t* start, size_t room);

    // The stream routines themselves.
    bool SerializeUnlocks(cGuardedStream& stream, uint32_t mode);
    bool SerializeStatisticsSection(cGuardedStream& stream, uint32_t mode);
    bool SerializeSlotCharacter(cGuardedStream& stream, uint32_t mode);
    bool SerializeSlotWorld(cGuardedStream& stream, uint32_t mode);

    // Downloaded icon sets: run by the content manager whenever its packages change.
    static void LoadIconMetadata();
    static void ClearIcons();
    // One package's entry from its root and the text of its "icon-metadata.txt": the text up to its
    // line end, which must be a relative name with no ".." part; false when it is not.
    bool AddIconEntry(const char* packageRoot, const char* text);
    int32_t GetIconCount() const { return mIconCount; }
    const char* GetIcon(int32_t index) const { return (index >= 0 && index < mIconCount) ? mIcons[index] : nullptr; }

private:
    cGameData();
    ~cGameData();
    bool RunSection(bool (cGameData::*section)(cGuardedStream&, uint32_t), cGuardedStream& stream, uint32_t mode);
    int32_t CountSection(bool (cGameData::*section)(cGuardedStream&, uint32_t), uint32_t mode);
    // With commit false the committing sub-streams keep what they read for the caller's CommitSubStreams.
    bool ReadTrackerSection(bool (cGameData::*section)(cGuardedStream&, uint32_t), const uint8_t* address, size_t room,
                            uint32_t mode, bool commit = true);

    static cGameData* mInstance;
    cGameModeManager* mGameModeManager = nullptr;
    int32_t mTwoWordRecord[2] = {0, 16};
    bool mProfileEventFlag = false;
    bool mDemoRestartFlag = false;
    cPlayerDataTracker* mTracker = nullptr;
    // Play values owned by the game-play subsystems that give them their meaning.
    int32_t mPlayValue = 2;
    uint8_t mFirstPlayFlag = 0;
    uint8_t mSecondPlayFlag = 0;
    int32_t mPlayPair[2] = {0, 0};
    int32_t mPlayIds[4] = {-1, -1, -1, -1};
    int32_t mPlayCount = 0;
    void* mPlayPointer = nullptr;
    float mPlayScale = 1.2f;
    char mIcons[MAX_ICONS][ICON_PATH_LENGTH] = {};
    int32_t mIconCount = 0;
    uint8_t mCreatedFlag = 1;
    // The tracker a read goes into before it is checked.
    cPlayerDataTracker* mTarget = nullptr;
};
