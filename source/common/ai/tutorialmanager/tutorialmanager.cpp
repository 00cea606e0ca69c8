// The tutorial manager's filter, ring, pages and heads-up messages, and its save record.
#include "source/common/ai/tutorialmanager/tutorialmanager.h"

#include "library/systemlib/common/debug.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/config.h"
#include "source/common/core/serializeguard.h"

namespace {

// The follow-ups that come after a page closes: its id, then the heads-up tutorial that follows.
struct tFollowUp {
    // Matched against mCurrent, so the id of the closed page has to survive until Update() has
    // looked the row up.
    int32_t mAfter;
    int32_t mNext;
};
constexpr tFollowUp FOLLOW_UPS[] = {{3, 25}, {9, 26}};

// The heads-up messages of an immediate entry: up to two string ids (0 for none, -1 for the entry's
// value), the alternative control scheme's first message, and whether the tutorial counts as shown.
struct tHeadsUp {
    int32_t mId;
    int32_t mFirst;
    int32_t mAlternative;
    int32_t mSecond;
    bool mMarksShown;
};
constexpr int32_t ENTRY_VALUE = -1;
// Read by ShowEntry() only. Tutorial 24 shows 2138 then 2139; tutorial 22 shows 2132 alone, or
// 9501 with the alternative controls. Rows 21 and 27 leave mShown untouched.
constexpr tHeadsUp HEADS_UP[] = {
    {21, ENTRY_VALUE, ENTRY_VALUE, 0, false}, {22, 2132, 9501, 0, true}, {23, 2136, 2136, 2137, true},
    {24, 2138, 2138, 2139, true},             {25, 2140, 2140, 2144, true}, {26, 2141, 2141, 0, true},
    {27, 2132, 9501, 0, false},
};

// The safe-house tutorials that the safe house itself never shows.
bool IsSafeHouseRefused(int32_t id, int32_t level) {
    return (id == 23 || id == 24) && (level == LEVEL_SAFEHOUSE || level == LEVEL_PROLOGUE_SAFEHOUSE);
}

}  // namespace

cTutorialManager::cTutorialManager(cScene* scene) : cPlaceholderManager(scene) {
    // The ring gets its slots first, because Reset() clears it.
    mRing.Init(RING_SLOTS, MAP_AI, 0, MEM_PERM);
    Reset();
}

void cTutorialManager::Reset() {
    for (int32_t id = 0; id < NUM_TUTORIALS; ++id) mShown[id] = mQueued[id] = mRequested[id] = 0;
    mRing.Clear();
    // NONE is 28, one past the last id, so it fails Valid() and matches no follow-up row.
    mCurrent = NONE;
    mTutorialTenRequested = mFollowUpPending = mPageOpen = mFullLogged = false;
    mOpener = -1;
    mClosedCount = 0;
}

// The world is tested for null before anything is asked of it, and the id for its range before it
// indexes the flags. mQueued stays set after an entry has left the ring and only Reset() clears
// it, so a queued tutorial is refused from then on, even if its page was dropped.
bool cTutorialManager::IsAllowed(int32_t id) const {
    cTutorialWorld* world = GetWorld();
    if (world == nullptr || gConfig.disable_tutorials || world->IsTutorialOptionOff() ||
        world->AreTutorialsSuppressed() || world->IsStoryHalted())
        return false;
    if (!Valid(id) || mShown[id] != 0 || mQueued[id] != 0) return false;
    const int32_t level = world->GetCurrentLevel();
    if (level == LEVEL_ARENA_MINIGAMES || IsSafeHouseRefused(id, level)) return false;
    return !world->IsGameOver();
}

bool cTutorialManager::Push(const tEntry& entry) {
    // A full ring refuses the request rather than overrun it.
    if (mRing.Full()) {
        if (!mFullLogged) dbLog("[TUTORIAL] The request ring is full: tutorial %d refused\n", entry.mId);
        // Limits the log to one line until the next Reset(); later requests are still refused
        // while the ring is full.
        mFullLogged = true;
        return false;
    }
    mRing.Enqueue(entry);
    return true;
}

