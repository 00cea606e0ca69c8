// Models and their instances: a loaded model holds the shared geometry and per-material data; an
// instance is what one object in the world draws, posed and lit on its own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// The per-material values an instance may change (colour, animated texture offsets).
struct tModelMaterialData {
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    float mTextureOffset[2] = {0.0f, 0.0f};
};

// A loaded model resource: what every instance of it shares.
class cModel {
public:
    static constexpr int32_t MAX_MATERIALS = 8;

    cModel() = default;
    explicit cModel(int32_t numMaterials, int32_t numNodes);

    int32_t GetNumMaterials() const { return mNumMaterials; }
    int32_t GetNumNodes() const { return mNumNodes; }
    const tModelMaterialData* GetMaterialData() const { return mMaterialData; }
    tModelMaterialData* GetMaterialData() { return mMaterialData; }

private:
    int32_t mNumMaterials = 0;
    int32_t mNumNodes = 0;
    tModelMaterialData mMaterialData[MAX_MATERIALS];
};

// One drawn copy of a model. An empty instance (no model) draws nothing.
class cModelInstance {
public:
    cModelInstance() = default;
    explicit cModelInstance(const cModel& model) : mModel(&model) {}
    virtual ~cModelInstance() = default;
    cModelInstance(const cModelInstance&) = delete;
    cModelInstance& operator=(const cModelInstance&) = delete;

    const cModel* GetModel() const { return mModel; }
    // The material data this instance draws with: its own copy, or the model's when shared.
    virtual const tModelMaterialData* GetMaterialData() const = 0;
    bool SharesMaterialData() const { return GetMaterialData() == (mModel ? mModel->GetMaterialData() : nullptr); }

    MATRIX44 mWorldMatrix;  // identity
    uint32_t mFlags = 0;

private:
    const cModel* mModel = nullptr;
};

// An instance with its own copy of the model's per-material data, so that it can be tinted and
// animated alone.
class cTransModel : public cModelInstance {
public:
    cTransModel() = default;
    explicit cTransModel(const cModel& model);
    const tModelMaterialData* GetMaterialData() const override { return GetModel() ? mMaterialData : nullptr; }

private:
    tModelMaterialData mMaterialData[cModel::MAX_MATERIALS];
};

// An instance that shares the model's per-material data: many copies of one model, drawn alike.
class cInstModel : public cModelInstance {
public:
    cInstModel() = default;
    explicit cInstModel(const cModel& model) : cModelInstance(model) {}
    const tModelMaterialData* GetMaterialData() const override {
        return GetModel() ? GetModel()->GetMaterialData() : nullptr;
    }
};
