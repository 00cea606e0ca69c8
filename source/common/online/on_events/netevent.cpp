// The online event record and the texts and masks of the external family.
#include "source/common/online/on_events/netevent.h"

#include <cstdio>

#include "library/systemlib/common/memory.h"

namespace {

struct tTypeRow {
    const char* mFilter;
    const char* mType;
    const char* mDescription;
    uint32_t mMask;
};

// The table and the enum expand from the same list, so a type's number is its row:
// EVENT_TYPE_SOCKET is 25 in both. New types go into the list and nowhere else.
constexpr tTypeRow TYPE_ROWS[NUM_EXTERNAL_EVENT_TYPES] = {
#define GM_NET_EVENT_ROW(type, filter, mask, description) {#filter, #type, description, mask},
    GM_NET_EVENT_TYPES(GM_NET_EVENT_ROW)
#undef GM_NET_EVENT_ROW
};

// Checks each row at compile time. The socket row passes because 0x014 & 0x010 is 0x010; its
// further bit, 0x004, is allowed.
#define GM_NET_EVENT_CHECK(type, filter, mask, description) \
    static_assert(((mask) & (filter)) == (filter), "a type's mask holds its filter bit");
GM_NET_EVENT_TYPES(GM_NET_EVENT_CHECK)
#undef GM_NET_EVENT_CHECK

const char* const UNKNOWN = "Unknown";

}  // namespace

bool cNetEvent::Equals(const cNetEvent& other) const { return mType == other.mType && mValue == other.mValue; }

const char* cNetEvent::Describe() const {
    // Overwritten by the next call, so the text must be used or copied before another event is
    // described this way.
    static char text[DESCRIPTION_SIZE];
    std::snprintf(text, sizeof(text), "%s: %s: %s", GetFilterName(), GetTypeName(), GetDescription());
    return text;
}

const char* cNetEvent::GetFilterName() const { return IsValidType(mType) ? TYPE_ROWS[mType].mFilter : UNKNOWN; }

const char* cNetEvent::GetTypeName() const { return IsValidType(mType) ? TYPE_ROWS[mType].mType : UNKNOWN; }

const char* cNetEvent::GetDescription() const { return IsValidType(mType) ? TYPE_ROWS[mType].mDescription : UNKNOWN; }

uint32_t cNetEvent::GetMask() const { return GetTypeMask(mType); }

uint32_t cNetEvent::TakeMask() {
    // GetMask is virtual, so an online event fills this from its own table. Clone copies the kept
    // mask along with the other fields.
    if (mMask == -1) mMask = static_cast<int32_t>(GetMask());
    return static_cast<uint32_t>(mMask);
}

uint32_t cNetEvent::GetTypeMask(int32_t type) { return IsValidType(type) ? TYPE_ROWS[type].mMask : 0; }

cNetEvent* cNetEvent::Clone(int32_t heap) const { return new (MAP_NETWORK, heap, MEM_PERM) cNetEvent(*this); }
