// The persistent game data and its save sections.
#include "source/common/storage/gamedata.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/memory.h"
#include "platform/files/files.h"

namespace {

// Hooks that other systems register, indexed by eSubStream: the first table streams a system's
// part of a section, the second applies or drops what was read. Null entries are legal in both.
cGameData::tSubStream gSubStreams[int32_t(cGameData::eSubStream::COUNT)] = {};
cGameData::tSubStreamCommit gSubStreamCommits[int32_t(cGameData::eSubStream::COUNT)] = {};
bool (*gHostOrOffline)() = nullptr;

// A sub-stream with no hook succeeds and moves no bytes. Counting, writing and reading therefore
// agree on the layout only while the same hooks are registered for each of them.
bool RunSubStream(cGameData::eSubStream which, cGuardedStream& stream, uint32_t mode) {
    const cGameData::tSubStream sub = gSubStreams[int32_t(which)];
    return sub == nullptr || sub(stream, mode);
}

// The hook is called after a failed read too, with apply false, so it can discard whatever its
// stream hook had set aside.
void CommitSubStream(cGameData::eSubStream which, bool apply) {
    const cGameData::tSubStreamCommit commit = gSubStreamCommits[int32_t(which)];
    if (commit != nullptr) commit(apply);
}

}  // namespace

// ---- Game modes ----

cGameMode::cGameMode(const char* name) : mName(name) { ResetPositions(); }

void cGameMode::ResetPositions() {
    for (tPosition& position : mPositions) position = tPosition{COORD3(0.0f, 0.0f, 0.0f), {0, 0}};
}

// Runs the same hook as Save over a counting stream, so the size follows the format by itself. A
// failed count and an empty record both give 0.
int32_t cGameMode::GetSaveSize(uint32_t mode) {
    cGuardedStream stream = cGuardedStream::Counting();
    return RunSubStream(cGameData::eSubStream::AI_MANAGER, stream, mode) ? int32_t(stream.GetPosition()) : 0;
}

bool cGameMode::Save(uint8_t* area, size_t size, uint32_t mode) {
    cGuardedStream stream = cGuardedStream::Writing(area, size);
    return RunSubStream(cGameData::eSubStream::AI_MANAGER, stream, mode);
}

bool cGameMode::Load(const uint8_t* area, size_t size, uint32_t mode) {
    cGuardedStream stream = cGuardedStream::Reading(area, size);
    const bool read = RunSubStream(cGameData::eSubStream::AI_MANAGER, stream, mode);
    // The record is the whole of this load: what it held goes in now, or not at all.
    CommitSubStream(cGameData::eSubStream::AI_MANAGER, read);
    return read;
}

// Supplies the value that breaks ties in GetPlayerRank; while it is null, players with equal
// totals share a rank.
cGameModeGameShow::tAttributeValue cGameModeGameShow::mAttributeValue = nullptr;

cGameModeGameShow::cGameModeGameShow() : cGameMode("GameModeGameShow") { ClearEvents(); }

void cGameModeGameShow::ClearEvents() {
    for (tEvent& event : mEvents) {
        event = tEvent{};
        event.mType = EVENT_NONE;
        for (int32_t& value : event.mFourthValues) value = 4;
    }
    for (int32_t& type : mEventTypes) type = EVENT_NONE;
    for (int32_t& bonus : mBonus) bonus = 0;
    mCurrentEvent = 0;
    mEventCount = 0;
}

// Appends at mEventCount, resetting the slot first so nothing from an earlier list survives in it.
// A full list is left unchanged.
int32_t cGameModeGameShow::AddEvent(int32_t type) {
    if (mEventCount >= MAX_EVENTS) return mEventCount;
    tEvent& event = mEvents[mEventCount];
    event = tEvent{};
    for (int32_t& value : event.mFourthValues) value = 4;
    event.mType = type;
    mEventTypes[mEventCount] = type;
    ++mEventCount;
    return type;
}

