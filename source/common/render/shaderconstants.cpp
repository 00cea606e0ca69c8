// The shader constant manager; it keeps no constants until scenes render.
#include "source/common/render/shaderconstants.h"

#include <new>

#include "library/systemlib/common/memory.h"

namespace {
cProtoShaderConstantManager* gShaderConstants = nullptr;
}

cProtoShaderConstantManager* cProtoShaderConstantManager::Instance() { return gShaderConstants; }

cProtoShaderConstantManager* cProtoShaderConstantManager::Create() {
    if (!gShaderConstants) gShaderConstants = new (MAP_RENDER, 0, MEM_PERM) cProtoShaderConstantManager;
    return gShaderConstants;
}

void cProtoShaderConstantManager::Destroy() {
    delete gShaderConstants;
    gShaderConstants = nullptr;
}