bool cTutorialManager::RequestTutorial(int32_t id, bool immediate, int32_t value, float seconds) {
    const bool allowed = IsAllowed(id);
    // Recorded even for a refused request, and saved with the game; an id out of range must not
    // reach the array.
    if (Valid(id)) mRequested[id] = 1;
    if (id == TUTORIAL_TEN) mTutorialTenRequested = true;
    if (!allowed) {
        dbLog("[TUTORIAL] Tutorial %d refused\n", id);
        return false;
    }
    tEntry entry;
    entry.mId = id;
    entry.mImmediate = immediate;
    entry.mValue = value;
    entry.mSeconds = seconds;
    // Returning before mQueued is set lets a request that met a full ring be made again later.
    if (!Push(entry)) return false;
    // Tutorial 21 is left unflagged, and its heads-up row does not mark it shown, so it can be
    // requested repeatedly and wait in the ring more than once.
    if (id != TUTORIAL_REPEATABLE) mQueued[id] = 1;
    dbLog("[TUTORIAL] Tutorial %d queued\n", id);
    return true;
}

void cTutorialManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    cTutorialWorld* world = GetWorld();
    if (world == nullptr || actor == nullptr || prop == nullptr || world->IsInSpecialState(actor)) return;
    // The three tests are independent: one prop may queue several tutorials, in the order 4, 7, 0.
    if (world->IsOfItemKind(prop, 2) && !world->IsRiding(actor)) RequestTutorial(TUTORIAL_PICKUP, false, 0, 0.0f);
    if (world->IsGameObjectOfKind(prop, 4)) RequestTutorial(TUTORIAL_GAME_OBJECT_4, false, 0, 0.0f);
    if (world->IsGameObjectOfKind(prop, 25)) RequestTutorial(TUTORIAL_GAME_OBJECT_25, false, 0, 0.0f);
}

void cTutorialManager::OnLocalPlayerCue(cGameActor* actor) {
    cTutorialWorld* world = GetWorld();
    if (world == nullptr || actor == nullptr || world->IsInSpecialState(actor)) return;
    RequestTutorial(TUTORIAL_CUE, true, 0, 0.0f);
}

void cTutorialManager::OnPhoneInterruptA(cGameActor* actor, cZombieInfo*, int32_t) {
    cTutorialWorld* world = GetWorld();
    if (world != nullptr && actor != nullptr && actor->IsPlayer() && !actor->IsRemote() &&
        actor->GetPlayerIndex() == world->GetLocalPlayer())
        OnLocalPlayerCue(actor);
}

void cTutorialManager::OnPageNegotiated(int32_t type, int32_t count) {
    // The count replaces the previous one rather than adding to it; answers for a page other than
    // the open one are ignored.
    if (mPageOpen && type == mCurrent) mClosedCount = count;
}

void cTutorialManager::OnPageDropped(int32_t type) {
    if (!mPageOpen || type != mCurrent) return;
    dbLog("[TUTORIAL] Page %d dropped by the negotiation\n", type);
    // Closing this way still arms a follow-up, so a dropped page 3 also leads to tutorial 25. The
    // page is not marked shown.
    ClosePage();
}

void cTutorialManager::MarkShown(int32_t type) {
    if (!Valid(type)) return;
    mShown[type] = 1;
    // A page another machine closed is closed here too.
    if (mPageOpen && type == mCurrent) ClosePage();
}

void cTutorialManager::ClosePage() {
    mPageOpen = false;
    mClosedCount = 0;
    mOpener = -1;
    for (const tFollowUp& followUp : FOLLOW_UPS)
        if (followUp.mAfter == mCurrent) mFollowUpPending = true;
    // With a follow-up pending, mCurrent keeps the closed page's id, which Update() needs to find
    // the row; Update() then resets it.
    if (!mFollowUpPending) mCurrent = NONE;
}