// Acts in modes 1 and 2 only. The event list and the round are separate overrides, and the list
// goes first because AddEvent resets whole events and would wipe the scores and played marks set
// afterwards. A round count of 3 makes event 3 current, marks events 0 to 2 as played and puts the
// given scores in event 0.
void cGameModeGameShow::ApplyGameShowOverrides(int32_t gameMode, const tOverrides& overrides) {
    if (gameMode != 1 && gameMode != 2) return;
    if (overrides.mEvents) {
        // Starting from zero makes AddEvent refill the list from its first slot.
        mEventCount = 0;
        for (int32_t type : overrides.mEventTypes) {
            // A type out of range still takes its place in the list as EVENT_NONE, so the events
            // after it keep their positions.
            if (type < 0 || type >= EVENT_NONE) {
                dbLog("[GameShow] override event %d is no minigame: no event\n", type);
                type = EVENT_NONE;
            }
            AddEvent(type);
        }
    }
    if (!overrides.mRound) return;
    const int32_t round = overrides.mRoundCount;
    // MAX_EVENTS itself is allowed and means every event is over: GetCurrentEventType then answers
    // EVENT_NONE, and the marking loop below still stays inside the array.
    mCurrentEvent = round < 0 ? 0 : round > MAX_EVENTS ? MAX_EVENTS : round;
    // Without a finished round there is no played event to hold scores, so the overriding scores
    // are ignored.
    if (round <= 0) return;
    // The scores so far stand in the first event, which keeps the totals and ranks they give.
    for (int32_t player = 0; player < NUM_PLAYERS; ++player)
        mEvents[0].mFirstValues[player] = overrides.mScores[player];
    for (int32_t event = 0; event < mCurrentEvent; ++event) mEvents[event].mValue = EVENT_PLAYED;
}

int32_t cGameModeGameShow::GetCurrentEventType() const {
    if (mCurrentEvent < 0 || mCurrentEvent >= MAX_EVENTS) return EVENT_NONE;
    return mEvents[mCurrentEvent].mType;
}

// The rank is the number of other players ahead, so 0 leads and ties share a place: totals of 50,
// 30 and 30 with equal attribute values give ranks 0, 1 and 1. A player out of range also gets 0.
int32_t cGameModeGameShow::GetPlayerRank(int32_t player) const {
    if (player < 0 || player >= NUM_PLAYERS) return 0;
    int64_t totals[NUM_PLAYERS] = {};
    // Only events before the current one count towards the totals; the scores of the one in
    // progress are left out.
    const int32_t played = mCurrentEvent < MAX_EVENTS ? mCurrentEvent : MAX_EVENTS;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i)
        for (int32_t event = 0; event < played; ++event)
            totals[i] += int64_t(mEvents[event].mFirstValues[i]) + mEvents[event].mSecondValues[i];
    const int32_t own = mAttributeValue ? mAttributeValue(player) : 0;
    int32_t ahead = 0;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        if (i == player) continue;
        const int32_t other = mAttributeValue ? mAttributeValue(i) : 0;
        // A higher total always wins; the attribute value matters only between equal totals, where
        // the larger one is ahead.
        if (totals[i] > totals[player] || (totals[i] == totals[player] && other > own)) ++ahead;
    }
    return ahead;
}

// With a = 2, b = 1000 and c = 7000 the difference of 6000 gives 2 steps, so the bonus is 2 + 2 +
// 1 = 5 before the limits. Swapping b and c gives -1 step and a bonus of 2. An a of zero or less
// clears the bonus.
void cGameModeGameShow::SetPlayerBonus(int32_t player, int32_t a, int32_t b, int32_t c) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    if (a <= 0) {
        mBonus[player] = 0;
        return;
    }
    // (c - b) / 5000 rounded up, in 64 bits so that no difference overflows.
    const int64_t difference = int64_t(c) - b;
    // Integer division truncates towards zero, which already rounds a negative quotient up; only a
    // positive difference needs the 4999 added.
    const int64_t steps = difference > 0 ? (difference + 4999) / 5000 : -((-difference) / 5000);
    int64_t bonus = steps + a + 1;
    // Large negative steps can pull the sum below zero, so it is raised to at least 1, or 4 when a
    // is 3. The upper limit is applied last.
    const int64_t lowest = a == 3 ? 4 : 1;
    if (bonus < lowest) bonus = lowest;
    if (bonus > MAX_BONUS) bonus = MAX_BONUS;
    mBonus[player] = int32_t(bonus);
}

