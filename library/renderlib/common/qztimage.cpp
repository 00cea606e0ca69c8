// The .qzt image reader.
#include "library/renderlib/common/qztimage.h"

tQztSurface tQztImage::GetSurface(int32_t) const { return {}; }
bool HasQztSignature(const void*, size_t) { return false; }
tQztLevelCopy GetQztLevelCopy(int32_t, int32_t, int32_t, int32_t, int32_t) { return {}; }
int32_t GetQztFormatBits(int32_t) { return 0; }
bool IsQztBlockFormat(int32_t) { return false; }
bool ReadQztImage(const void*, size_t, tQztImage*, const char** reason) {
    if (reason) *reason = "not read";
    return false;
}
