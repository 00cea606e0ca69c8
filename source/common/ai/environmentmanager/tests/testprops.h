// Props for tests: a dynamic prop of a name made in a manager's pool and put at a position.
#pragma once

#include "source/common/ai/environmentmanager/environmentmanager.h"

namespace testsupport {

inline cDynamicProp* MakeNamedProp(cEnvironmentManager& manager, const char* name, const COORD3& at) {
    tDynamicPropParams params;
    params.mName = name;
    params.mPosition = at;
    cDynamicProp* prop = manager.CreateDynamicProp(params);
    prop->mTransform->mPosition = at;
    return prop;
}

}  // namespace testsupport
