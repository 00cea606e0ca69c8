// Models for prop tests, made without a device: named meshes, typed locators, animation records and
// bones, kept by the builder for as long as the model is used.
#pragma once

#include <cstring>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"

namespace testsupport {

// Collects a model's tables through chained calls and then hands out a model that points into
// them. The builder owns the data, so it has to be a named object that outlives the model; a
// temporary would be gone at the end of the statement.
class cPropModelBuilder {
public:
    // A bone's index is its place in the order of calls, starting at 0. Parents, locators and
    // animation records refer to bones by that number, and nothing here checks it.
    cPropModelBuilder& Bone(const char* name, int32_t parent, const COORD3& translation,
                            const QUAT& rotation = QUAT()) {
        tModelNode node;
        node.mNameHash = HashName(name);
        node.mParent = parent;
        node.mBindRotation = rotation;
        node.mBindTranslation = translation;
        mNodes.push_back(node);
        return *this;
    }
    // The hash and the text are stored separately and neither is derived from the other, so a test
    // that needs them to agree has to pass matching values.
    cPropModelBuilder& Locator(int32_t type, uint32_t nameHash, const COORD3& translation, int32_t bone = -1,
                               const char* text = "", const QUAT& rotation = QUAT()) {
        tModelLocator locator;
        locator.mType = type;
        locator.mNameHash = nameHash;
        // A shorter text is padded with zeros up to NAME_LENGTH.
        std::strncpy(locator.mName, text, tModelLocator::NAME_LENGTH);
        locator.mTranslation = translation;
        locator.mRotation = rotation;
        locator.mBone = bone;
        mLocators.push_back(locator);
        return *this;
    }
    // Both keys are stored as given, whereas bones and meshes hash the name they are passed.
    cPropModelBuilder& Animation(int32_t kind, uint32_t key, uint32_t secondKey, int32_t node = -1, int32_t rate = 0,
                                 bool enabled = true) {
        tModelAnimationRecord record;
        record.mKind = kind;
        record.mKey = key;
        record.mSecondKey = secondKey;
        record.mNode = node;
        record.mRate = rate;
        record.mEnabled = enabled;
        mRecords.push_back(record);
        return *this;
    }
    cPropModelBuilder& Mesh(const char* name, bool collision) {
        mMeshes.push_back(tModelMesh{HashName(name), collision, name});
        return *this;
    }
    // A mesh that shows damage, with its box and geometry count.
    cPropModelBuilder& DamageableMesh(const char* name, const COORD3& boxMin, const COORD3& boxMax,
                                      int32_t geometries, uint32_t flags = tModelMesh::FLAG_DAMAGEABLE) {
        tModelMesh mesh{HashName(name), false, name};
        // The given flags replace the default instead of adding to it, so leaving out
        // FLAG_DAMAGEABLE gives a mesh with a box and geometries that is not marked damageable.
        mesh.mFlags = flags;
        mesh.mBoxMin = boxMin;
        mesh.mBoxMax = boxMax;
        mesh.mNumGeometries = geometries;
        mMeshes.push_back(mesh);
        return *this;
    }
    cPropModelBuilder& Flags(uint32_t flags) {
        // Calls add up: Flags(1) followed by Flags(4) leaves 5.
        mFlags |= flags;
        return *this;
    }
    // The model over the builder's tables: valid while the builder lives and is not changed.
    cModel Build() const {
        cModel model(1, static_cast<int32_t>(mNodes.size()));
        // The model gets the address of the vector's storage. Adding another bone later may move
        // that storage, and a model built earlier would then point at freed memory; the same goes
        // for the three tables below.
        model.SetNodes(mNodes.data(), static_cast<int32_t>(mNodes.size()));
        model.SetLocators(mLocators.data(), static_cast<int32_t>(mLocators.size()));
        model.SetAnimationRecords(mRecords.data(), static_cast<int32_t>(mRecords.size()));
        model.SetMeshes(mMeshes.data(), static_cast<int32_t>(mMeshes.size()));
        // The flags are copied by value, so later calls to Flags do not reach this model.
        model.mFlags = mFlags;
        return model;
    }

private:
    std::vector<tModelNode> mNodes;
    std::vector<tModelLocator> mLocators;
    std::vector<tModelAnimationRecord> mRecords;
    std::vector<tModelMesh> mMeshes;
    uint32_t mFlags = 0;
};

}  // namespace testsupport
