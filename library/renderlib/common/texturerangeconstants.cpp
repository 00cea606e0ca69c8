// The residual range table of the residual-compressed textures.
#include "library/renderlib/common/texturerangeconstants.h"

#include <cstring>

cTextureRangeConstants::cTextureRangeConstants() = default;

void cTextureRangeConstants::Add(const float*, int32_t) {}
void cTextureRangeConstants::Remove(int32_t) {}
const float* cTextureRangeConstants::Find(int32_t) const { return nullptr; }
int32_t cTextureRangeConstants::FindSlot(int32_t) const { return -1; }
void cTextureRangeConstants::Clear() {
    for (tSlot& slot : mSlots) slot = tSlot{};
    mCount = 0;
}
