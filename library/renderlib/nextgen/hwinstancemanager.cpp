// Hardware instancing: instance sections, their per-instance vertex buffers and declarations, and the
// patch that makes a copied strip list draw a section's instances.
#include "library/renderlib/nextgen/hwinstancemanager.h"

bool GetInstanceTypeFlag(int32_t, int32_t) { return false; }
int32_t GetInstanceVertexSize(int32_t) { return 0; }

tModelInstancing::~tModelInstancing() {}

void cHWInstanceManager::SetSourceModel(int32_t type, int32_t list, int32_t slot, cModel* model) {
    if (type < 0 || type >= NUM_INSTANCE_TYPES || list < 0 || list >= tInstanceSection::NUM_LISTS || slot < 0 ||
        slot >= SOURCE_MODELS_PER_LIST)
        return;
    mSourceModels[type][list][slot] = model;
}

cModel* cHWInstanceManager::GetSourceModel(int32_t type, int32_t list, int32_t slot) const {
    if (type < 0 || type >= NUM_INSTANCE_TYPES || list < 0 || list >= tInstanceSection::NUM_LISTS || slot < 0 ||
        slot >= SOURCE_MODELS_PER_LIST)
        return nullptr;
    return mSourceModels[type][list][slot];
}

bool cHWInstanceManager::Load(cBigFile&, cBigFile&, tModelInstancing&) { return true; }
void cHWInstanceManager::BuildSectionVertexBuffer(tInstanceSection&, const uint8_t*, uint32_t) {}
void cHWInstanceManager::Release(tModelInstancing&) {}
void cHWInstanceManager::PatchForInstancing(uint32_t*, uint32_t, const tInstanceSection&, int32_t) {}
int32_t cHWInstanceManager::CreateInstancingDeclaration(int32_t, int32_t) { return -1; }
int32_t cHWInstanceManager::BuildInstancingElements(int32_t, const graphics::tVertexElement*,
                                                    graphics::tVertexElement*) {
    return -1;
}
