// The game object factory that the props of a test are made from, made for the test when no other
// made it, and outliving the world whose props hold its objects.
#pragma once

#include "source/common/ai/environmentmanager/gameobjectfactory.h"

namespace testsupport {

struct tGameObjectFactoryScope {
    tGameObjectFactoryScope() : mOwn(cGameObjectFactory::Instance() == nullptr) {
        if (mOwn) cGameObjectFactory::CreateInstance();
    }
    ~tGameObjectFactoryScope() {
        if (mOwn) cGameObjectFactory::DestroyInstance();
    }
    tGameObjectFactoryScope(const tGameObjectFactoryScope&) = delete;
    tGameObjectFactoryScope& operator=(const tGameObjectFactoryScope&) = delete;
    bool mOwn;
};

}  // namespace testsupport
