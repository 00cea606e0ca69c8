// Render meshes: loading, the command list check and patch, copies, static drawing and the texture
// operations on strips.
#include "library/renderlib/nextgen/nextgenmesh.h"

tHWMaterial* tMeshModelContext::GetMaterial(int32_t slot) const {
    return slot >= 0 && slot < mNumMaterials && mMaterials ? mMaterials[slot] : nullptr;
}

int32_t tMeshModelContext::FindCombinedVertexBuffer(int32_t elementSize) const {
    for (int32_t i = 0; i < mNumCombinedVertexBuffers; ++i)
        if (mCombinedVertexBuffers[i].mElementSize == elementSize) return mCombinedVertexBuffers[i].mHandle;
    return -1;
}

int32_t tMeshModelContext::FindCombinedIndexBuffer(int32_t elementSize) const {
    for (int32_t i = 0; i < mNumCombinedIndexBuffers; ++i)
        if (mCombinedIndexBuffers[i].mElementSize == elementSize) return mCombinedIndexBuffers[i].mHandle;
    return -1;
}

bool ValidateMeshCommandList(const uint32_t*, uint32_t, uint32_t, tCommandListShape*, const char**) { return false; }
bool PatchMeshCommandList(uint32_t*, const tCommandListShape&, const tMeshResourceHandles&, const tMeshModelContext&,
                          const tHWMaterial*) {
    return false;
}
void RepatchCommandListTextures(uint32_t*, const tCommandListShape&, const tHWMaterial*) {}

cNextGenMesh::~cNextGenMesh() { Release(); }
void cNextGenMesh::Release() {}
bool cNextGenMesh::Load(cBigFile&, cBigFile&, const char*, cModel*, const tMeshModelContext&, uint32_t) {
    return false;
}
bool cNextGenMesh::LoadShared(cBigFile&, cBigFile&, const char*, cModel*, const tMeshModelContext&,
                              const cNextGenMesh&) {
    return false;
}
void cNextGenMesh::LoadCombinedVertexBuffers(cBigFile&, tBufferDescription*, int32_t, uint32_t) {}
void cNextGenMesh::ReleaseCombinedVertexBuffers(tBufferDescription*, int32_t) {}
void cNextGenMesh::LoadCombinedIndexBuffers(cBigFile&, const char*, tBufferDescription*, int32_t, uint32_t) {}
void cNextGenMesh::ReleaseCombinedIndexBuffers(tBufferDescription*, int32_t) {}
const tHWDrawInfo* cNextGenMesh::GetDrawInfo(int32_t strip) const {
    return strip >= 0 && strip < mNumStrips && mDrawInfos ? &mDrawInfos[strip] : nullptr;
}
int32_t cNextGenMesh::GetCommandWordCount() const {
    return mCommandWords && mOwnRegion >= -1 ? static_cast<int32_t>(mNumCommandWords) : 0;
}
int32_t cNextGenMesh::CopyCommandLists(tHWDrawInfo*, uint32_t*) const { return 0; }
void cNextGenMesh::RestoreCommandLists(tHWDrawInfo*) const {}
void cNextGenMesh::DrawStatic() const {}
bool cNextGenMesh::SetTextureByHash(tHWDrawInfo*, uint32_t, int32_t, const tMeshModelContext&) { return false; }
bool cNextGenMesh::SetTextureByHashOfOwner(uint32_t, int32_t, const tMeshModelContext&) { return false; }
void cNextGenMesh::SetStripTexture(tHWDrawInfo*, int32_t, int32_t, const tMeshModelContext&, int32_t) {}
bool cNextGenMesh::SetTextureByName(tHWDrawInfo*, const char*, int32_t, const tMeshModelContext&) { return false; }
void cNextGenMesh::SetTextureSlotHandle(int32_t, int32_t, const tMeshModelContext&) {}
void cNextGenMesh::ReplaceTextureState(tHWDrawInfo*, int32_t, int32_t) {}
void cNextGenMesh::ResolveTexturesByName(tHWDrawInfo*, const tMeshModelContext&, uint32_t, uint32_t) {}
void cNextGenMesh::ApplyTextureSet(tHWDrawInfo*, const tMeshModelContext&, int32_t) {}
int32_t cNextGenMesh::FindStripsWithTexture(const char*, const tRenderStrip**, int32_t) const { return 0; }
void cNextGenMesh::RepatchStripTextures(tHWDrawInfo&, const tHWMaterial*) {}
bool cNextGenMesh::UsesVertexBuffer(int32_t) const { return false; }
bool cNextGenMesh::UsesIndexBuffer(int32_t) const { return false; }
const tRenderStrip* cNextGenMesh::GetStrip(int32_t strip) const {
    return strip >= 0 && strip < mNumStrips && mStrips ? &mStrips[strip] : nullptr;
}
const tCommandListShape* cNextGenMesh::GetStripShape(int32_t strip) const {
    return strip >= 0 && strip < mNumStrips && mShapes ? &mShapes[strip] : nullptr;
}
const tBufferDescription* cNextGenMesh::GetVertexBuffer(int32_t n) const {
    return n >= 0 && n < mHeader.mNumVertexBuffers && mVertexBuffers ? &mVertexBuffers[n] : nullptr;
}
const tBufferDescription* cNextGenMesh::GetIndexBuffer(int32_t n) const {
    return n >= 0 && n < mHeader.mNumIndexBuffers && mIndexBuffers ? &mIndexBuffers[n] : nullptr;
}
int32_t cNextGenMesh::GetDeclaration(int32_t n) const {
    return n >= 0 && n < mHeader.mNumDeclarations && mDeclarations ? mDeclarations[n] : -1;
}
int32_t cNextGenMesh::GetInstanceSection(int32_t strip) const {
    return strip >= 0 && strip < mNumStrips && mInstanceSections ? mInstanceSections[strip] : -1;
}
int32_t cNextGenMesh::FindStripMaterialSlot(int32_t) const { return -1; }
