// The material-copy instance: an instance with its own material records.
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/model_local.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/debug.h"

// Gives an instance its own copies of the model's hardware material records. The base constructor
// first shares the source's table; this one then copies every record into one array, takes
// references on the constant sets the copies name and points mMaterialTable at them. When either
// allocation fails the instance goes on with the shared table. The destructor waits for the draws
// before it releases the constants and deletes the records.
cMaterialModel::cMaterialModel(const cModel* source, bool withPose) : cModel(source, withPose) {
    mKind = eKind::Material;
    if (source == nullptr || mNumHWMaterials <= 0 || mMaterialTable == nullptr) return;
    const eMemAnalysisPool pool = GetPool();
    cSubmitRender& render = cSubmitRender::Instance();
    mOwnMaterialTable = reinterpret_cast<tHWMaterial**>(
        modelinternal::TakePointerArray(ePointerArray::HWMaterial, mNumHWMaterials, pool));
    mOwnMaterials = new (pool, 0, MEM_PERM) tHWMaterial[mNumHWMaterials];
    if (mOwnMaterialTable == nullptr || mOwnMaterials == nullptr) {
        FreePointerArray(ePointerArray::HWMaterial, reinterpret_cast<void**>(mOwnMaterialTable));
        delete[] mOwnMaterials;
        mOwnMaterialTable = nullptr;
        mOwnMaterials = nullptr;
        return;
    }
    for (int32_t i = 0; i < mNumHWMaterials; ++i) {
        const tHWMaterial* material = mMaterialTable[i];
        // A null entry stays null, so the slot numbers agree with the source's table.
        mOwnMaterialTable[i] = material != nullptr ? &mOwnMaterials[i] : nullptr;
        if (material == nullptr) continue;
        mOwnMaterials[i] = *material;
        // The copy holds its own references on the material's constant sets.
        const int32_t environment = mOwnMaterials[i].GetEnvironmentSet();
        if (environment != -1 && render.GetShaderConstantSetStack() != nullptr)
            render.GetShaderConstantSetStack()->GetManager().AddReference(environment);
        const int32_t bound = GetMaterialConstantSetIndex(mOwnMaterials[i]);
        if (bound != -1 && render.GetShaderArchives() != nullptr)
            render.GetShaderArchives()->GetBoundConstantSets().AddReference(bound);
        // A material still waiting for its environment set: the copy waits for its own.
        if (material->mBuildLink.mQueued) render.QueueMaterialBuild(&mOwnMaterials[i]);
    }
    mMaterialTable = mOwnMaterialTable;
}

cMaterialModel::~cMaterialModel() {
    // A table that is set also means the records exist, since the constructor keeps both or
    // neither.
    if (mOwnMaterialTable != nullptr) {
        FreePointerArray(ePointerArray::HWMaterial, reinterpret_cast<void**>(mOwnMaterialTable));
        mOwnMaterialTable = nullptr;
        // The draw thread may still read the copies' constants.
        cDrawRender::WaitForAllDrawsFinished();
        // This also takes a copy that still waits for its environment set out of the build queue,
        // before its memory goes.
        for (int32_t i = 0; i < mNumHWMaterials; ++i) mOwnMaterials[i].ReleaseConstants();
        delete[] mOwnMaterials;
        mOwnMaterials = nullptr;
    }
    // The base destructor runs next and must not find a pointer to the freed table.
    mMaterialTable = nullptr;
}

// Asserts and changes nothing: the instance stays on its source with the copies made for it.
void cMaterialModel::Rebind(const cModel*) {
    dbAssertFailed("false && \"Not implemented for cMaterialModel.\"", "library/renderlib/common/materialmodel", 80);
}
