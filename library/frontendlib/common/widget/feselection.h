// The value model the widgets that show one of several values share (bitmap lists, meters, spin
// groups, text lists): an index between a first index and a count, a wrap rule, disabled indices, and
// the data sources a layout binds by name.
#pragma once

#include <cstdint>

class cTextKey;
class cTextSpan;
class cFEScreen;
class cFEWidget;

// One value of a data source: an integer, a fraction of the selection's range, or a text.
struct tFEDataValue {
    enum eKind : int32_t { INTEGER = 0, FRACTION = 1, TEXT = 2 };
    int32_t mKind = INTEGER;
    int32_t mInteger = 0;
    float mFraction = 0.0f;
    const char* mText = nullptr;
};

// What a custom screen hands out for a layout's "Data" or "CustomData" name.
class cFEDataSource {
public:
    virtual ~cFEDataSource() = default;
    virtual int32_t GetCount() const = 0;
    virtual int32_t GetMinimum() const { return 0; }
    virtual tFEDataValue GetValue(int32_t index, int32_t param) const = 0;
    // A value a widget edits, under a name the layout gives; the sources that take none ignore it.
    virtual void SetValue(uint32_t, int32_t) {}
};

class cFESelection;

// The widget a selection belongs to: told when the index or the data changed, so that it shows them.
class cFESelectionOwner {
public:
    virtual ~cFESelectionOwner() = default;
    virtual void OnSelectionChanged(cFESelection* selection) = 0;
};

class cFESelection {
public:
    static constexpr int32_t MAX_DISABLED = 40;
    static constexpr int32_t NAME_LENGTH = 32;

    explicit cFESelection(cFESelectionOwner* owner = nullptr) : mOwner(owner) { mDisabled[0] = -1; }

    // "Size", "Init", "Data", "CustomData", "ZeroVal" and "Loop"; false for any other key.
    bool SetValue(const cTextKey& key, const cTextSpan& value);

    virtual void SetCount(int32_t count) { mCount = count > 0 ? count : 0; }
    // A disabled index moves on to the next enabled one; the owner hears of a change, or of any call
    // when forced.
    void SetIndex(int32_t index, bool force);
    // Steps up (towards the count) or down, skipping disabled indices; past an end the index wraps with
    // "Loop" and stays otherwise; a full circle without an enabled index keeps the index.
    void Step(bool up, int32_t steps);
    void SelectNext() { Step(true, 1); }
    void SelectPrevious() { Step(false, 1); }
    // Up to 40 disabled indices, kept ascending.
    void DisableIndex(int32_t index);
    void EnableIndex(int32_t index);
    bool IsDisabled(int32_t index) const;
    void ClearDisabled() { mDisabled[0] = -1; }

    // When the owner is attached: the sources of the "CustomData" and "Data" names, asked of the custom
    // screens from the widget up; a data source gives the count and the first index.
    void Bind(cFEWidget* owner, cFEScreen* screen);
    // The value read again from the sources.
    void OnDataChanged();
    // The index kept within the first index and the last.
    void Clamp();
    // The source's value at the index (or the index itself without a source).
    tFEDataValue GetSourceValue(int32_t index) const;

    int32_t GetIndex() const { return mIndex; }
    int32_t GetMinimum() const { return mMinimum; }
    int32_t GetCount() const { return mCount; }
    // The last index a selection can take.
    int32_t GetLast() const { return mCount - 1 > mMinimum ? mCount - 1 : mMinimum; }
    int32_t GetInitial() const { return mInitial; }
    bool GetWrap() const { return mWrap; }
    int32_t GetZeroValue() const { return mZeroValue; }
    const cFEDataSource* GetDataSource() const { return mData; }
    bool HasCustomSource() const { return mCustom != nullptr; }
    const char* GetDataName() const { return mDataName; }
    // Spin groups chain the selections they step.
    cFESelection* mNextInGroup = nullptr;

private:
    void Changed();
    int32_t NextEnabled(int32_t from, bool up) const;

    cFESelectionOwner* mOwner;
    int32_t mIndex = 0;
    int32_t mMinimum = 0;
    int32_t mCount = 0;
    int32_t mInitial = -1;
    bool mWrap = false;
    const cFEDataSource* mData = nullptr;
    const cFEDataSource* mCustom = nullptr;
    int32_t mParam = 0;
    int32_t mZeroValue = 0;
    char mDataName[NAME_LENGTH] = {};
    char mCustomName[NAME_LENGTH] = {};
    int32_t mDisabled[MAX_DISABLED + 1];
};
