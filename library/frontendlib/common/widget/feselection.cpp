// The selection: its keys, stepping over disabled indices, and the sources bound by name.
#include "library/frontendlib/common/widget/feselection.h"

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

namespace {

// Holds the index that value widgets share and tells the owner through Changed when it moves or
// its data is read again. SetValue stores the layout's names and limits, Bind turns the names into
// sources, and Clamp or OnDataChanged then takes the starting value from them. SetIndex and Step
// move the index afterwards, both using NextEnabled to pass over the disabled list.
constexpr uint32_t KEY_SIZE = HashName("Size");
constexpr uint32_t KEY_INIT = HashName("Init");
constexpr uint32_t KEY_DATA = HashName("Data");
constexpr uint32_t KEY_CUSTOM_DATA = HashName("CustomData");
constexpr uint32_t KEY_ZERO_VAL = HashName("ZeroVal");
constexpr uint32_t KEY_LOOP = HashName("Loop");

// The custom screens hand out their sources as data sources.
const cFEDataSource* Source(void* provider) { return static_cast<const cFEDataSource*>(provider); }

}  // namespace

bool cFESelection::SetValue(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    if (hash == KEY_SIZE) {
        SetCount(value.ToInt());
    } else if (hash == KEY_INIT) {
        mInitial = value.ToInt();
    } else if (hash == KEY_DATA) {
        value.CopyTo(mDataName, NAME_LENGTH);
    } else if (hash == KEY_CUSTOM_DATA) {
        value.CopyTo(mCustomName, NAME_LENGTH);
    } else if (hash == KEY_ZERO_VAL) {
        mZeroValue = value.ToInt();
    } else if (hash == KEY_LOOP) {
        mWrap = LayoutBool(value);
    } else {
        return false;
    }
    return true;
}

void cFESelection::Changed() {
    if (mOwner != nullptr) mOwner->OnSelectionChanged(this);
}

bool cFESelection::IsDisabled(int32_t index) const {
    for (int32_t i = 0; i < MAX_DISABLED && mDisabled[i] >= 0; ++i) {
        if (mDisabled[i] == index) return true;
        // The list is ascending and ends at -1, so a larger entry proves the index is absent.
        if (mDisabled[i] > index) return false;
    }
    return false;
}

void cFESelection::DisableIndex(int32_t index) {
    if (index < 0 || IsDisabled(index)) return;
    int32_t used = 0;
    while (used < MAX_DISABLED && mDisabled[used] >= 0) ++used;
    // A full list ignores the request.
    if (used >= MAX_DISABLED) return;
    int32_t at = used;
    // Larger entries shift up one place to keep the order: adding 3 to {1, 5} gives {1, 3, 5}. The
    // array has one slot more than MAX_DISABLED, so the terminator fits even after the last entry.
    while (at > 0 && mDisabled[at - 1] > index) {
        mDisabled[at] = mDisabled[at - 1];
        --at;
    }
    mDisabled[at] = index;
    mDisabled[used + 1] = -1;
}

void cFESelection::EnableIndex(int32_t index) {
    for (int32_t i = 0; i < MAX_DISABLED && mDisabled[i] >= 0; ++i) {
        if (mDisabled[i] != index) continue;
        // Each entry takes its successor, and the last one takes the -1, which ends the shortened
        // list.
        for (int32_t j = i; j < MAX_DISABLED && mDisabled[j] >= 0; ++j) mDisabled[j] = mDisabled[j + 1];
        return;
    }
}

// The first enabled index from `from` on in the direction, wrapping as the selection does; -1 when a
// full round finds none.
int32_t cFESelection::NextEnabled(int32_t from, bool up) const {
    const int32_t first = mMinimum;
    const int32_t last = GetLast();
    int32_t index = from;
    // Counts one try for each index from first to last, so the search ends even when all are
    // disabled. With range 0 to 3, wrap on and 3 disabled, a search up from 3 moves to 4, wraps to
    // 0 and returns 0.
    for (int32_t tried = 0; tried <= last - first; ++tried) {
        if (index > last || index < first) {
            if (!mWrap) return -1;
            index = index > last ? first : last;
        }
        if (!IsDisabled(index)) return index;
        index += up ? 1 : -1;
    }
    return -1;
}