cGameModeManager::cGameModeManager() {
    mModes[0] = new (MAP_MISC, 0, MEM_PERM) cGameMode("GameModeSingle");
    mModes[1] = new (MAP_MISC, 0, MEM_PERM) cGameMode("GameModeOvertime");
    mModes[2] = new (MAP_MISC, 0, MEM_PERM) cGameMode("GameModeCoop");
    mModes[3] = new (MAP_MISC, 0, MEM_PERM) cGameModeGameShow;
}

void cGameMode::Reset(int32_t) {
    ResetPositions();
    mFlag = 0;
    mLoadedFromSave = 0;
}

cGameModeManager::~cGameModeManager() {
    for (cGameMode* mode : mModes) delete mode;
}

// Selecting a mode also resets it, even when it is already the current one. An index out of range
// leaves both the selection and the modes as they were.
void cGameModeManager::SetCurrentMode(int32_t index) {
    dbAssert(index >= 0 && index < NUM_GAME_MODES);
    if (index < 0 || index >= NUM_GAME_MODES) return;
    mCurrentMode = index;
    if (mModes[index] != nullptr) mModes[index]->Reset(0);
}

// ---- The game data ----

cGameData* cGameData::mInstance = nullptr;

// A later registration replaces the earlier one, and null removes it.
void cGameData::SetSubStream(eSubStream which, tSubStream stream) {
    if (which < eSubStream::MINIGAMES || which >= eSubStream::COUNT) return;
    gSubStreams[int32_t(which)] = stream;
}

void cGameData::SetSubStreamCommit(eSubStream which, tSubStreamCommit commit) {
    if (which < eSubStream::MINIGAMES || which >= eSubStream::COUNT) return;
    gSubStreamCommits[int32_t(which)] = commit;
}

// Calls every registered commit hook, whichever section was read. A hook must therefore cope with
// a call when its own sub-stream took no part.
void cGameData::CommitSubStreams(bool apply) {
    for (int32_t which = 0; which < int32_t(eSubStream::COUNT); ++which) CommitSubStream(eSubStream(which), apply);
}

void cGameData::SetHostOrOfflineQuery(bool (*query)()) { gHostOrOffline = query; }
// With no query registered the game counts as host or offline.
bool cGameData::IsHostOrOffline() { return gHostOrOffline == nullptr || gHostOrOffline(); }

// mTarget is the tracker the section functions work on. It points at the live one except while
// ReadTrackerSection fills a copy.
cGameData::cGameData() {
    mGameModeManager = new (MAP_MISC, 0, MEM_PERM) cGameModeManager;
    mTracker = new (MAP_DATABASE, 0, MEM_PERM) cPlayerDataTracker;
    mTarget = mTracker;
    Init();
}

cGameData::~cGameData() {
    delete mTracker;
    delete mGameModeManager;
}

void cGameData::Create() {
    if (mInstance != nullptr) return;
    mInstance = new (MAP_DATABASE, 0, MEM_PERM) cGameData;
}

void cGameData::Destroy() {
    delete mInstance;
    mInstance = nullptr;
}

void cGameData::Init() {
    mPlayValue = 2;
    mFirstPlayFlag = 0;
    mSecondPlayFlag = 0;
    mPlayPair[0] = mPlayPair[1] = 0;
    for (int32_t& id : mPlayIds) id = -1;
    mPlayCount = 0;
    mPlayPointer = nullptr;
    mPlayScale = 1.2f;
    // When Create builds the instance, mInstance is still null here, so either callback would
    // return without touching the icon list.
    if (cDLCManager* manager = GetDLCManager())
        manager->RegisterMetadataFile(ICON_METADATA_FILE, LoadIconMetadata, ClearIcons);
    std::memset(mIcons, 0, sizeof(mIcons));
    mIconCount = 0;
}

