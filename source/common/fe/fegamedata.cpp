// The front end's game data over the options record.
#include "source/common/fe/fegamedata.h"

#include <cstring>

#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/gameoptions.h"

namespace {
bool IsSlot(int32_t slot) { return slot >= 0 && slot < cFEGameData::NUM_SLOTS; }
// NO_SLOT equals NUM_SLOTS, so "none" itself fails IsSlot and maps to itself: 2 stays 2, while -1,
// 3 and 7 all become 3.
int32_t SlotOrNone(int32_t slot) { return IsSlot(slot) ? slot : cFEGameData::NO_SLOT; }
}  // namespace

const tSaveSlotSummaryEntry* cFEGameData::GetSlotSummary(int32_t slot) {
    const cGameOptions* options = cGameOptions::Instance();
    // Points into the live record, so later fills show through it. An empty slot also gives an
    // entry, not null: check its mFilled.
    return options != nullptr && IsSlot(slot) ? &options->mSlotHeaders.mEntries[slot] : nullptr;
}

const tSaveSlotSummaryEntry* cFEGameData::GetPrologueSummary(int32_t slot) {
    const cGameOptions* options = cGameOptions::Instance();
    return options != nullptr && IsSlot(slot) ? &options->mTransferHeaders[slot] : nullptr;
}

void cFEGameData::ForgetSlotSummaries() {
    cGameOptions* options = cGameOptions::Instance();
    if (options == nullptr) return;
    // Clears the mark alone; level, money, title and the rest keep their old values, so mFilled
    // has to be read before them.
    for (tSaveSlotSummaryEntry& entry : options->mSlotHeaders.mEntries) entry.mFilled = 0;
    for (tSaveSlotSummaryEntry& entry : options->mTransferHeaders) entry.mFilled = 0;
    options->mSlotHeaders.mCurrentIndex = NO_SLOT;
    options->mLastSlot = NO_SLOT;
}

void cFEGameData::AddMoney(int32_t slot, int32_t amount) {
    cGameOptions* options = cGameOptions::Instance();
    // Changes only the summary entry, whether or not it is marked filled; a negative amount lowers
    // the money.
    if (options != nullptr && IsSlot(slot)) options->mSlotHeaders.mEntries[slot].mMoney += amount;
}

int32_t cFEGameData::GetChosenSlot() {
    const cGameOptions* options = cGameOptions::Instance();
    // Checked on reading too, because the save dialog's SelectEntry stores an index unchecked and
    // may be attached to these same headers.
    return options != nullptr ? SlotOrNone(options->mSlotHeaders.mCurrentIndex) : NO_SLOT;
}

void cFEGameData::SetChosenSlot(int32_t slot) {
    if (cGameOptions* options = cGameOptions::Instance()) options->mSlotHeaders.mCurrentIndex = SlotOrNone(slot);
}

int32_t cFEGameData::GetRememberedLoadSlot() {
    const cGameOptions* options = cGameOptions::Instance();
    return options != nullptr ? SlotOrNone(options->mLastSlot) : NO_SLOT;
}

int32_t cFEGameData::GetChosenPrologueSlot() {
    const cGameOptions* options = cGameOptions::Instance();
    return options != nullptr ? SlotOrNone(options->mTransferSlot) : NO_SLOT;
}

void cFEGameData::SetChosenPrologueSlot(int32_t slot) {
    if (cGameOptions* options = cGameOptions::Instance()) options->mTransferSlot = SlotOrNone(slot);
}

const char* cFEGameData::GetGamerTag() {
    // The stored name need not end inside its field: the copy always does.
    static char tag[cGameOptions::GAMER_NAME_LENGTH + 1];
    const cGameOptions* options = cGameOptions::Instance();
    if (options == nullptr) return "";
    std::memcpy(tag, options->mGamerName, sizeof(options->mGamerName));
    tag[cGameOptions::GAMER_NAME_LENGTH] = '\0';
    // Every call returns the same static buffer, so the next call overwrites the text; copy it to
    // keep it.
    return tag;
}
