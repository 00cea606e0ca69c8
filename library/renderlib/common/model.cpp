// Model resources and the instances made from them.
#include "library/renderlib/common/model.h"

cModel::cModel(int32_t numMaterials, int32_t numNodes)
    : mNumMaterials(numMaterials < 0 ? 0 : (numMaterials > MAX_MATERIALS ? MAX_MATERIALS : numMaterials)),
      mNumNodes(numNodes < 0 ? 0 : numNodes) {}

cTransModel::cTransModel(const cModel& model) : cModelInstance(model) {
    for (int32_t i = 0; i < model.GetNumMaterials(); ++i) mMaterialData[i] = model.GetMaterialData()[i];
}