// ---- Sections ----

bool cGameData::SerializeUnlocks(cGuardedStream& stream, uint32_t mode) {
    return mTarget->SerialiseTailWords(stream, mode) && RunSubStream(eSubStream::MINIGAMES, stream, mode);
}

bool cGameData::SerializeStatisticsSection(cGuardedStream& stream, uint32_t mode) {
    return mTarget->SerializeSecondPart(stream, mode);
}

// The order of these calls is the layout of the section and must be the same for counting, writing
// and reading. The first failure ends the section. The clothing hook is handed to the tracker,
// which gets it as registered, possibly null.
bool cGameData::SerializeSlotCharacter(cGuardedStream& stream, uint32_t mode) {
    if (!mTarget->Serialize(stream, mode)) return false;
    if (!mTarget->SerialiseProgress(stream, mode, IsHostOrOffline(), gSubStreams[int32_t(eSubStream::CLOTHING)]))
        return false;
    return RunSubStream(eSubStream::SAFE_HOUSE, stream, mode) && RunSubStream(eSubStream::OBJECT_STORE, stream, mode);
}

bool cGameData::SerializeSlotWorld(cGuardedStream& stream, uint32_t mode) {
    return mTarget->SerializeProgress(stream, mode) && RunSubStream(eSubStream::AI_MANAGER, stream, mode) &&
           RunSubStream(eSubStream::ECONOMY, stream, mode);
}

// Counting and writing go through here and work on the live tracker; reading uses
// ReadTrackerSection, which protects it.
bool cGameData::RunSection(bool (cGameData::*section)(cGuardedStream&, uint32_t), cGuardedStream& stream,
                           uint32_t mode) {
    mTarget = mTracker;
    return (this->*section)(stream, mode);
}

int32_t cGameData::CountSection(bool (cGameData::*section)(cGuardedStream&, uint32_t), uint32_t mode) {
    cGuardedStream stream = cGuardedStream::Counting();
    return RunSection(section, stream, mode) ? int32_t(stream.GetPosition()) : 0;
}

// With commit false the sub-streams' data stays pending, and the caller must call CommitSubStreams
// itself once it knows the overall result.
bool cGameData::ReadTrackerSection(bool (cGameData::*section)(cGuardedStream&, uint32_t), const uint8_t* address,
                                   size_t room, uint32_t mode, bool commit) {
    if (address == nullptr) return false;
    // The section is read into a copy; only a whole section with every value in range replaces the
    // tracker, so a damaged save leaves the player's record as it was.
    cPlayerDataTracker* copy = new (MAP_DATABASE, 0, MEM_TEMP) cPlayerDataTracker(*mTracker);
    dbAssert(copy != nullptr);
    if (copy == nullptr) return false;
    cGuardedStream stream = cGuardedStream::Reading(address, room);
    // The section functions reach the tracker only through mTarget, so this redirects the whole
    // read into the copy. It must point back before the copy is deleted.
    mTarget = copy;
    bool read = (this->*section)(stream, mode);
    mTarget = mTracker;
    if (!read) dbLog("Save: a section could not be read whole and is not applied\n");
    if (read && !copy->IsValid()) {
        dbLog("Save: a section holds values out of range and is not applied\n");
        read = false;
    }
    if (read) *mTracker = *copy;
    delete copy;
    // What the committing sub-streams held goes in only with the whole section.
    if (commit) CommitSubStreams(read);
    return read;
}

// The sizes come from running the sections themselves, so a changed section needs no size constant
// updated.
int32_t cGameData::GetUnlocksSize(uint32_t mode) { return CountSection(&cGameData::SerializeUnlocks, mode); }
int32_t cGameData::GetStatisticsSize(uint32_t mode) {
    return CountSection(&cGameData::SerializeStatisticsSection, mode);
}
int32_t cGameData::GetSlotCharacterSize(uint32_t mode) {
    return CountSection(&cGameData::SerializeSlotCharacter, mode);
}
int32_t cGameData::GetSlotWorldSize(uint32_t mode) { return CountSection(&cGameData::SerializeSlotWorld, mode); }

