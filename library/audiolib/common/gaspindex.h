// The record readers of the vocal index tables ("rules.txt" and "stmts.txt" of the vocal archives): a
// table is a text whose header gives its record count (after a '*') and the size of a shared area of
// 16-bit ids (after a '^'), then one record per line. Every list a record reads goes into the shared
// area at its current position, so the lists of all records lie one after another in file order; the
// kind-B records also take slices of one process-wide table of 2048 name hashes. The tables come from
// data: nothing is read past the text, a list never takes more than its count or than the area holds,
// and the header's sizes are checked against the text before anything is allocated.
#pragma once

#include <cstdint>

class cBigFile;

// The shared id area a table's loader makes with the size its header gives.
class cGaspIdArea {
public:
    cGaspIdArea() = default;
    ~cGaspIdArea() { Destroy(); }
    cGaspIdArea(const cGaspIdArea&) = delete;
    cGaspIdArea& operator=(const cGaspIdArea&) = delete;
    bool Create(int32_t count);
    void Destroy();
    // The place of the next count ids, the area advanced past them; none when they do not fit.
    uint16_t* Take(int32_t count);
    int32_t GetUsed() const { return mUsed; }
    int32_t GetCapacity() const { return mCapacity; }

private:
    uint16_t* mIds = nullptr;
    int32_t mCapacity = 0;
    int32_t mUsed = 0;
};

// The text a reader walks: its end is the end of the table (nothing past it is read).
struct tGaspText {
    const char* mEnd = nullptr;
    // Set when a list did not fit the area: the table ends there.
    bool mFull = false;
};

// Kind A.
class tGaspIndexRecord {
public:
    tGaspIndexRecord() = default;
    virtual ~tGaspIndexRecord() = default;
    tGaspIndexRecord(const tGaspIndexRecord&) = delete;
    tGaspIndexRecord& operator=(const tGaspIndexRecord&) = delete;

    // Each reader returns the position at the end of the line it read.
    virtual const char* ReadLine(const char* at, tGaspText& text, cGaspIdArea& area);
    virtual const char* ReadWeight(const char* at, tGaspText& text);
    virtual const char* ReadWeightList(const char* at, tGaspText& text, cGaspIdArea& area);

    uint16_t GetValue() const { return mValue16; }
    uint16_t GetCount() const { return mListCount; }
    // The first list's entry (0 outside it).
    uint16_t GetEntry(int32_t index) const;
    uint16_t GetSecondEntry(int32_t index) const;
    uint16_t GetWeightEntry(int32_t index) const;

    uint32_t mValue32 = 0;
    uint8_t mCleared[2] = {};
    uint8_t mPercentage = 0;
    uint8_t mWeight = 0;
    uint16_t* mWeightList = nullptr;
    uint16_t mValue16 = 0;
    uint16_t mListCount = 0;
    uint16_t* mFirstList = nullptr;
    uint16_t* mSecondList = nullptr;
};

// Kind B: its first line's values and a slice of the shared name table.
class tGaspIndexRecordEx : public tGaspIndexRecord {
public:
    static constexpr int32_t NAME_TABLE_SIZE = 2048;
    static constexpr int32_t MAX_NAME = 127;

    tGaspIndexRecordEx();
    // The table goes with the last kind-B record, never under one that uses it.
    ~tGaspIndexRecordEx() override;

    // Two lines: the values, then the lists and the names.
    const char* ReadLine(const char* at, tGaspText& text, cGaspIdArea& area) override;
    // The hash of a name by its index; -1 outside its names or without names.
    int32_t GetNameHash(int32_t index) const;
    int32_t GetNameCount() const { return mNameCount; }
    // The slots of the shared name table in use (for the table's tests and listings).
    static int32_t GetNameTableUse();

    uint16_t mValues[5] = {};
    float mFloats[3] = {};
    int32_t mValueInt = 0;
    int32_t mNameCount = 0;
    int32_t* mNames = nullptr;
};

// An entry of the dispatcher's own tables, in either form.
struct tGaspIndexEntry {
    enum : uint8_t { FLAG_FIRST = 1, FLAG_SECOND = 2, FLAG_SECOND_FORM = 4 };

    // The first form; then the second form (a 32-bit value in place of the first list). Each returns
    // where it stopped.
    const char* Read(const char* at, tGaspText& text, cGaspIdArea& area);
    const char* ReadSecondForm(const char* at, tGaspText& text, cGaspIdArea& area);

    uint16_t mValue16 = 0;
    uint8_t mScaled = 0;
    uint8_t mFirstCount = 0;
    uint8_t mPercentage = 0;
    uint8_t mValue = 0;
    uint8_t mFlags = 0;
    uint8_t mSecondCount = 0;
    uint16_t* mFirstList = nullptr;
    uint32_t mValue32 = 0;
    uint16_t* mSecondList = nullptr;

private:
    const char* ReadTail(const char* at, tGaspText& text, cGaspIdArea& area);
};

// The pair record the dispatcher's loader fills.
struct tGaspIndexPair {
    int16_t mFirst = -1;
    int16_t mSecond = 0;
    uint32_t mToken = 0;
};

// A loaded table of records of one kind with its id area.
class cGaspIndexTable {
public:
    enum eKind { KIND_A, KIND_B, KIND_ENTRY, KIND_ENTRY_SECOND_FORM };

    cGaspIndexTable() = default;
    ~cGaspIndexTable() { Clear(); }
    cGaspIndexTable(const cGaspIndexTable&) = delete;
    cGaspIndexTable& operator=(const cGaspIndexTable&) = delete;

    // The file of the archive read as a table of the kind; a missing file (logged) leaves it empty. The
    // number of records read.
    int32_t Load(cBigFile& archive, const char* fileName, eKind kind);
    // A table text in memory (its size in bytes; it need not end in a terminator).
    int32_t LoadText(const char* data, uint32_t size, eKind kind);
    void Clear();

    int32_t GetCount() const { return mCount; }
    const tGaspIndexRecord* GetRecord(int32_t index) const;
    const tGaspIndexEntry* GetEntry(int32_t index) const;
    const cGaspIdArea& GetArea() const { return mArea; }

private:
    eKind mKind = KIND_A;
    int32_t mCount = 0;
    tGaspIndexRecord** mRecords = nullptr;
    tGaspIndexEntry* mEntries = nullptr;
    cGaspIdArea mArea;
};
