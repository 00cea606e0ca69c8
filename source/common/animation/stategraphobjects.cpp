// The state-graph objects' base and the float chooser entry.
#include "source/common/animation/stategraphobjects.h"

#include <cmath>

#include "library/systemlib/common/debug.h"

bool cChooserEntryFloat::ReadValue(float value) {
    if (std::isnan(value)) {
        dbLog("cChooserEntryFloat: a \"Value\" that is not a number is refused\n");
        return false;
    }
    mValue = value;
    return true;
}

int32_t CompareChooserEntryKey(const cChooserEntryFloat& a, const cChooserEntryFloat& b) {
    if (a.mValue < b.mValue) return -1;
    if (a.mValue == b.mValue) return 0;
    return 1;
}