// Makes the write and read pair of a section. Writing takes the live tracker directly; reading
// goes through the copy and leaves the commit argument at its default.
#define GM_SECTION_WRITER(Name, Section)                                             \
    bool cGameData::Write##Name(uint8_t* address, size_t room, uint32_t mode) {      \
        if (address == nullptr) return false;                                        \
        cGuardedStream stream = cGuardedStream::Writing(address, room);              \
        return RunSection(&cGameData::Section, stream, mode);                        \
    }                                                                                \
    bool cGameData::Read##Name(const uint8_t* address, size_t room, uint32_t mode) { \
        return ReadTrackerSection(&cGameData::Section, address, room, mode);         \
    }
GM_SECTION_WRITER(Unlocks, SerializeUnlocks)
GM_SECTION_WRITER(Statistics, SerializeStatisticsSection)
GM_SECTION_WRITER(SlotCharacter, SerializeSlotCharacter)
GM_SECTION_WRITER(SlotWorld, SerializeSlotWorld)
#undef GM_SECTION_WRITER

bool cGameData::WriteSlot(uint8_t* payload, size_t payloadSize, int32_t slot) {
    // The payload must have room for all the slots, not just the one asked for;
    // SlotOffset(NUM_SLOTS) is the end of the last.
    if (payload == nullptr || slot < 0 || slot >= NUM_SLOTS || payloadSize < size_t(SlotOffset(NUM_SLOTS)))
        return false;
    uint8_t* start = payload + SlotOffset(slot);
    // The world section follows the character section directly, with no stored length between
    // them. If the character part takes 1000 bytes, the world part starts at byte 1000 of the slot
    // and may use SLOT_SIZE - 1000.
    const int32_t character = GetSlotCharacterSize(MODE_WRITE);
    if (character <= 0 || character > SLOT_SIZE) return false;
    return WriteSlotCharacter(start, size_t(character), MODE_WRITE) &&
           WriteSlotWorld(start + character, size_t(SLOT_SIZE - character), MODE_WRITE);
}

bool cGameData::ReadSlot(const uint8_t* payload, size_t payloadSize, int32_t slot) {
    if (payload == nullptr || slot < 0 || slot >= NUM_SLOTS || payloadSize < size_t(SlotOffset(NUM_SLOTS)))
        return false;
    return ReadSlotAt(payload + SlotOffset(slot), size_t(SLOT_SIZE));
}

bool cGameData::ReadSlotAt(const uint8_t* start, size_t room) {
    if (start == nullptr || mTracker == nullptr) return false;
    // Counted in write mode, as WriteSlot does, because this count alone tells where the world
    // section begins.
    const int32_t character = GetSlotCharacterSize(MODE_WRITE);
    if (character <= 0 || size_t(character) > room) return false;
    // Both sections are checked before either is applied: the sub-streams of both commit together.
    cPlayerDataTracker saved(*mTracker);
    // The first read already replaces the live tracker when it succeeds, and the second copies
    // that result and adds to it. A failed character section skips the world section.
    const bool read =
        ReadTrackerSection(&cGameData::SerializeSlotCharacter, start, size_t(character), MODE_READ, false) &&
        ReadTrackerSection(&cGameData::SerializeSlotWorld, start + character, room - size_t(character), MODE_READ,
                           false);
    // Needed when the character section was applied but the world section failed: the saved
    // tracker undoes the first half.
    if (!read) *mTracker = saved;
    // One commit for both sections. On failure it still runs, telling the hooks to drop what they
    // hold.
    CommitSubStreams(read);
    return read;
}

// ---- Downloaded icons ----

