// The render object's shader archive operations: naming and loading the seven archives at device
// creation, and the queries the draw side and the resource loaders make of the shader tables.
#include "library/renderlib/common/refmanagertable.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/renderlib/nextgen/shaderarchives.h"

// Sizes the shader tables and passes the render object's shader requests on to the archives object
// that GetShaderArchives returns. That object is fetched anew on each call and may be null, in
// which case loads return false and queries return a neutral value. Vertex declarations bring in a
// second manager with counted references: AcquireVertexDeclaration takes a reference for its
// caller, and a standard vertex format slot holds one until the slot is set again.
tShaderTableCapacities GetShaderTableCapacities() {
    tShaderTableCapacities capacities;
    capacities.mDefinitions = GetRefTableCapacity(eRefTable::CompiledShaderDefinitions);
    capacities.mVertexDefinitions = GetRefTableCapacity(eRefTable::CompiledVertexShaderDefinitions);
    capacities.mPixelDefinitions = GetRefTableCapacity(eRefTable::CompiledPixelShaderDefinitions);
    capacities.mBoundConstantSets = GetRefTableCapacity(eRefTable::BoundShaderConstantSets);
    capacities.mVertexShaders = GetRefTableCapacity(eRefTable::VertexShaders);
    capacities.mPixelShaders = GetRefTableCapacity(eRefTable::PixelShaders);
    const int32_t heapBytes = gRenderCapacities.mBoundShaderConstantSetHeapBytes;
    // A negative setting becomes 0, since a plain cast would turn -1 into 4294967295 bytes.
    capacities.mBoundConstantSetHeapBytes = heapBytes > 0 ? static_cast<uint32_t>(heapBytes) : 0;
    return capacities;
}

namespace {

bool LoadArchive(cShaderArchives* archives, eShaderArchive archive) {
    return archives != nullptr && archives->LoadArchive(archive);
}

}  // namespace

void cSubmitRender::SetShaderArchiveNames(const char* const* names) {
    // Without an archives object the names are dropped, not kept for later, so the object has to
    // exist before this call.
    if (cShaderArchives* archives = GetShaderArchives()) archives->SetArchiveNames(names);
}

bool cSubmitRender::HasShaderArchiveNames() const {
    const cShaderArchives* archives = GetShaderArchives();
    // The name of the Definitions archive stands for the whole set: if it is empty, the set counts
    // as unnamed whatever the other names hold.
    return archives != nullptr && archives->GetArchiveName(eShaderArchive::Definitions)[0] != '\0';
}

bool cSubmitRender::LoadShaderStringList() { return LoadArchive(GetShaderArchives(), eShaderArchive::StringList); }
bool cSubmitRender::LoadCompiledShaderDefinitions() {
    return LoadArchive(GetShaderArchives(), eShaderArchive::Definitions);
}
bool cSubmitRender::LoadCompiledVertexShaderDefinitions() {
    return LoadArchive(GetShaderArchives(), eShaderArchive::VertexDefinitions);
}
bool cSubmitRender::LoadCompiledPixelShaderDefinitions() {
    return LoadArchive(GetShaderArchives(), eShaderArchive::PixelDefinitions);
}
bool cSubmitRender::LoadVertexShaders() { return LoadArchive(GetShaderArchives(), eShaderArchive::VertexShaders); }
bool cSubmitRender::LoadPixelShaders() { return LoadArchive(GetShaderArchives(), eShaderArchive::PixelShaders); }

bool cSubmitRender::LoadBoundConstantSets() {
    cShaderArchives* archives = GetShaderArchives();
    // Without room for their values the sets are not loaded.
    if (!archives || archives->GetBoundConstantSets().GetHeapBytes() == 0) return false;
    return archives->LoadArchive(eShaderArchive::BoundConstantSets);
}

bool cSubmitRender::LoadShaderArchives(bool fixedFunction) {
    cShaderArchives* archives = GetShaderArchives();
    return archives != nullptr && archives->LoadAll(fixedFunction);
}

