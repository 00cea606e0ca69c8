// The front end's shared services.
#include "source/common/fe/feservices.h"

#include <cstring>

#include "library/systemlib/common/ratingsystem.h"
#include "source/common/core/enginestartup.h"

namespace {
cFEServicesWorld gNeutralWorld;
cFEServicesWorld* gWorld = &gNeutralWorld;
bool gGameStateFlag = false;
}  // namespace

namespace feservices {

void SetWorld(cFEServicesWorld* world) { gWorld = world != nullptr ? world : &gNeutralWorld; }

const char* GetPeerDisplayName(int32_t maxLength, bool firstSlot) {
    const char* name = gWorld->GetSessionPeerName(firstSlot ? 0 : 1);
    if (name == nullptr || maxLength <= 0) return DEFAULT_PEER_NAME;
    // Shorter than the maximum: the name is looked at no further than that.
    const void* end = std::memchr(name, '\0', static_cast<size_t>(maxLength));
    return end != nullptr ? name : DEFAULT_PEER_NAME;
}

bool IsRatingRestricted() { return gRatingSystem != nullptr && gRatingSystem->GetContentVariant(); }

void SetGameStateFlag(bool on) { gGameStateFlag = on; }
bool IsGameStateFlagSet() { return gGameStateFlag; }

}  // namespace feservices