// Needs a world, which Update() has checked. An id without a row in HEADS_UP shows nothing and its
// entry is simply used up.
void cTutorialManager::ShowEntry(const tEntry& entry) {
    cTutorialWorld* world = GetWorld();
    for (const tHeadsUp& row : HEADS_UP) {
        if (row.mId != entry.mId) continue;
        const int32_t first = world->UsesAlternativeControls() ? row.mAlternative : row.mFirst;
        world->ShowHeadsUpMessage(first == ENTRY_VALUE ? entry.mValue : first, entry.mSeconds);
        if (row.mSecond != 0) world->ShowHeadsUpMessage(row.mSecond, entry.mSeconds);
        // Safe to index without Valid(), since the ids in the table run from 21 to 27.
        if (row.mMarksShown) mShown[entry.mId] = 1;
        dbLog("[TUTORIAL] Tutorial %d shows as heads-up messages\n", entry.mId);
        return;
    }
}

// Each call does at most one thing, in this order: wait for or close the open page, queue a
// follow-up, or take one entry from the ring. Nothing leaves the ring while a page is open.
void cTutorialManager::Update(float) {
    cTutorialWorld* world = GetWorld();
    if (world == nullptr) return;
    if (mPageOpen) {
        if (mClosedCount < world->GetSessionPlayers()) return;
        if (!world->MayClosePage(mOpener)) return;
        // Sent before ClosePage(), which may reset mCurrent to NONE.
        world->SendPageStep(PAGE_CLOSE, world->GetLocalPlayer(), mCurrent, 0, 0.0f);
        dbLog("[TUTORIAL] Page %d closes for all players\n", mCurrent);
        ClosePage();
        return;
    }
    if (mFollowUpPending) {
        for (const tFollowUp& followUp : FOLLOW_UPS) {
            if (followUp.mAfter != mCurrent || !IsAllowed(followUp.mNext)) continue;
            tEntry entry;
            entry.mId = followUp.mNext;
            entry.mImmediate = true;
            // The follow-up joins the end of the ring, behind entries already waiting. If the
            // filter or a full ring refuses it, it is not tried again, as the pending flag is
            // cleared below either way.
            if (Push(entry)) mRequested[entry.mId] = mQueued[entry.mId] = 1;
        }
        mCurrent = NONE;
        mFollowUpPending = false;
        return;
    }
    if (mRing.Empty()) return;
    const tEntry entry = mRing.Dequeue();
    mCurrent = entry.mId;
    if (entry.mImmediate) {
        ShowEntry(entry);
        mCurrent = NONE;
        return;
    }
    // Checked again because MarkShown() or a loaded record may have marked the tutorial shown
    // while its entry waited.
    if (!Valid(entry.mId) || mShown[entry.mId] != 0) {
        mCurrent = NONE;
        return;
    }
    // The page counts as open before the request goes out, since OnPageNegotiated() and
    // OnPageDropped() ignore answers while none is open.
    mPageOpen = true;
    mOpener = world->GetLocalPlayer();
    mClosedCount = 0;
    world->SendPageStep(PAGE_REQUEST, mOpener, entry.mId, entry.mValue, entry.mSeconds);
    dbLog("[TUTORIAL] Page %d requested through the negotiation\n", entry.mId);
}

bool cTutorialManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t) {
    if (stream == nullptr || cursor == nullptr) return false;
    uint8_t record[NUM_TUTORIALS * 2];
    for (int32_t id = 0; id < NUM_TUTORIALS; ++id) {
        // Two bytes per tutorial, 56 in all: tutorial 3 has its shown flag at byte 6 and its
        // requested flag at byte 7. The queued flags, the ring and the open page are not saved.
        record[id * 2] = mShown[id];
        record[id * 2 + 1] = mRequested[id];
    }
    // Works on a copy, so the caller's cursor moves only when the whole block succeeded.
    uint32_t at = *cursor;
    if (!stream->SerializeBlock(at, record, sizeof(record), 0)) return false;
    *cursor = at;
    if (stream->IsReading())
        for (int32_t id = 0; id < NUM_TUTORIALS; ++id) {
            // Any nonzero byte read becomes 1.
            mShown[id] = record[id * 2] != 0 ? 1 : 0;
            mRequested[id] = record[id * 2 + 1] != 0 ? 1 : 0;
        }
    return true;
}
