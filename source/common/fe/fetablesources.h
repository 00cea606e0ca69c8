// The data sources the generic tables and lists of the front end's screens read: the friends table's
// columns over the platform's friends list, and the text rows of list screens. A table keeps the text
// pointers it is handed while it draws, so each source copies its texts into a ring of its own. The small
// callbacks the list and meter widgets hand their codes to live here too.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/widget/feselection.h"

class cFEWidget;

// One friend as the platform lists it; the texts are cut to the table's widths.
struct tFEFriend {
    static constexpr int32_t NAME_LENGTH = 16;
    static constexpr int32_t STATUS_LENGTH = 32;
    char mName[NAME_LENGTH + 1] = {};
    char mStatus[STATUS_LENGTH + 1] = {};
    bool mInviteSent = false;
};

// What the friends table reads of the platform: the active user's friends in the platform's order.
class cFEFriendsWorld {
public:
    virtual ~cFEFriendsWorld() = default;
    virtual int32_t GetFriendCount() { return 0; }                 // neutral until online sessions
    virtual bool GetFriend(int32_t, tFEFriend*) { return false; }  // neutral until online sessions
};

// One column of the "Friends" table.
class cFEFriendsColumnSource : public cFEDataSource {
public:
    enum eColumn : int32_t { INDEX, ID, NAME, STATUS, INVITE_SENT, MESSAGE_SENT, VOICE_SENT, NUM_COLUMNS };
    // "Index", "ID", "Name", "Status", "InviteSent", "MessageSent", "VoiceSent".
    static const char* const COLUMN_NAMES[NUM_COLUMNS];
    static constexpr const char* TABLE_NAME = "Friends";
    static constexpr int32_t RING_SIZE = 10;

    // The source factory: a column's source for the table named "Friends" only, made in the heap; null
    // for another table or an unknown column.
    static cFEFriendsColumnSource* Create(const char* tableName, const char* columnName, int32_t heap);
    // The world the sources read; null puts back the neutral one (no friends).
    static void SetWorld(cFEFriendsWorld* world);

    explicit cFEFriendsColumnSource(int32_t column) : mColumn(column) {}
    int32_t GetColumn() const { return mColumn; }
    int32_t GetCount() const override;
    // The row's cell: integers for the index and the flags, texts for the name and the status. A text
    // stays valid until ten more texts of this column have been read.
    tFEDataValue GetValue(int32_t row, int32_t param) const override;

private:
    int32_t mColumn;
    // Sized for the longer of the two text columns, each text cut to its own column's width.
    mutable char mRing[RING_SIZE][tFEFriend::STATUS_LENGTH + 1] = {};
    mutable int32_t mNext = 0;
};

// The text rows of a list screen: up to ten values, each shown in its integer form (grouped by the
// separator of string 21 of the string table) or its text form as the list's mode says.
class cFEListTextSource : public cFEDataSource {
public:
    static constexpr int32_t NUM_SLOTS = 10;
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t ROW_STRING = 21;
    enum eMode : int32_t { MODE_INTEGER = 0, MODE_TEXT = 1 };

    explicit cFEListTextSource(int32_t mode) : mMode(mode) {}
    // The rows' values; at most ten are kept, a text cut to its slot. False for a row past the ten.
    bool SetRowValue(int32_t row, int32_t value);
    bool SetRowText(int32_t row, const char* text);
    void SetCount(int32_t count) { mCount = count < 0 ? 0 : (count > NUM_SLOTS ? NUM_SLOTS : count); }
    int32_t GetCount() const override { return mCount; }
    // The formatted row; "" past the end.
    tFEDataValue GetValue(int32_t row, int32_t param) const override;

private:
    int32_t mMode;
    int32_t mCount = 0;
    int32_t mValues[NUM_SLOTS] = {};
    char mSources[NUM_SLOTS][TEXT_LENGTH] = {};
    mutable char mTexts[NUM_SLOTS][TEXT_LENGTH] = {};
};

// The small callbacks the list and meter widgets of the screens hand their codes to.
namespace felistcallbacks {

constexpr int32_t CODE_SET_STATE = 16;
constexpr uint32_t STATE_ON_CODE = 9;
constexpr int32_t CODE_REFRESH = 8;

// Code 16 sets the widget's state to 9; true when it did.
bool SetStateOnCode(cFEWidget* widget, int32_t code);
// Code 8 goes to the refresh of the screen holding the widget; true when a screen got it.
bool RefreshScreenOnCode(cFEWidget* widget, int32_t code);
// The record at that index of a table of records of that size copied out; an index outside the table
// (or no table) copies nothing and gives false.
bool CopyRecord(const void* table, int32_t count, int32_t recordSize, int32_t index, void* out);

}  // namespace felistcallbacks
