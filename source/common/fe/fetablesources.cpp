// The front end's table and list sources.
#include "source/common/fe/fetablesources.h"

#include <cstring>
#include <new>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

// Feeds the front end's tables and lists one cell at a time. A friends column holds only its
// column number and reads rows through the shared gFriends pointer, while a list source formats
// rows its owner stored in it beforehand. Both return text as pointers into buffers inside the
// source, filled during GetValue, so a pointer must not outlive the source or the next write to
// its slot. The callbacks at the end act on one code each and report whether they did.
const char* const cFEFriendsColumnSource::COLUMN_NAMES[NUM_COLUMNS] = {
    "Index", "ID", "Name", "Status", "InviteSent", "MessageSent", "VoiceSent"};

namespace {
cFEFriendsWorld gNeutralFriends;
// Never null, so the columns use it without a test.
cFEFriendsWorld* gFriends = &gNeutralFriends;
}  // namespace

// The world is kept by pointer and not owned: it must outlive its use or be replaced first.
// Columns already made read the new one from their next call.
void cFEFriendsColumnSource::SetWorld(cFEFriendsWorld* world) {
    gFriends = world != nullptr ? world : &gNeutralFriends;
}

cFEFriendsColumnSource* cFEFriendsColumnSource::Create(const char* tableName, const char* columnName, int32_t heap) {
    if (tableName == nullptr || columnName == nullptr || std::strcmp(tableName, TABLE_NAME) != 0) return nullptr;
    // The index of the matching name becomes the eColumn value ("Status" gives 3), so the names
    // and the enum must stay in the same order.
    for (int32_t column = 0; column < NUM_COLUMNS; ++column)
        if (std::strcmp(columnName, COLUMN_NAMES[column]) == 0)
            return new (MAP_FE, heap, MEM_PERM) cFEFriendsColumnSource(column);
    return nullptr;
}

int32_t cFEFriendsColumnSource::GetCount() const {
    const int32_t count = gFriends->GetFriendCount();
    return count > 0 ? count : 0;
}

tFEDataValue cFEFriendsColumnSource::GetValue(int32_t row, int32_t) const {
    tFEDataValue value;
    value.mKind = tFEDataValue::INTEGER;
    tFEFriend entry;
    // The row is checked first, so the world is asked only for rows it counts; otherwise the cell
    // is 0 or "".
    const bool known = row >= 0 && row < GetCount() && gFriends->GetFriend(row, &entry);
    switch (mColumn) {
        case INDEX: value.mInteger = row; return value;
        case INVITE_SENT: value.mInteger = known && entry.mInviteSent ? 1 : 0; return value;
        case NAME:
        case STATUS: {
            // The ring's index wraps, so the eleventh text reuses the first slot and never runs past the
            // tenth.
            char* slot = mRing[mNext];
            mNext = (mNext + 1) % RING_SIZE;
            const size_t width = mColumn == NAME ? tFEFriend::NAME_LENGTH + 1 : tFEFriend::STATUS_LENGTH + 1;
            SafeStrCopy(slot, known ? (mColumn == NAME ? entry.mName : entry.mStatus) : "", width);
            value.mKind = tFEDataValue::TEXT;
            value.mText = slot;
            return value;
        }
        default: return value;  // the ID and the message and voice flags are always 0
    }
}

bool cFEListTextSource::SetRowValue(int32_t row, int32_t value) {
    // The limit is the ten slots, not mCount, so rows can be filled before SetCount shows them.
    if (row < 0 || row >= NUM_SLOTS) return false;
    mValues[row] = value;
    return true;
}

bool cFEListTextSource::SetRowText(int32_t row, const char* text) {
    if (row < 0 || row >= NUM_SLOTS) return false;
    SafeStrCopy(mSources[row], text != nullptr ? text : "", sizeof(mSources[row]));
    return true;
}

tFEDataValue cFEListTextSource::GetValue(int32_t row, int32_t) const {
    tFEDataValue value;
    value.mKind = tFEDataValue::TEXT;
    value.mText = "";
    if (row < 0 || row >= mCount) return value;
    // A number is shown in groups split by the table's separator (string 21); a text as it was given.
    if (mMode == MODE_TEXT)
        SafeStrCopy(mTexts[row], mSources[row], sizeof(mTexts[row]));
    else
        FormatNumberWithSeparators(mTexts[row], sizeof(mTexts[row]), mValues[row],
                                   cFEStringTable::GetString(ROW_STRING));
    // Each row has its own buffer, so reading other rows leaves this text alone; reading the same
    // row again rewrites it.
    value.mText = mTexts[row];
    return value;
}

namespace felistcallbacks {

bool SetStateOnCode(cFEWidget* widget, int32_t code) {
    if (widget == nullptr || code != CODE_SET_STATE) return false;
    widget->SetState(STATE_ON_CODE);
    return true;
}

bool RefreshScreenOnCode(cFEWidget* widget, int32_t code) {
    if (widget == nullptr || code != CODE_REFRESH) return false;
    cFEScreen* screen = widget->FindEnclosingScreen(true);
    if (screen == nullptr) return false;
    screen->RefreshData(code);
    return true;
}

bool CopyRecord(const void* table, int32_t count, int32_t recordSize, int32_t index, void* out) {
    if (table == nullptr || out == nullptr || recordSize <= 0 || index < 0 || index >= count) return false;
    // Both factors are widened before the multiplication, so a large table's offset does not
    // overflow 32 bits. Index 3 with 20-byte records starts at byte 60.
    std::memcpy(out, static_cast<const char*>(table) + static_cast<size_t>(index) * static_cast<size_t>(recordSize),
                static_cast<size_t>(recordSize));
    return true;
}

}  // namespace felistcallbacks