void cGameData::ClearIcons() {
    // A static callback can arrive when no game data exists, so it goes through mInstance and does
    // nothing without one.
    if (mInstance == nullptr) return;
    std::memset(mInstance->mIcons, 0, sizeof(mInstance->mIcons));
    mInstance->mIconCount = 0;
}

// Takes the first line of the text as a file name and stores it behind the package root. Nothing
// is stored when the list is full or the name is refused.
bool cGameData::AddIconEntry(const char* packageRoot, const char* text) {
    if (packageRoot == nullptr || text == nullptr || mIconCount >= MAX_ICONS) return false;
    char name[ICON_ENTRY_LENGTH + 1];
    size_t length = 0;
    // A name cut off at ICON_ENTRY_LENGTH is never stored: the slash put before it already takes
    // the path over the limit tested below.
    while (text[length] != '\0' && text[length] != '\r' && text[length] != '\n' && length < ICON_ENTRY_LENGTH) {
        name[length] = text[length];
        ++length;
    }
    name[length] = '\0';
    // Downloaded text names a file inside its own package, nothing else.
    bool safe = length > 0 && name[0] != '/' && name[0] != '\\' && std::strchr(name, ':') == nullptr;
    // Looks for a path part that is exactly two dots, with either slash as separator. In "a/../b"
    // the part at index 2 starts after a slash and ends before one, so the name is refused; "a..b"
    // passes because its dots do not start a part.
    for (size_t at = 0; safe && at < length; ++at) {
        const bool partStart = at == 0 || name[at - 1] == '/' || name[at - 1] == '\\';
        const bool partEnd = at + 2 >= length || name[at + 2] == '/' || name[at + 2] == '\\';
        if (partStart && name[at] == '.' && at + 1 < length && name[at + 1] == '.' && partEnd) safe = false;
    }
    if (!safe) {
        dbLog("DLC: icon metadata under \"%s\" does not name a file of its package\n", packageRoot);
        return false;
    }
    char entry[ICON_PATH_LENGTH];
    const int written = std::snprintf(entry, sizeof(entry), "%s/%s", packageRoot, name);
    // snprintf returns the length the whole path needs, even when it did not fit, so an overlong
    // path is refused instead of stored cut short.
    if (written <= 0 || written > ICON_ENTRY_LENGTH) return false;
    // The count moves only here, so refused entries leave no gaps in the list.
    SafeStrCopy(mIcons[mIconCount++], entry, ICON_PATH_LENGTH);
    return true;
}

// Rebuilds the list from nothing, one icon at most for each package folder. With no metadata entry
// the list ends up empty; a folder whose file is missing or refused is skipped and the rest still
// load.
void cGameData::LoadIconMetadata() {
    cDLCManager* manager = GetDLCManager();
    tMetaDataLibraryEntry* entry = nullptr;
    if (mInstance == nullptr || manager == nullptr || !manager->FindMetadataEntry(ICON_METADATA_FILE, &entry) ||
        entry == nullptr || entry->mCount == 0) {
        ClearIcons();
        return;
    }
    ClearIcons();
    // The second bound keeps the index inside the folder array whatever the count says.
    for (int32_t i = 0; i < entry->mCount && i < tMetaDataLibraryEntry::MAX_FOLDERS; ++i) {
        const char* root = entry->mRootPath[i];
        if (root == nullptr) continue;
        char path[ICON_PATH_LENGTH];
        const int written = std::snprintf(path, sizeof(path), "%s/%s", root, ICON_METADATA_FILE);
        if (written <= 0 || written >= ICON_PATH_LENGTH) continue;
        std::FILE* file = files::OpenStream(path, "rb");
        if (file == nullptr) continue;
        char text[ICON_ENTRY_LENGTH + 1];
        // Reads one byte less than the buffer holds, leaving room for the terminator that fread
        // does not add. An empty file becomes an empty name, which AddIconEntry refuses.
        const size_t read = std::fread(text, 1, ICON_ENTRY_LENGTH, file);
        std::fclose(file);
        text[read] = '\0';
        mInstance->AddIconEntry(root, text);
    }
}
