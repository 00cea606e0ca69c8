// What the texture sets ask of the texture table: a texture's stored name and its hash, a release under a
// texture lock the caller holds, the lock itself and the sets' own assertion.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

namespace texturesetlocal {

// The texture's name as its record stores it ("" for no texture), and its HashDataCrc.
const char* GetTextureName(int32_t texture);
uint32_t GetTextureNameHash(int32_t texture);
// The texture manager's release without its own lock.
void ReleaseTextureUnlocked(int32_t texture);

// Holds the texture lock for a scope when asked to.
class cTextureLockScope {
public:
    explicit cTextureLockScope(bool take);
    ~cTextureLockScope();
    cTextureLockScope(const cTextureLockScope&) = delete;
    cTextureLockScope& operator=(const cTextureLockScope&) = delete;

private:
    cMutex* mLock = nullptr;
};

// The sets' assertions name their own source.
void AssertTextureSet(bool condition, const char* expression, int line);

}  // namespace texturesetlocal
