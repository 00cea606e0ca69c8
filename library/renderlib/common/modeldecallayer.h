// A model's decal-layer draws: the skinned decal layers draw a stained model a layer at a time, each
// layer a set of its meshes, once into the layer's texture and once blended over the surface.
#pragma once

#include <cstdint>

class cModel;
class cAnimationPoseBuffer;
struct tNamePatternMask;

// The pixel-shader passes a layer draw selects through the draw tag: the layer drawn in the model's
// texture space into the current target, and the layer texture blended over the surface.
constexpr int32_t DECAL_LAYER_TEXTURE_SPACE_PASS = 4;
constexpr int32_t DECAL_LAYER_SURFACE_PASS = 5;
// The sampler names the layer passes read: the layer texture over the surface and the projection's
// decal texture in texture space. A layered model's strips bind them as dynamic textures.
constexpr const char* DECAL_LAYER_TEXTURE_SAMPLER = "gSkinnedDecalLayerTexture";
constexpr const char* DECAL_LAYER_PROJECTION_SAMPLER = "gSkinnedDecalTexture";

// The draw tag of a layer pass while it lives (a pass below 0 keeps the current tag), the previous tag
// back after.
class cDecalLayerPassTag {
public:
    explicit cDecalLayerPassTag(int32_t pass);
    ~cDecalLayerPassTag();
    cDecalLayerPassTag(const cDecalLayerPassTag&) = delete;
    cDecalLayerPassTag& operator=(const cDecalLayerPassTag&) = delete;

private:
    uint32_t mSaved = 0;
};

// The meshes (of the first 64) whose name's mask in the table shares a bit with the rows.
uint64_t GetDecalLayerMeshes(const cModel& model, const tNamePatternMask* table, int32_t count, uint64_t rows);

// The model drawn with only the set's meshes (the others left out for this draw alone, every mesh's own
// flags kept) under the draw tag of the pass (-1 keeps the current tag). What cModel::Draw reports; 0
// for an empty set.
uint32_t DrawDecalLayer(cModel& model, const cAnimationPoseBuffer* pose, uint64_t meshes, int32_t pass,
                        int32_t passType);