bool cSubmitRender::LoadBoundConstantSets(cBigFile& archive, int32_t* taken) {
    // Cleared before the archives are looked up, so a caller that gets false because there are
    // none still reads a defined count.
    if (taken) *taken = 0;
    cShaderArchives* archives = GetShaderArchives();
    return archives != nullptr && archives->LoadBoundConstantSets(archive, taken);
}

void cSubmitRender::UnloadBoundConstantSets(cBigFile& archive, int32_t taken) {
    if (cShaderArchives* archives = GetShaderArchives()) archives->UnloadBoundConstantSets(archive, taken);
}

int32_t cSubmitRender::SelectShaderPass(uint32_t definitionId, uint32_t shaderContext, bool exactKind) {
    cShaderArchives* archives = GetShaderArchives();
    return archives ? archives->SelectShaderPass(definitionId, shaderContext, exactKind) : -1;
}

int32_t cSubmitRender::GetNthMarkedPass(uint32_t definitionId, int32_t n) {
    cShaderArchives* archives = GetShaderArchives();
    // The fallback is 0 here but -1 in SelectShaderPass, so a test for a negative pass does not
    // reveal absent archives.
    return archives ? archives->GetNthMarkedPass(definitionId, n) : 0;
}

const cCompiledVertexShaderDefinition* cSubmitRender::GetVertexShaderDefinition(uint32_t definitionId, int32_t pass) {
    cShaderArchives* archives = GetShaderArchives();
    return archives ? archives->GetVertexShaderDefinition(definitionId, pass) : nullptr;
}

const tParticleShaderPass& cSubmitRender::GetParticleShaderPass(int32_t flags) const {
    const cShaderArchives* archives = GetShaderArchives();
    // The result is a reference, so the fallback has to be an object that outlives the call.
    return archives ? archives->GetParticleShaderPass(flags) : NO_PARTICLE_SHADER_PASS;
}

uint32_t cSubmitRender::FindShaderDefinition(const char* name) const {
    cShaderArchives* archives = GetShaderArchives();
    // A null name gives 0, the same answer as having no archives.
    return archives && name ? archives->GetDefinitions().FindByName(name) : 0;
}

// A handle other than -1 carries one reference, which the caller gives back through
// ReleaseVertexDeclaration.
int32_t cSubmitRender::AcquireVertexDeclaration(uint32_t definitionId, int32_t pass) {
    cShaderArchives* archives = GetShaderArchives();
    cVertexDeclarationManager* declarations = GetVertexDeclarationManager();
    // An id the tables do not hold would assert its way to the definition at index 0: callers that
    // draw debug geometry without the sample shaders get no declaration instead.
    if (!archives || !declarations || !archives->FindDefinition(definitionId)) return -1;
    const cCompiledVertexShaderDefinition* vertex = archives->GetVertexShaderDefinition(definitionId, pass);
    const int32_t handle = vertex ? vertex->GetVertexDeclaration() : -1;
    // Both checks come before the reference is counted, so a result of -1 never leaves one behind
    // to release.
    if (handle < 0 || !declarations->GetRecord(handle)) return -1;
    declarations->AddReference(handle);
    return handle;
}

void cSubmitRender::SetStandardVertexFormat(int32_t slot, uint32_t definitionId, int32_t pass) {
    if (slot < 0 || slot >= NUM_STANDARD_VERTEX_FORMATS) return;
    tStandardVertexFormat& format = mStandardVertexFormats[slot];
    // The slot's old reference goes back first, because the assignment below overwrites the only
    // handle the slot has for it.
    ReleaseVertexDeclaration(&format.mDeclaration);
    format.mDefinitionId = definitionId;
    format.mPass = pass;
    // This may store -1. The id and pass stay recorded even then, so a filled slot does not prove
    // that a declaration exists.
    format.mDeclaration = AcquireVertexDeclaration(definitionId, pass);
}

const cSubmitRender::tStandardVertexFormat& cSubmitRender::GetStandardVertexFormat(int32_t slot) const {
    // Static, so that the reference returned for a slot out of range stays valid after the call.
    static const tStandardVertexFormat NONE;
    return slot >= 0 && slot < NUM_STANDARD_VERTEX_FORMATS ? mStandardVertexFormats[slot] : NONE;
}