void cFESelection::SetIndex(int32_t index, bool force) {
    if (IsDisabled(index)) {
        // The search goes upwards; if it finds nothing, the index stays and the owner is not told,
        // even when forced.
        const int32_t next = NextEnabled(index, true);
        if (next < 0) return;
        index = next;
    }
    if (index == mIndex && !force) return;
    mIndex = index;
    Changed();
}

void cFESelection::Step(bool up, int32_t steps) {
    int32_t index = mIndex;
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t from = index + (up ? 1 : -1);
        if (!mWrap && (from > GetLast() || from < mMinimum)) break;
        const int32_t next = NextEnabled(from, up);
        // NextEnabled returns the starting index when it is the only enabled one left in a full
        // circle. Without wrap, going up from 2 with 3 disabled and last in the range gives -1, so
        // the index stays at 2.
        if (next < 0 || next == index) break;
        index = next;
    }
    // However many steps were taken, the owner is told once, and not at all if the index ends
    // where it began.
    if (index == mIndex) return;
    mIndex = index;
    Changed();
}

void cFESelection::Bind(cFEWidget* owner, cFEScreen* screen) {
    mParam = screen != nullptr ? screen->mValue : 0;
    if (mCustomName[0] != '\0') {
        // The custom source comes first because its value replaces the screen's as the parameter
        // used to bind and read the data source.
        mCustom = Source(cFEScreen::BindCustomData(owner, mCustomName, mParam));
        if (mCustom != nullptr) mParam = mCustom->GetValue(0, mParam).mInteger;
    }
    if (mDataName[0] != '\0') {
        mData = Source(cFEScreen::BindCustomData(owner, mDataName, mParam));
        if (mData != nullptr) {
            mCount = mData->GetCount() > 0 ? mData->GetCount() : 0;
            mMinimum = mData->GetMinimum();
        }
    }
}

tFEDataValue cFESelection::GetSourceValue(int32_t index) const {
    // The custom source is not asked here; without a data source the index comes back as an
    // INTEGER, the default kind.
    if (mData != nullptr) return mData->GetValue(index, mParam);
    tFEDataValue value;
    value.mInteger = index;
    return value;
}

void cFESelection::OnDataChanged() {
    // Drops the earlier starting value, so the old one cannot override what the sources now give.
    mInitial = -1;
    if (mData != nullptr) {
        const tFEDataValue value = mData->GetValue(0, mParam);
        // A fraction or a text leaves the index as it is.
        if (value.mKind == tFEDataValue::INTEGER) {
            if (IsDisabled(value.mInteger)) {
                SetIndex(value.mInteger, false);
            } else if (value.mInteger != mIndex) {
                mIndex = value.mInteger;
                Changed();
            }
        }
    } else if (mCustom != nullptr) {
        mInitial = mCustom->GetValue(0, mParam).mInteger;
    }
    if (mInitial >= 0 && mInitial != mIndex) {
        // Reached with a custom source's value, since mInitial stays -1 otherwise. With first
        // index 1 and count 5 the last is 4, so a value of 9 becomes 4.
        const int32_t last = GetLast();
        mIndex = mInitial < mMinimum ? mMinimum : (mInitial > last ? last : mInitial);
    }
    // Runs even when the index is the same, because the value shown for it may have changed.
    Changed();
}

void cFESelection::Clamp() {
    // A starting value of 0 or more, from the "Init" key or an earlier read, keeps the source from
    // being asked. The data source goes before the custom one.
    if ((mData != nullptr || mCustom != nullptr) && mInitial < 0) {
        const cFEDataSource* source = mData != nullptr ? mData : mCustom;
        const tFEDataValue value = source->GetValue(0, mParam);
        if (value.mKind == tFEDataValue::INTEGER) mInitial = value.mInteger;
    }
    int32_t index = mInitial >= 0 ? mInitial : mIndex;
    const int32_t last = GetLast();
    index = index < mMinimum ? mMinimum : (index > last ? last : index);
    if (IsDisabled(index)) {
        // Forced, so the owner is told even if the next enabled index is the current one.
        SetIndex(index, true);
        return;
    }
    mIndex = index;
    Changed();
}
