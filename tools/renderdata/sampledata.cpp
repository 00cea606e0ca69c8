// The render sample data: the system textures the renderer loads at start-up, the target marker's
// picture, the texture set of the first drawn frame and the zones' common texture set, all drawn here
// from simple patterns.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/shaderlib/common/shaderdefine.h"
#include "library/systemlib/common/hash.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/renderdata/renderdata_local.h"

namespace renderdata {

namespace {

tPixels Checker(int32_t size, int32_t square, uint32_t first, uint32_t second) {
    tPixels pixels(static_cast<size_t>(size) * size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) pixels[y * size + x] = ((x / square + y / square) & 1) ? second : first;
    return pixels;
}

// Red, green and blue growing across, down and along the diagonal.
tPixels Gradient(int32_t size) {
    tPixels pixels(static_cast<size_t>(size) * size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / (size - 1)),
                           g = static_cast<uint32_t>(y * 255 / (size - 1));
            const uint32_t b = static_cast<uint32_t>((x + y) * 255 / (2 * size - 2));
            pixels[y * size + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

// Red and white rings, transparent outside the outer ring.
tPixels Bullseye(int32_t size) {
    tPixels pixels(static_cast<size_t>(size) * size);
    const float centre = (static_cast<float>(size) - 1.0f) / 2.0f, ring = static_cast<float>(size) / 10.0f;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const float distance = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            const int32_t band = static_cast<int32_t>(distance / ring);
            uint32_t texel = (band & 1) ? 0xFFFFFFFFu : 0xFFD01010u;
            if (band >= 5) texel = 0x00000000u;
            pixels[y * size + x] = texel;
        }
    return pixels;
}

tNamedImage Named(const char* name, const tQztFile& image) { return {name, QztBytes(image)}; }

// ---- Sample model geometry ----

void PutIndex(tBytes& bytes, uint32_t index) {
    bytes.push_back(static_cast<uint8_t>(index));
    bytes.push_back(static_cast<uint8_t>(index >> 8));
}

// Vertices of the static layout (position, normal, texture coordinate) and, skinned, blend weights,
// blend indices and a colour after them.
struct tSampleVertex {
    float mPosition[3];
    float mNormal[3];
    float mUV[2];
    uint8_t mBone = 0;
};
tBytes VertexBytes(const std::vector<tSampleVertex>& vertices, bool skinned) {
    tBytes bytes;
    for (const tSampleVertex& vertex : vertices) {
        for (float value : vertex.mPosition) AppendF32(bytes, value);
        for (float value : vertex.mNormal) AppendF32(bytes, value);
        for (float value : vertex.mUV) AppendF32(bytes, value);
        if (!skinned) continue;
        for (uint8_t weight : {uint8_t{255}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) bytes.push_back(weight);
        for (uint8_t bone : {vertex.mBone, uint8_t{0}, uint8_t{0}, uint8_t{0}}) bytes.push_back(bone);
        for (uint8_t colour : {uint8_t{255}, uint8_t{255}, uint8_t{255}, uint8_t{255}}) bytes.push_back(colour);
    }
    return bytes;
}

// An axis-aligned box of four vertices a face, as two triangles a face.
void AddBox(std::vector<tSampleVertex>& vertices, tBytes& indices, const float lo[3], const float hi[3],
            uint8_t bone = 0) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        for (int32_t side = 0; side < 2; ++side) {
            const uint32_t first = static_cast<uint32_t>(vertices.size());
            const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int32_t corner = 0; corner < 4; ++corner) {
                tSampleVertex vertex{};
                vertex.mPosition[axis] = side ? hi[axis] : lo[axis];
                vertex.mPosition[u] = (corner == 1 || corner == 2) ? hi[u] : lo[u];
                vertex.mPosition[v] = corner >= 2 ? hi[v] : lo[v];
                vertex.mNormal[axis] = side ? 1.0f : -1.0f;
                vertex.mUV[0] = (corner == 1 || corner == 2) ? 1.0f : 0.0f;
                vertex.mUV[1] = corner >= 2 ? 1.0f : 0.0f;
                vertex.mBone = bone;
                vertices.push_back(vertex);
            }
            const uint32_t order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
            for (uint32_t corner : order[side]) PutIndex(indices, first + corner);
        }
    }
}

// A mesh of one strip over its own vertex and index buffers.
tModelMeshFile BoxMesh(const char* name, const float lo[3], const float hi[3], int32_t material, uint32_t stripFlags,
                       bool skinned = false, int32_t nodeCount = 1) {
    tModelMeshFile mesh;
    mesh.mName = name;
    std::vector<tSampleVertex> vertices;
    tBytes indices;
    AddBox(vertices, indices, lo, hi);
    if (skinned) {
        // The upper half of the box rides on the second bone.
        for (tSampleVertex& vertex : vertices) vertex.mBone = vertex.mPosition[1] > (lo[1] + hi[1]) / 2 ? 1 : 0;
    }
    mesh.mVertexBuffers.push_back({skinned ? 44 : 32, VertexBytes(vertices, skinned)});
    mesh.mIndexBuffers.push_back({2, indices});
    mesh.mDeclarations.push_back(skinned ? SkinnedVertexDeclaration() : StaticVertexDeclaration());
    tModelStripFile strip;
    strip.mMaterial = material;
    strip.mFlags = stripFlags;
    strip.mNodeCount = nodeCount;
    strip.mCommands =
        StripCommands(0, 0, 0, static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size() / 2));
    mesh.mStrips.push_back(strip);
    for (int32_t i = 0; i < 3; ++i) {
        mesh.mBoxMin[i] = lo[i];
        mesh.mBoxMax[i] = hi[i];
    }
    return mesh;
}

tModelMaterialFile Material(const char* texture) {
    tModelMaterialFile material;
    material.mSlots.push_back({texture});
    return material;
}

tModelNodeFile Node(const char* name, int32_t parent, float x, float y, float z) {
    tModelNodeFile node;
    node.mName = name;
    node.mParent = parent;
    node.mTranslation[0] = x;
    node.mTranslation[1] = y;
    node.mTranslation[2] = z;
    return node;
}

tModelLocatorFile Locator(const char* name, int32_t type, float x, float y, float z, int32_t node = -1) {
    tModelLocatorFile locator;
    locator.mNameHash = HashName(name);
    locator.mName = name;
    locator.mType = type;
    locator.mTranslation[0] = x;
    locator.mTranslation[1] = y;
    locator.mTranslation[2] = z;
    locator.mNode = node;
    return locator;
}

constexpr uint32_t STRIP_TRANSLUCENT = 1u << 12;

}  // namespace

namespace {

void NodeBindPosition(const tModelFile& model, int32_t node, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    // The sample rigs' nodes are unturned: a node's bind position is the sum of the translations up its
    // chain (bounded by the node count, so a looped chain ends).
    for (size_t steps = 0; node >= 0 && node < static_cast<int32_t>(model.mNodes.size()) && steps <= model.mNodes.size();
         ++steps) {
        const tModelNodeFile& record = model.mNodes[static_cast<size_t>(node)];
        for (int32_t a = 0; a < 3; ++a) out[a] += record.mTranslation[a];
        node = record.mParent;
    }
}

}  // namespace

tModelMeshFile SkinnedBoxMesh(const tModelFile& model, const char* name, const float boneLo[3], const float boneHi[3],
                              int32_t material, int32_t node) {
    // The box is given in its bone's space and written in the model's, where the bind pose puts it: the
    // skin matrices take it back through the inverse bind pose.
    float at[3];
    NodeBindPosition(model, node, at);
    const float lo[3] = {boneLo[0] + at[0], boneLo[1] + at[1], boneLo[2] + at[2]};
    const float hi[3] = {boneHi[0] + at[0], boneHi[1] + at[1], boneHi[2] + at[2]};
    tModelMeshFile mesh = BoxMesh(name, lo, hi, material, 0, false);
    std::vector<tSampleVertex> vertices;
    tBytes indices;
    AddBox(vertices, indices, lo, hi, 0);
    mesh.mVertexBuffers[0] = {44, VertexBytes(vertices, true)};
    mesh.mDeclarations[0] = SkinnedVertexDeclaration();
    mesh.mStrips[0].mFirstNode = node;
    mesh.mStrips[0].mNodeCount = 1;
    mesh.mNode = node;
    return mesh;
}

const char* const SAMPLE_MODEL_PATHS[5] = {
    "data/models/environment/props/crate.big", "data/models/characters/zombie.big",
    "data/models/environment/props/glasscase.big", "data/models/environment/zone_floor.big",
    "data/models/environment/skybox.big"};

namespace {

// A prop model of one box on a root node, drawn and colliding alike: "<name>_root", "<name>" and
// "<name>_collision".
tModelFile BoxPropModel(const std::string& name, const float lo[3], const float hi[3]) {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_floor"));
    model.mNodes.push_back(Node((name + "_root").c_str(), -1, 0.0f, 0.0f, 0.0f));
    model.mMeshes.push_back(BoxMesh(name.c_str(), lo, hi, 0, 0));
    tModelMeshFile collision = BoxMesh((name + "_collision").c_str(), lo, hi, -1, 0);
    collision.mCollision = true;
    model.mMeshes.push_back(collision);
    return model;
}

}  // namespace

tModelFile SampleStaticProp() {
    const float lo[3] = {-0.5f, 0.0f, -0.5f}, hi[3] = {0.5f, 1.0f, 0.5f};
    tModelFile model = BoxPropModel("crate", lo, hi);
    model.mLocators.push_back(Locator("effect_top", 1, 0.0f, 1.0f, 0.0f, 0));
    return model;
}

const char* const SAMPLE_LAUNCHER_PATH = "data/models/environment/props/launcher.big";

tModelFile SampleLauncher() {
    const float lo[3] = {-0.6f, 0.0f, -0.6f}, hi[3] = {0.6f, 2.0f, 0.6f};
    tModelFile model = BoxPropModel("launcher", lo, hi);
    // The launched zombie appears a metre below the node, so the node stands clear above the post.
    model.mLocators.push_back(Locator("launch", 0, 0.0f, 3.2f, 0.0f, 0));
    // Its +z axis points up, the way the launch effect fires: a quarter turn about x.
    model.mLocators.back().mRotation[0] = -0.70710677f;
    model.mLocators.back().mRotation[3] = 0.70710677f;
    return model;
}

const char* const SAMPLE_WEAPON_PATH = "data/models/weapons/sampleweapon.big";

tModelFile SampleWeapon() {
    // A hand-sized box, so that a held weapon stays clear of the line its shots take from the holder.
    const float lo[3] = {-0.05f, 0.0f, -0.15f}, hi[3] = {0.05f, 0.15f, 0.15f};
    tModelFile model = BoxPropModel("weapon", lo, hi);
    // The grip (the right hand's hold, type 9) on the back face, the launch point (type 15) on the front.
    model.mLocators.push_back(Locator("grip", 9, 0.0f, 0.075f, -0.15f, 0));
    // The model carries no axes flag, so its hold locators are read a quarter turn about x from the
    // hand's frame: the grip turns that back, and the weapon points along the hand.
    model.mLocators.back().mRotation[0] = 0.70710677f;
    model.mLocators.back().mRotation[3] = 0.70710677f;
    // A prop is held by the locator of its hold type that goes by the prop's hold name, none by default.
    model.mLocators.back().mNameHash = 0;
    model.mLocators.push_back(Locator("muzzle", 15, 0.0f, 0.075f, 0.15f, 0));
    return model;
}

const char* const SAMPLE_CART_PATH = "data/models/environment/props/cart.big";

tModelFile SampleCart() {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_floor"));
    model.mNodes.push_back(Node("cart_root", -1, 0.0f, 0.0f, 0.0f));
    // A pushable finds its two bodies among its model's meshes by these names; the handle stands clear
    // of the basket, so the two never touch.
    const float basketLo[3] = {-0.4f, 0.2f, -0.6f}, basketHi[3] = {0.4f, 1.0f, 0.6f};
    const float handleLo[3] = {-0.4f, 1.05f, 0.65f}, handleHi[3] = {0.4f, 1.15f, 0.75f};
    model.mMeshes.push_back(BoxMesh("COL_MAINShape", basketLo, basketHi, 0, 0));
    model.mMeshes.push_back(BoxMesh("COL_PUSHShape", handleLo, handleHi, 0, 0));
    return model;
}

const char* const SAMPLE_VAN_PATH = "data/models/environment/props/van.big";

tModelFile SampleVan() {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_floor"));
    model.mNodes.push_back(Node("van_root", -1, 0.0f, 0.0f, 0.0f));
    // The chassis is the model's bounding box record: three half extents about the origin.
    const float half[3] = {0.9f, 0.5f, 2.0f};
    const float lo[3] = {-half[0], -half[1], -half[2]};
    model.mMeshes.push_back(BoxMesh("van_body", lo, half, 0, 0));
    tBytes box;
    for (float extent : half) {
        uint32_t bits = 0;
        std::memcpy(&bits, &extent, 4);
        for (int32_t i = 0; i < 4; ++i) box.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    model.mEntries.push_back({"_BOUNDINGBOX_", box, true});
    // Each wheel's suspension starts at its locator (types 31 to 34) and runs straight down to its
    // bone; the prop finds the wheel bones under its own name, the placement's "MenuVan".
    const char* const bones[4] = {"car_frontwheel_left", "car_frontwheel_right", "car_rearwheel_left",
                                  "car_rearwheel_right"};
    for (int32_t wheel = 0; wheel < 4; ++wheel) {
        const float x = (wheel & 1) != 0 ? -0.8f : 0.8f;
        const float z = wheel < 2 ? 1.5f : -1.5f;
        const std::string bone = std::string("MenuVan.") + bones[wheel];
        model.mNodes.push_back(Node(bone.c_str(), 0, x, -0.6f, z));
        const std::string locator = std::string("wheel_hardpoint_") + std::to_string(wheel);
        model.mLocators.push_back(Locator(locator.c_str(), 31 + wheel, x, -0.2f, z, 0));
    }
    return model;
}

tModelFile SampleCharacter() {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_wall"));
    model.mNodes.push_back(Node("pelvis", -1, 0.0f, 1.0f, 0.0f));
    model.mNodes.push_back(Node("spine", 0, 0.0f, 0.4f, 0.0f));
    model.mNodes.push_back(Node("head", 1, 0.0f, 0.5f, 0.0f));
    const float lo[3] = {-0.3f, 0.0f, -0.2f}, hi[3] = {0.3f, 1.8f, 0.2f};
    tModelMeshFile body = BoxMesh("zombie_body", lo, hi, 0, 0, true, 3);
    body.mFlags = modelarchive::MDFLAG_ALWAYS_POSER;
    model.mMeshes.push_back(body);
    model.mLocators.push_back(Locator("head_locator", 2, 0.0f, 0.1f, 0.0f, 2));
    model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleCharacterChannelInfo(), false});
    return model;
}

const char* const SAMPLE_CUT_ZOMBIE_PATH = "data/models/characters/zombie_cut.big";

tModelFile SampleCutZombie() {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_wall"));
    // Parent-relative offsets; the chains of the six body segments as the cut search walks them.
    struct tBone {
        const char* mName;
        int32_t mParent;
        float mX, mY, mZ;
    };
    static const tBone BONES[29] = {
        {"root", -1, 0.0f, 0.0f, 0.0f},        {"pelvis", 0, 0.0f, 1.0f, 0.0f},
        {"hips", 1, 0.0f, 0.0f, 0.0f},         {"thigh_a", 1, 0.15f, 0.0f, 0.0f},
        {"knee_a", 3, 0.0f, -0.45f, 0.0f},     {"foot_a", 4, 0.0f, -0.45f, 0.0f},
        {"thigh_b", 1, -0.15f, 0.0f, 0.0f},    {"knee_b", 6, 0.0f, -0.45f, 0.0f},
        {"foot_b", 7, 0.0f, -0.45f, 0.0f},     {"spine_0", 1, 0.0f, 0.1f, 0.0f},
        {"spine_1", 9, 0.0f, 0.1f, 0.0f},      {"spine_2", 10, 0.0f, 0.1f, 0.0f},
        {"spine_3", 11, 0.0f, 0.1f, 0.0f},     {"chest", 12, 0.0f, 0.1f, 0.0f},
        {"neck", 13, 0.0f, 0.1f, 0.0f},        {"head", 14, 0.0f, 0.1f, 0.0f},
        {"clavicle_a", 13, 0.1f, 0.0f, 0.0f},  {"shoulder_a", 16, 0.1f, 0.0f, 0.0f},
        {"upperarm_a", 17, 0.05f, -0.05f, 0.0f}, {"elbow_a", 18, 0.05f, -0.15f, 0.0f},
        {"forearm_a", 19, 0.05f, -0.15f, 0.0f}, {"wrist_a", 20, 0.03f, -0.15f, 0.0f},
        {"hand_a", 21, 0.02f, -0.1f, 0.0f},    {"clavicle_b", 13, -0.1f, 0.0f, 0.0f},
        {"upperarm_b", 23, -0.15f, -0.05f, 0.0f}, {"elbow_b", 24, -0.05f, -0.15f, 0.0f},
        {"forearm_b", 25, -0.05f, -0.15f, 0.0f}, {"wrist_b", 26, -0.03f, -0.15f, 0.0f},
        {"hand_b", 27, -0.02f, -0.1f, 0.0f},
    };
    for (const tBone& bone : BONES) model.mNodes.push_back(Node(bone.mName, bone.mParent, bone.mX, bone.mY, bone.mZ));
    // One box per body part, named as the part-name table of the zombie renderer reads them, each given in
    // its node's own space.
    struct tPart {
        const char* mName;
        int32_t mNode;
        float mLo[3], mHi[3];
    };
    static const tPart PARTS[6] = {
        {"zombie_torso", 9, {-0.2f, -0.15f, -0.12f}, {0.2f, 0.55f, 0.12f}},
        {"zombie_head", 15, {-0.1f, 0.0f, -0.1f}, {0.1f, 0.22f, 0.1f}},
        {"zombie_arm_b", 24, {-0.06f, -0.55f, -0.06f}, {0.06f, 0.0f, 0.06f}},
        {"zombie_arm_a", 18, {-0.06f, -0.55f, -0.06f}, {0.06f, 0.0f, 0.06f}},
        {"zombie_leg_b", 6, {-0.08f, -0.95f, -0.08f}, {0.08f, 0.0f, 0.08f}},
        {"zombie_leg_a", 3, {-0.08f, -0.95f, -0.08f}, {0.08f, 0.0f, 0.08f}},
    };
    for (const tPart& part : PARTS) {
        tModelMeshFile mesh = SkinnedBoxMesh(model, part.mName, part.mLo, part.mHi, 0, part.mNode);
        // Outside faces counterclockwise on screen: the winding the capping stencil of a cut reads, which
        // marks where a plane lets the inside of a part show (the inside faces turn clockwise).
        for (tModelBufferFile& buffer : mesh.mIndexBuffers)
            for (size_t at = 0; at + 6 <= buffer.mData.size(); at += 6) {
                std::swap(buffer.mData[at + 2], buffer.mData[at + 4]);
                std::swap(buffer.mData[at + 3], buffer.mData[at + 5]);
            }
        model.mMeshes.push_back(mesh);
    }
    BindStripsToShader(model, "SkinnedStrip");
    DrawStripsSolid(model);
    return model;
}

tModelFile SampleTranslucentModel() {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_floor"));
    model.mMaterials.push_back(Material("zone_wall"));
    model.mNodes.push_back(Node("glasscase_root", -1, 0.0f, 0.0f, 0.0f));
    const float baseLo[3] = {-0.6f, 0.0f, -0.6f}, baseHi[3] = {0.6f, 0.2f, 0.6f};
    const float glassLo[3] = {-0.5f, 0.2f, -0.5f}, glassHi[3] = {0.5f, 1.2f, 0.5f};
    model.mMeshes.push_back(BoxMesh("glasscase_base", baseLo, baseHi, 0, 0));
    tModelMeshFile glass = BoxMesh("glasscase_glass", glassLo, glassHi, 1, STRIP_TRANSLUCENT);
    glass.mFlags = modelarchive::MDFLAG_TRANSLUCENT_GROUP;
    model.mMeshes.push_back(glass);
    return model;
}

tModelFile SampleZoneModel() {
    tModelFile model;
    model.mMaterials.push_back(Material("zone_floor"));
    model.mNodes.push_back(Node("zone_root", -1, 0.0f, 0.0f, 0.0f));
    const float lo[3] = {-20.0f, -0.1f, -20.0f}, hi[3] = {20.0f, 0.0f, 20.0f};
    model.mMeshes.push_back(BoxMesh("zone_floor", lo, hi, 0, 0));
    model.mLocators.push_back(Locator("spawn_a", 3, -5.0f, 0.0f, 0.0f));
    model.mLocators.push_back(Locator("spawn_b", 3, 5.0f, 0.0f, 0.0f));
    // A wall panel's mirror, facing back into the zone.
    model.mMirrors.push_back(tModelMirrorFile{{0.0f, 1.0f, 9.85f}, {0.0f, 0.0f, -1.0f}, 3.0f, 2.0f, 1});
    return model;
}

tModelFile SampleSkyModel() {
    tModelFile model;
    model.mMaterials.push_back(Material("sky"));
    model.mNodes.push_back(Node("sky_root", -1, 0.0f, 0.0f, 0.0f));
    const float lo[3] = {-500.0f, -500.0f, -500.0f}, hi[3] = {500.0f, 500.0f, 500.0f};
    model.mMeshes.push_back(BoxMesh("sky_dome", lo, hi, 0, 0));
    // Seen from inside: the dome's colours come from the hour's sky colours by height.
    BindStripsToShader(model, "Skybox");
    // It lies on the far plane behind everything drawn before it, and writes no depth of its own.
    const uint32_t drawState[2] = {MakeDrawStateA(BLEND_MODE_OFF, BLEND_FACTOR_ONE, BLEND_FACTOR_ZERO, false, 0xFu, 0u),
                                   MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_ALWAYS, 0u)};
    for (tModelStripFile& strip : model.mMeshes[0].mStrips)
        strip.mCommands.insert(strip.mCommands.begin(), {MakeCommand(SET_DRAW_STATE, drawState[0]), drawState[1]});
    return model;
}

// A white disc whose alpha falls off smoothly to nothing at its rim.
static tPixels SoftDisc(int32_t size) {
    tPixels pixels(static_cast<size_t>(size) * size);
    const float centre = (static_cast<float>(size) - 1.0f) / 2.0f;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / (centre + 1.0f);
            const float a = d >= 1.0f ? 0.0f : (1.0f - d * d) * (1.0f - d * d);
            pixels[y * size + x] = (static_cast<uint32_t>(std::lround(a * 255.0f)) << 24) | 0xFFFFFFu;
        }
    return pixels;
}

const char* const SAMPLE_SKY_TEXTURE_SET_PATH = "data/models/environment/skybox.tex";
const char* const SAMPLE_SUN_TEXTURE_PATH = "data/misc/textures/sun.qzt";

const char* const SAMPLE_ANIMATED_SIGN_PATH = "data/models/environment/props/sign.big";
const char* const SAMPLE_BLEND_SHAPES_PATH = "data/models/characters/zombie_blendshapes.big";

tModelFile SampleAnimatedSign() {
    using namespace graphics;
    tModelFile model;
    model.mMaterials.push_back(Material("sign_off"));
    model.mMaterials.push_back(Material("sign_panel"));
    model.mNodes.push_back(Node("sign_root", -1, 0.0f, 0.0f, 0.0f));
    model.mNodes.push_back(Node("sign_arm", 0, 0.0f, 2.0f, 0.0f));
    const float lo[3] = {-1.0f, 0.0f, -0.1f}, hi[3] = {1.0f, 2.0f, 0.1f};
    tModelMeshFile board = BoxMesh("sign_board", lo, hi, 0, 0);
    // The board binds its texture itself, so that the swap finds the strip that shows it.
    std::vector<uint32_t>& commands = board.mStrips[0].mCommands;
    commands.insert(commands.begin() + 3, MakeCommand(SET_TEXTURE, 0));
    model.mMeshes.push_back(board);

    // The panel: a quad whose texture coordinates stay on stream 0 and whose positions and normals come
    // from the animation's frames on stream 1.
    tModelMeshFile panel;
    panel.mName = "sign_panel";
    tBytes uvs, indices, placeholder;
    for (int32_t corner = 0; corner < 4; ++corner) {
        AppendF32(uvs, (corner == 1 || corner == 2) ? 1.0f : 0.0f);
        AppendF32(uvs, corner >= 2 ? 1.0f : 0.0f);
    }
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) PutIndex(indices, index);
    placeholder.assign(4 * 24, 0);
    panel.mVertexBuffers.push_back({8, uvs});
    panel.mVertexBuffers.push_back({24, placeholder});
    panel.mIndexBuffers.push_back({2, indices});
    panel.mDeclarations.push_back({{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}});
    tModelStripFile strip;
    strip.mMaterial = 1;
    strip.mCommands = {MakeCommand(SET_VERTEX_DECL, 0),
                       (0u << 16) | SET_VERTEX_BUFFER,
                       (1u << 16) | (1u << 8) | SET_OFFSET_VERTEX_BUFFER,
                       0,
                       MakeCommand(SET_INDEX_BUFFER, 0),
                       MakeCommand(CMD_DRAW_INDEXED, PRIM_TRIANGLE_LIST),
                       0,
                       0,
                       4,
                       0,
                       6,
                       MakeCommand(CMD_RET, 0)};
    panel.mStrips.push_back(strip);
    for (int32_t i = 0; i < 3; ++i) {
        panel.mBoxMin[i] = lo[i];
        panel.mBoxMax[i] = hi[i];
    }
    model.mMeshes.push_back(panel);

    tModelVertexAnimationFile flicker;
    flicker.mName = "sign_panel_frames";
    flicker.mMesh = 1;
    flicker.mAnimation = 0;
    flicker.mKey = 2;
    flicker.mElementFlags = 3;  // position and normal: 24 bytes a vertex
    for (int32_t frame = 0; frame < 3; ++frame) {
        tBytes vertices;
        for (int32_t corner = 0; corner < 4; ++corner) {
            AppendF32(vertices, (corner == 1 || corner == 2) ? 0.8f : -0.8f);
            AppendF32(vertices, (corner >= 2 ? 1.8f : 0.2f) + 0.1f * static_cast<float>(frame));
            AppendF32(vertices, 0.11f);
            for (float normal : {0.0f, 0.0f, 1.0f}) AppendF32(vertices, normal);
        }
        flicker.mFrames.push_back(vertices);
    }
    model.mVertexAnimations.push_back(flicker);

    tModelNodeAnimationFile swing;
    swing.mName = "sign_arm_swing";
    swing.mNode = 1;
    swing.mDuration = 2.0f;
    swing.mKey = 3;
    swing.mSecondKey = 4;
    const float half = 0.70710678f;
    swing.mKeys = {{1, 1, 1, 0, 0, 0, 1, 0, 2, 0}, {1, 1, 1, 0, 0, half, half, 0, 2, 0}};
    model.mNodeAnimations.push_back(swing);

    tModelTextureSwapFile light;
    light.mName = "sign_light";
    light.mBefore = "sign_off";
    light.mAfter = "sign_on";
    light.mEvents = {{0, 1}};
    model.mTextureSwaps.push_back(light);
    return model;
}

uint32_t SampleShaderId(const char* name) { return ShaderHashWord(HashTextCrc(name), 0xFFFFFFFFu); }

void BindStripsToShader(tModelFile& model, const char* shader) {
    using namespace graphics;
    const uint32_t id = SampleShaderId(shader);
    // The lit programs read the key light's shadows from the atlas and reflect the mirror's picture and
    // the environment cube: their samplers after the diffuse one take the frame's textures by name.
    const bool lit = std::strncmp(shader, "Lit", 3) == 0;
    const uint32_t cascaded = HashTextCrc(SHADOW_MAP_TEXTURE_NAMES[0]);
    const uint32_t attenuated = HashTextCrc(SHADOW_MAP_TEXTURE_NAMES[1]);
    const uint32_t reflection = HashTextCrc(REFLECTION_TEXTURE_NAMES[0]);
    const uint32_t cube = HashTextCrc(REFLECTION_TEXTURE_NAMES[1]);
    for (tModelMeshFile& mesh : model.mMeshes) {
        if (mesh.mCollision) continue;
        for (tModelStripFile& strip : mesh.mStrips) {
            if (strip.mCommands.empty() || strip.mMaterial < 0) continue;
            std::vector<uint32_t> binding = {MakeCommand(SET_SHADER, 0), id,
                                             MakeCommand(SET_TEXTURE, PackSlotHandle(0, 0)),
                                             MakeCommand(SET_TEXTURE_STATE, PackSlotHandle(0, 0))};
            if (lit)
                binding.insert(binding.end(), {MakeCommand(SET_DYNAMIC_TEXTURE, 1), cascaded,
                                               MakeCommand(SET_DYNAMIC_TEXTURE, 2), attenuated,
                                               MakeCommand(SET_DYNAMIC_TEXTURE, REFLECTION_SAMPLER), reflection,
                                               MakeCommand(SET_DYNAMIC_TEXTURE, REFLECTION_SAMPLER + 1), cube});
            strip.mCommands.insert(strip.mCommands.begin(), binding.begin(), binding.end());
        }
    }
}

uint32_t DecalLayerSampler(const char* shader) {
    return std::strncmp(shader, "Lit", 3) == 0 ? REFLECTION_SAMPLER + 2 : 1;
}

void BindStripsToLayeredShader(tModelFile& model, const char* shader) {
    using namespace graphics;
    BindStripsToShader(model, shader);
    const uint32_t layer = HashTextCrc(DECAL_LAYER_SAMPLER_NAMES[0]);
    const uint32_t projection = HashTextCrc(DECAL_LAYER_SAMPLER_NAMES[1]);
    const uint32_t first = DecalLayerSampler(shader);
    for (tModelMeshFile& mesh : model.mMeshes) {
        if (mesh.mCollision) continue;
        for (tModelStripFile& strip : mesh.mStrips) {
            if (strip.mCommands.empty() || strip.mMaterial < 0 || CommandOpcode(strip.mCommands[0]) != SET_SHADER)
                continue;
            // Runtime pass 0: the context of the draw chooses among the program's passes.
            strip.mCommands[0] = MakeCommand(SET_SHADER_RUNTIME_PASS, 0);
            const uint32_t names[4] = {MakeCommand(SET_DYNAMIC_TEXTURE, first), layer,
                                       MakeCommand(SET_DYNAMIC_TEXTURE, first + 1), projection};
            strip.mCommands.insert(strip.mCommands.begin() + 2, std::begin(names), std::end(names));
            if (strip.mBlockIndex >= 2) strip.mBlockIndex += 4;
        }
    }
}

void DrawStripsSolid(tModelFile& model) {
    using namespace graphics;
    for (tModelMeshFile& mesh : model.mMeshes) {
        if (mesh.mCollision) continue;
        for (tModelStripFile& strip : mesh.mStrips) {
            if (strip.mCommands.empty() || strip.mMaterial < 0) continue;
            strip.mCommands.insert(strip.mCommands.begin(),
                                   {MakeCommand(SET_DRAW_STATE, DEFAULT_DRAW_STATE_A), DEFAULT_DRAW_STATE_B});
            if (strip.mBlockIndex >= 0) strip.mBlockIndex += 2;
        }
    }
}

namespace {

// A lit model of boxes over one material each, rooted at its origin.
tModelFile LitBoxes(const std::string& name, const std::vector<std::string>& textures,
                    const std::vector<std::pair<std::array<float, 6>, int32_t>>& boxes) {
    tModelFile model;
    for (const std::string& texture : textures) model.mMaterials.push_back(Material(texture.c_str()));
    model.mNodes.push_back(Node((name + "_root").c_str(), -1, 0.0f, 0.0f, 0.0f));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const std::array<float, 6>& b = boxes[i].first;
        const float lo[3] = {b[0], b[1], b[2]}, hi[3] = {b[3], b[4], b[5]};
        const std::string mesh = boxes.size() == 1 ? name : name + "_" + std::to_string(i);
        model.mMeshes.push_back(BoxMesh(mesh.c_str(), lo, hi, boxes[i].second, 0));
    }
    BindStripsToShader(model, LIT_STATIC_STRIP_SHADER);
    // Solid: each writes its depth and hides what lies behind it, whatever drew before it.
    DrawStripsSolid(model);
    return model;
}

tNamedImage SolidTexture(const std::string& name, uint32_t colour) {
    return {name, QztBytes(MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, colour), 0))};
}

// The solid meshes of a model cast shadows: they also draw into the shadow cascades' depth passes. A
// depth pass runs each strip's block entry, which sets the unlit program (the lit one reads the atlas
// being drawn; a skinned model's the skinned one) and jumps back to the main entry's geometry.
void CastShadows(tModelFile& model, const char* depthShader = "StaticStrip") {
    using namespace graphics;
    for (tModelMeshFile& mesh : model.mMeshes) {
        if (mesh.mCollision || (mesh.mFlags & modelarchive::MDFLAG_TRANSLUCENT_GROUP)) continue;
        mesh.mFlags |= modelarchive::MDFLAG_DEPTH_PASS;
        for (tModelStripFile& strip : mesh.mStrips) {
            if (strip.mCommands.empty() || strip.mBlockIndex >= 0) continue;
            uint32_t geometry = 0;
            for (size_t i = 0; i < strip.mCommands.size();
                 i += 1 + GetCommandExtraWords(CommandOpcode(strip.mCommands[i])))
                if (CommandOpcode(strip.mCommands[i]) == SET_VERTEX_DECL) {
                    geometry = static_cast<uint32_t>(i);
                    break;
                }
            const uint32_t block = static_cast<uint32_t>(strip.mCommands.size());
            strip.mBlockIndex = static_cast<int32_t>(block);
            strip.mCommands.push_back(MakeCommand(SET_SHADER, 0));
            strip.mCommands.push_back(SampleShaderId(depthShader));
            strip.mCommands.push_back(MakeCommand(CMD_REF, (geometry - block) & 0xFFFFFFu));
        }
    }
}

}  // namespace

tModelFile SampleLevelMirror() {
    using namespace graphics;
    tModelFile model = LitBoxes("level_mirror", {"level_mirror"}, {{{-1.5f, 0.0f, -0.05f, 1.5f, 2.0f, 0.05f}, 0}});
    model.mMirrors.push_back(
        tModelMirrorFile{{0.0f, 1.0f, -0.05f}, {0.0f, 0.0f, -1.0f}, 3.0f, 2.0f, SAMPLE_LEVEL_MIRROR_IDENTIFIER});
    // The panel is lit white, and its reflection sampler takes the picture the mirror view drew this
    // frame for its identifier in place of the neutral one: the lit program maps the panel's face, which
    // lies in the mirror's plane, onto that picture.
    const uint32_t reflectionCommand = MakeCommand(SET_DYNAMIC_TEXTURE, REFLECTION_SAMPLER);
    for (tModelStripFile& strip : model.mMeshes[0].mStrips) {
        for (size_t i = 0; i + 1 < strip.mCommands.size();) {
            const uint32_t opcode = CommandOpcode(strip.mCommands[i]);
            if (strip.mCommands[i] == reflectionCommand) {
                strip.mCommands[i] = MakeCommand(SET_MIRROR_TEXTURE, REFLECTION_SAMPLER);
                strip.mCommands[i + 1] = SAMPLE_LEVEL_MIRROR_IDENTIFIER;
            }
            i += 1 + GetCommandExtraWords(opcode);
        }
    }
    return model;
}

const char* const SAMPLE_MACHINE_PATH = "data/models/environment/props/slotmachine.big";
const char* const SAMPLE_MACHINE_SCREEN_SAMPLER = "gSelfIllumTexture";

tModelFile SampleMachine() {
    using namespace graphics;
    // The cabinet, lit and solid as the level's props are, casting its shadow. The meshes go by the
    // names the machines show and hide them by.
    const float lo[3] = {-0.6f, 0.0f, -0.4f}, hi[3] = {0.6f, 2.0f, 0.4f};
    const std::vector<std::string> textures = {"slotmachine_cabinet", "slotmachine_screen"};
    tModelFile model = LitBoxes("slotmachine", textures, {{{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]}, 0}});
    model.mMeshes[0].mName = "slot_machineShape";
    CastShadows(model);
    // The screen: a slab through the cabinet's upper half, a centimetre proud of its front and back, in
    // the 2:1 shape of the machines' screen targets. Its idle face is lit and dark.
    const std::array<float, 6> slab = {-0.5f, 1.1f, lo[2] - 0.01f, 0.5f, 1.6f, hi[2] + 0.01f};
    model.mMeshes.push_back(LitBoxes("slot_screen_staticShape", textures, {{slab, 1}}).mMeshes[0]);
    // The live face is unlit (the picture is its own light), and its one sampler takes the texture
    // pushed under the screen's sampler name around the prop's draws: the render target the machine's
    // screen layer draws into, nothing while no screen shows.
    const float screenLo[3] = {slab[0], slab[1], slab[2]}, screenHi[3] = {slab[3], slab[4], slab[5]};
    tModelMeshFile screen = BoxMesh("slot_screen_dynamicShape", screenLo, screenHi, 1, 0);
    // The picture's first row is its top: the faces' second coordinate runs down from the slab's top.
    tBytes& vertices = screen.mVertexBuffers[0].mData;
    for (size_t at = 28; at + 4 <= vertices.size(); at += 32) {
        float v = 0.0f;
        std::memcpy(&v, &vertices[at], 4);
        v = 1.0f - v;
        std::memcpy(&vertices[at], &v, 4);
    }
    std::vector<uint32_t>& commands = screen.mStrips[0].mCommands;
    commands.insert(commands.begin(),
                    {MakeCommand(SET_DRAW_STATE, DEFAULT_DRAW_STATE_A), DEFAULT_DRAW_STATE_B,
                     MakeCommand(SET_SHADER, 0), SampleShaderId("StaticStrip"), MakeCommand(SET_DYNAMIC_TEXTURE, 0),
                     HashTextCrc(SAMPLE_MACHINE_SCREEN_SAMPLER), MakeCommand(SET_TEXTURE_STATE, PackSlotHandle(0, 0))});
    model.mMeshes.push_back(screen);
    tModelMeshFile collision = BoxMesh("slotmachine_collision", lo, hi, -1, 0);
    collision.mCollision = true;
    model.mMeshes.push_back(collision);
    model.mLocators.push_back(Locator("effect_top", 1, 0.0f, hi[1], 0.0f, 0));
    return model;
}

tModelFile SampleLevelCrate(const std::string& texture) {
    return LitBoxes("crate", {texture}, {{{-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f}, 0}});
}

tModelFile SampleLevelShelf(const std::string& texture) {
    return LitBoxes("shelf", {texture},
                    {{{-1.0f, 0.0f, -0.3f, -0.9f, 2.0f, 0.3f}, 0},
                     {{0.9f, 0.0f, -0.3f, 1.0f, 2.0f, 0.3f}, 0},
                     {{-0.9f, 0.3f, -0.3f, 0.9f, 0.35f, 0.3f}, 0},
                     {{-0.9f, 1.0f, -0.3f, 0.9f, 1.05f, 0.3f}, 0},
                     {{-0.9f, 1.7f, -0.3f, 0.9f, 1.75f, 0.3f}, 0}});
}

tNamedImage SampleWoodTexture(const std::string& name) {
    return {name, QztBytes(MakeTexture(QZT_A8R8G8B8, 32, 32, Checker(32, 4, 0xFF8A6238u, 0xFF73512Eu), 0))};
}

std::vector<tSampleLevelModel> SampleLevelModels() {
    std::vector<tSampleLevelModel> models;
    models.push_back(
        {"level_floor",
         LitBoxes("level_floor", {"level_floor"}, {{{-10.0f, -0.1f, -10.0f, 10.0f, 0.0f, 10.0f}, 0}}),
         {{"level_floor", QztBytes(MakeTexture(QZT_DXT1, 64, 64, Checker(64, 16, 0xFF6E5A46u, 0xFF8C7860u), 0))}}});
    models.push_back({"level_wall",
                      LitBoxes("level_wall", {"level_wall"}, {{{-10.0f, 0.0f, -0.1f, 10.0f, 4.0f, 0.1f}, 0}}),
                      {SolidTexture("level_wall", 0xFFB8B0A0u)}});
    tModelFile crate = SampleLevelCrate("level_crate");
    models.push_back({"level_crate", crate, {SampleWoodTexture("level_crate")}});
    models.push_back({"level_shelf", SampleLevelShelf("level_shelf"), {SampleWoodTexture("level_shelf")}});
    tModelFile glass =
        LitBoxes("level_glasscase", {"level_floor", "level_glass"},
                 {{{-0.6f, 0.0f, -0.6f, 0.6f, 0.2f, 0.6f}, 0}, {{-0.5f, 0.2f, -0.5f, 0.5f, 1.2f, 0.5f}, 1}});
    glass.mMeshes[1].mFlags = modelarchive::MDFLAG_TRANSLUCENT_GROUP;
    glass.mMeshes[1].mStrips[0].mFlags = STRIP_TRANSLUCENT;
    // The glass blends over what lies behind it and hides nothing.
    glass.mMeshes[1].mStrips[0].mCommands[0] = MakeCommand(
        SET_DRAW_STATE,
        MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA, false, 0xFu, 0u));
    glass.mMeshes[1].mStrips[0].mCommands[1] = MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_ALWAYS, 0u);
    // The floor only receives; everything standing on it casts.
    for (size_t i = 1; i < models.size(); ++i) CastShadows(models[i].mModel);
    CastShadows(glass);
    models.push_back({"level_glasscase", glass, {models[0].mTextures[0], SolidTexture("level_glass", 0x80A0C8D8u)}});
    models.push_back({"level_mirror", SampleLevelMirror(), {SolidTexture("level_mirror", 0xFFFFFFFFu)}});
    return models;
}

tBlendShapeFile SampleBlendShapes() {
    tBlendShapeFile shapes;
    shapes.mTable = {0, 1};
    tBlendShapeFile::tShape smile;
    smile.mFirstWord = 1;
    smile.mParts = {{0.0f, 0.01f, 0.0f, 0.0f, 0.02f, 0.0f}, {0.005f, 0.0f, 0.0f}};
    tBlendShapeFile::tShape blink;
    blink.mFirstWord = 2;
    blink.mParts = {{0.0f, -0.01f, 0.0f}};
    shapes.mShapes = {smile, blink};
    return shapes;
}

namespace {
tQztFile CommonFloorTexture() { return MakeTexture(QZT_DXT1, 64, 64, Checker(64, 16, 0xFF6E5A46u, 0xFF8C7860u), 0); }
}  // namespace

bool MakeCommonTextureSet(tBytes* image) {
    const tQztFile floor = CommonFloorTexture();
    tPixels wall = Gradient(64);
    for (size_t i = 0; i < wall.size(); ++i) wall[i] = (wall[i] & 0x00FFFFFFu) | ((i % 64 < 32 ? 0xFFu : 0x80u) << 24);
    const tQztFile wallImage = MakeTexture(QZT_DXT5, 64, 64, wall, 0);
    return MakeTextureSetImage({Named("zone_floor", floor), Named("zone_wall", wallImage)}, image);
}

const char* const SAMPLE_COLOUR_CUBE_PATHS[3] = {"data/misc/textures/cc_01.qzt", "data/misc/textures/cc_02.qzt",
                                                 "data/misc/textures/cc_03.qzt"};
const char* const SAMPLE_COMMON_COLOUR_CUBES_PATH = "data/misc/textures/commoncolourcubes.tex";

tQztFile MakeColourCube(eColourGrading grading) {
    constexpr int32_t EDGE = 32;
    tPixels pixels(static_cast<size_t>(EDGE * EDGE * EDGE));
    auto byte = [](float value) {
        return static_cast<uint32_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, value)) * 255.0f));
    };
    for (int32_t y = 0; y < EDGE; ++y) {
        for (int32_t x = 0; x < EDGE * EDGE; ++x) {
            float r = static_cast<float>(x % EDGE) / (EDGE - 1);
            float g = static_cast<float>(y) / (EDGE - 1);
            float b = static_cast<float>(x / EDGE) / (EDGE - 1);
            switch (grading) {
                case eColourGrading::Identity: break;
                case eColourGrading::Warm: r = r * 1.08f + 0.03f, b *= 0.85f; break;
                case eColourGrading::Cold: r *= 0.88f, g *= 0.98f, b = b * 1.1f + 0.03f; break;
                case eColourGrading::Desaturated: {
                    const float grey = 0.3f * r + 0.59f * g + 0.11f * b;
                    r += (grey - r) * 0.6f, g += (grey - g) * 0.6f, b += (grey - b) * 0.6f;
                    break;
                }
            }
            pixels[static_cast<size_t>(y) * EDGE * EDGE + x] = 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
        }
    }
    return MakeTexture(QZT_A8R8G8B8, EDGE * EDGE, EDGE, pixels, 1);
}

namespace {

// The shared props the back end loads at start-up: each a small box whose one material names the
// texture its texture set holds. A female set holds the same texture names as the male one, so that it
// stands in for it on the female zombies.
struct tSharedProp {
    const char* mModel;  // nullptr: a texture set without a model of its own
    const char* mTextureSet;
    const char* mTexture;
    uint32_t mColour;
};
const tSharedProp SAMPLE_SHARED_PROPS[] = {
    {"data/models/special/missingprop.big", "data/models/special/missingprop.tex", "missingprop", 0xFFFF00FFu},
    {nullptr, "data/models/special/weapon_common.tex", "weapon_common", 0xFF909090u},
    {"data/models/interactables/dollarstack.big", nullptr, "dollarstack", 0xFF40A040u},
    {"data/models/special/guide_arrow.big", "data/models/special/guide_arrow.tex", "guide_arrow", 0xFFFFD020u},
    {"data/models/special/pike_indicator.big", "data/models/special/pike_indicator.tex", "pike_indicator",
     0xFFE04020u},
    {"data/models/special/pike_indicator2.big", nullptr, "pike_indicator", 0xFFE04020u},
    {"data/models/weapons/zombie_explodable_head.big", "data/models/weapons/zombie_explodable_head.tex",
     "zombie_explodable_head", 0xFF70806Au},
    {"data/models/weapons/zombie_explodable_arm_right.big", "data/models/weapons/zombie_explodable_arm_right.tex",
     "zombie_explodable_arm_right", 0xFF70806Au},
    {"data/models/weapons/zombie_explodable_leg_right.big", "data/models/weapons/zombie_explodable_leg_right.tex",
     "zombie_explodable_leg_right", 0xFF70806Au},
    {"data/models/weapons/zombie_explodable_upper_body.big",
     "data/models/weapons/zombie_explodable_upper_body.tex", "zombie_explodable_upper_body", 0xFF70806Au},
    {nullptr, "data/models/weapons/zombie_explodable_leg_right_f.tex", "zombie_explodable_leg_right", 0xFF806A70u},
    {nullptr, "data/models/weapons/zombie_explodable_upper_body_f.tex", "zombie_explodable_upper_body",
     0xFF806A70u},
    {"data/models/effects.big", "data/models/effects.tex", "effects", 0xFFFFFFFFu},
    // The hangman's level: his rope's segment and the noose prop.
    {"data/models/interactables/noose_link.big", "data/models/interactables/noose_link.tex", "noose_link",
     0xFF8C7350u},
    {"data/models/interactables/noose.big", "data/models/interactables/noose.tex", "noose", 0xFF8C7350u},
};

tModelFile SharedPropModel(const char* texture) {
    tModelFile model;
    model.mMaterials.push_back(Material(texture));
    model.mNodes.push_back(Node("root", -1, 0.0f, 0.0f, 0.0f));
    const float lo[3] = {-0.1f, 0.0f, -0.1f}, hi[3] = {0.1f, 0.2f, 0.1f};
    model.mMeshes.push_back(BoxMesh(texture, lo, hi, 0, 0));
    return model;
}

// A rope segment: a unit box along +z from its origin, a unit wide, which a link's placement scales to
// the link's length and the rope's width.
tModelFile RopeSegmentModel(const char* texture) {
    tModelFile model;
    model.mMaterials.push_back(Material(texture));
    model.mNodes.push_back(Node("root", -1, 0.0f, 0.0f, 0.0f));
    const float lo[3] = {-0.5f, -0.5f, 0.0f}, hi[3] = {0.5f, 0.5f, 1.0f};
    model.mMeshes.push_back(BoxMesh(texture, lo, hi, 0, 0));
    return model;
}

// The effects archive is the particle system's source of effect definitions: it carries the sample
// effects and the sample blood as its effect records, one entry each.
tModelFile EffectsModel(const char* texture) {
    tModelFile model = SharedPropModel(texture);
    std::vector<tParticleEffectFile> effects = SampleParticleFile().mEffects;
    for (const tParticleEffectFile& blood : SampleBloodEffects()) effects.push_back(blood);
    for (const tParticleEffectFile& effect : effects) {
        model.mSceneRecords.push_back({effect.mName, modelarchive::SCENE_PARTICLE_EFFECT});
        model.mEntries.push_back({effect.mName, ParticleEffectRecord(effect), false});
    }
    return model;
}

// The one-part skeleton rows that are not characters: a root and the node it carries (the camera's
// eye, the prop's attachment, the stage's mark).
tModelFile OnePartSkeleton(const char* row) {
    tModelFile model;
    model.mNodes.push_back(Node("root", -1, 0.0f, 0.0f, 0.0f));
    model.mNodes.push_back(Node(row, 0, 0.0f, 0.0f, 0.0f));
    // The prop rig carries a train of five cars: three more bones behind the first two, along its +x.
    if (std::string(row) == "prop")
        for (int32_t car = 2; car < SAMPLE_PROP_SKELETON_BONES; ++car)
            model.mNodes.push_back(Node(("car" + std::to_string(car)).c_str(), 0,
                                        SAMPLE_TRAIN_CAR_SPACING * static_cast<float>(car - 1), 0.0f, 0.0f));
    // The cinematic tracks play on the camera's and the stage's skeletons.
    if (std::string(row) == "camera") model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleCameraChannelInfo(), false});
    if (std::string(row) == "stage") model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleStageChannelInfo(), false});
    if (std::string(row) == "prop") model.mEntries.push_back({"_ANIMCHANNELINFO_", SamplePropChannelInfo(), false});
    return model;
}

// The sample weapons of the item definitions, whose banks are named after them. The pistol's is its
// weapon bank, written on its own: names match without regard to case, so writing it here as well would
// put a bank of the hold alone over it.
const char* const SAMPLE_WEAPON_BANKS[] = {"SamplePlank",  "SampleNailedPlank",     "SampleFirework",
                                           "SampleBarrel", "SampleExplosiveBarrel", "SampleCart",
                                           "SampleBall",   "TeddyBearSentryGun",    "AirHorn",
                                           "SampleDart",   "SampleSpike",           "SampleLauncher",
                                           "MinigamePike"};

// An archive of one entry.
bool WriteArchive(const std::string& path, const char* name, tBytes bytes) {
    std::vector<bigpack::tEntry> entries(1);
    entries[0].mName = name;
    entries[0].mBytes = std::move(bytes);
    tBytes image;
    return bigpack::MakeArchiveImage(entries, &image) && WriteBytes(path, image);
}

}  // namespace

tModelFile SampleOnePartSkeleton(const char* row) { return OnePartSkeleton(row); }

// The shared props, the one-part skeletons, the cinematic bank, the sample weapons' banks and the archives
// opened by their header at start-up (the streamed assets, the cinematic props, the NPC models, the custom
// survivor bank).
bool WriteSharedSampleAssets(const std::string& root) {
    for (const tSharedProp& prop : SAMPLE_SHARED_PROPS) {
        const bool effects = prop.mModel != nullptr && std::string(prop.mModel) == "data/models/effects.big";
        const bool segment =
            prop.mModel != nullptr && std::string(prop.mModel) == "data/models/interactables/noose_link.big";
        if (prop.mModel != nullptr &&
            !WriteModelFile(root + "/" + prop.mModel,
                            effects   ? EffectsModel(prop.mTexture)
                            : segment ? RopeSegmentModel(prop.mTexture)
                                      : SharedPropModel(prop.mTexture)))
            return false;
        std::vector<tNamedImage> textures{SolidTexture(prop.mTexture, prop.mColour)};
        // The effects set is the decals' shared texture set too.
        if (prop.mTextureSet != nullptr && std::string(prop.mTextureSet) == "data/models/effects.tex")
            for (tNamedImage& decal : SampleDecalTextures()) textures.push_back(std::move(decal));
        if (prop.mTextureSet != nullptr && !WriteTextureSet(root + "/" + prop.mTextureSet, textures)) return false;
    }
    for (const char* row : {"camera", "prop", "stage"})
        if (!WriteModelFile(root + "/data/skeleton/" + row + ".big", OnePartSkeleton(row))) return false;
    // The zombie skeleton row's rigs: the rig the sample zombie sets' models are skinned on.
    for (const char* part : SAMPLE_ZOMBIE_SKELETON_PARTS)
        if (!WriteModelFile(root + "/data/skeleton/zombie" + part + ".big", SampleZombieRig())) return false;
    // The actors' banks below play on the actor rigs' body channel.
    tBytes walk;
    if (!MakeAnimation(SampleActorChannelMove(SampleCharacterWalk(), 0), &walk)) return false;
    tAnimBankFile cinematic;
    cinematic.mChannels[0].push_back({"cinematic_idle", walk});
    if (!WriteAnimBankFile(root + "/data/anim/cinematic_permanent.big", cinematic)) return false;
    // The title cinematic's own archive, mounted while it plays.
    if (!WriteAnimBankFile(root + "/" + SAMPLE_TITLE_CINEMATIC_BANK_PATH, SampleTitleCinematicBank())) return false;
    // The enemies' animation banks, which the creation of the level's mercenary and looter loads: the
    // sample walk until their own animations are made.
    for (const char* enemies : {"mercs", "looters"}) {
        tAnimBankFile bank;
        bank.mChannels[0].push_back({std::string(enemies) + "_idle", walk});
        if (!WriteAnimBankFile(root + "/data/anim/" + enemies + ".big", bank)) return false;
    }
    // Each sample weapon's own bank, found by the weapon's name, with one hold animation.
    for (const char* weapon : SAMPLE_WEAPON_BANKS) {
        tAnimBankFile bank;
        bank.mChannels[0].push_back({std::string(weapon) + "_hold", walk});
        if (!WriteAnimBankFile(root + "/data/anim/weapon/" + weapon + ".big", bank)) return false;
    }
    tAnimBankFile custom;
    custom.mChannels[0].push_back({"survivor_custom_idle", walk});
    tBytes customBank;
    if (!MakeAnimBankImage(custom, &customBank)) return false;
    tBytes crate, zombie;
    if (!MakeModelImage(SampleStaticProp(), &crate) || !MakeModelImage(SampleCharacter(), &zombie)) return false;
    const tQztFile streamed = MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, 0xFFC0C0C0u), 0);
    // The money stack's set is loaded with archive loads off: it is opened by its file name alone, from
    // the game's folder.
    if (!WriteTextureSet(root + "/dollarstack.tex", {SolidTexture("dollarstack", 0xFF40A040u)})) return false;
    return WriteArchive(root + "/data/streamedassets.big", "streamed_grey.qzt", QztBytes(streamed)) &&
           WriteArchive(root + "/data/cine_props.big", "cine_crate.big", crate) &&
           WriteArchive(root + "/data/models/npcs.big", "npc_zombie.big", zombie) &&
           WriteArchive(root + "/data/anim/survivor_custom/survivor_custom.big", "survivor_custom_idle.big",
                        customBank);
}

const char* const SAMPLE_ZOMBIE_ARCHIVE_PATH = "data/models/zombies.big";
const uint32_t SAMPLE_ZOMBIE_VARIATION_COLOURS[3] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u};
const char* const SAMPLE_ZOMBIE_SKELETON_PARTS[4] = {"fullbody", "root", "upperbdy", "hand"};
// The minigames' female protester comes last: the arena loads her set for every minigame.
const char* const SAMPLE_ZOMBIE_SETS[5] = {"zombie_fat", "zombie_skinny", "looter", "mercenary",
                                           "zombie_protester_female"};
// The soldiers who stand posed in the Grell battle's arena, in the same archive.
const char* const SAMPLE_BATTLE_ZOMBIE_SETS[] = {"soldier"};

tModelFile SampleZombieSetModel(const std::string& set, int32_t level) {
    tModelFile model;
    // The sets are skinned on the zombie rig, the skeleton the zombies pose on.
    const tModelFile rig = SampleZombieRig();
    model.mNodes = rig.mNodes;
    model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleCharacterChannelInfo(), false});
    // Levels 1 and 2 draw the clothes' textures, level 3 one texture for the whole figure.
    model.mMaterials.push_back(Material((set + (level == 3 ? "_lod" : "_shirt")).c_str()));
    model.mMaterials.push_back(Material((set + (level == 3 ? "_lod" : "_face")).c_str()));
    struct tPart {
        const char* mName;
        int32_t mBone;  // the zombie skeleton's bone the part rides on
        int32_t mMaterial;
        float mLo[3];  // in the model, where the bind pose puts the part
        float mHi[3];
        int32_t mLastLevel;  // the coarsest level that still has the part
    };
    // Named as the zombie part table reads them: a head, a shirt, trousers, two arms, feet and the eyes.
    const tPart parts[] = {
        {"head1_face", BONE_HEAD, 1, {-0.12f, 1.9f, -0.12f}, {0.12f, 2.2f, 0.12f}, 3},
        {"chest_shirt1_body", BONE_SPINE_2, 0, {-0.25f, 1.0f, -0.15f}, {0.25f, 1.9f, 0.15f}, 3},
        {"pants_pants1_legs", BONE_PELVIS, 0, {-0.22f, 0.0f, -0.14f}, {0.22f, 1.0f, 0.14f}, 3},
        {"larm_arm1", BONE_RIGHT_UPPERARM, 0, {-0.4f, 1.1f, -0.06f}, {-0.26f, 1.85f, 0.06f}, 2},
        {"rarm_arm1", BONE_LEFT_UPPERARM, 0, {0.26f, 1.1f, -0.06f}, {0.4f, 1.85f, 0.06f}, 2},
        {"lleg_lfoot1", BONE_RIGHT_FOOT, 0, {-0.2f, 0.0f, 0.0f}, {-0.02f, 0.08f, 0.25f}, 1},
        {"eyeShape", BONE_HEAD, 1, {-0.08f, 2.08f, 0.1f}, {0.08f, 2.12f, 0.13f}, 1},
    };
    constexpr int32_t ZOMBIE_KIND = 1;
    for (const tPart& part : parts) {
        if (level > part.mLastLevel) continue;
        const int32_t node = GetBoneSlotIndex(ZOMBIE_KIND, part.mBone);
        float at[3];
        NodeBindPosition(model, node, at);
        const float lo[3] = {part.mLo[0] - at[0], part.mLo[1] - at[1], part.mLo[2] - at[2]};
        const float hi[3] = {part.mHi[0] - at[0], part.mHi[1] - at[1], part.mHi[2] - at[2]};
        model.mMeshes.push_back(SkinnedBoxMesh(model, part.mName, lo, hi, part.mMaterial, node));
    }
    // Lit and textured in the main view, stained through the decal layers; the zombies' levels go out in
    // bulk, whose depth passes (the shadow cascades) run the block entries.
    BindStripsToLayeredShader(model, LIT_SKINNED_STRIP_SHADER);
    // Solid bodies: the bulk block copies each strip's own draw state, and one without any would draw
    // with the state of the node sorted before the crowd's.
    DrawStripsSolid(model);
    CastShadows(model, "SkinnedStrip");
    return model;
}

bool MakeSampleZombieSetImage(const std::string& set, tBytes* image) {
    // Each set its own colour, so that the kinds tell apart in a frame.
    uint32_t colour = 0xFF000000u | (HashName(set.c_str()) & 0x7F7F7Fu) | 0x404040u;
    std::vector<bigpack::tEntry> entries;
    for (int32_t level = 1; level <= 3; ++level) {
        bigpack::tEntry entry;
        entry.mName = set + "_" + std::to_string(level + 1) + ".big";
        if (!MakeModelImage(SampleZombieSetModel(set, level), &entry.mBytes)) return false;
        entries.push_back(std::move(entry));
    }
    bigpack::tEntry near, far;
    near.mName = set + "_2.tex";
    far.mName = set + "_4.tex";
    // The alternatives the variations file names for a set's textures ("_b" to "_d"), each its own
    // colour, so that a zombie's variation shows in a frame.
    std::vector<tNamedImage> nearTextures = {SolidTexture(set + "_shirt", colour),
                                             SolidTexture(set + "_face", 0xFF90A070u)};
    std::vector<tNamedImage> farTextures = {SolidTexture(set + "_lod", colour)};
    for (const char* base : {"_shirt", "_face", "_pants", "_lod"}) {
        for (size_t v = 0; v < std::size(SAMPLE_ZOMBIE_VARIATION_COLOURS); ++v) {
            const std::string name = set + base + "_" + static_cast<char>('b' + v);
            auto& textures = std::string(base) == "_lod" ? farTextures : nearTextures;
            textures.push_back(SolidTexture(name, SAMPLE_ZOMBIE_VARIATION_COLOURS[v]));
        }
    }
    if (!MakeTextureSetImage(nearTextures, &near.mBytes) || !MakeTextureSetImage(farTextures, &far.mBytes))
        return false;
    entries.push_back(std::move(near));
    entries.push_back(std::move(far));
    return bigpack::MakeArchiveImage(entries, image);
}

bool MakeSampleZombieArchive(tBytes* image) {
    std::vector<bigpack::tEntry> entries;
    const auto add = [&entries](const char* set) {
        bigpack::tEntry entry;
        entry.mName = std::string(set) + ".big";
        if (!MakeSampleZombieSetImage(set, &entry.mBytes)) return false;
        entries.push_back(std::move(entry));
        return true;
    };
    for (const char* set : SAMPLE_ZOMBIE_SETS)
        if (!add(set)) return false;
    for (const char* set : SAMPLE_BATTLE_ZOMBIE_SETS)
        if (!add(set)) return false;
    return bigpack::MakeArchiveImage(entries, image);
}

// The helicopter battle's move animations, each name once.
constexpr const char* SAMPLE_HELICOPTER_MOVES[] = {
    "battle_helicopter_idle~prop.anm",
    "battle_helicopter_a_to_b~prop.anm",
    "battle_helicopter_b_to_a~prop.anm",
    "battle_helicopter_escape_from_winch_to_vulnerable~prop.anm",
    "battle_helicopter_idle_pulling_against_winch~prop.anm",
    "battle_helicopter_attack_recovery_vulnerable_to_a~prop.anm",
    "battle_helicopter_death~prop.anm",
    "battle_helicopter_hit_reaction~prop.anm",
    "battle_helicopter_attack_a_to_a_strafe_around_winch~prop.anm",
    "battle_helicopter_attack_a_to_b_strafe~prop.anm",
    "battle_helicopter_attack_a_to_b_strafe_deep~prop.anm",
    "battle_helicopter_attack_a_to_b_strafe_wide~prop.anm",
    "battle_helicopter_attack_a_to_b_strafe_close_to_winch~prop.anm",
    "battle_helicopter_attack_b_to_b_strafe_around_winch~prop.anm",
    "battle_helicopter_attack_b_to_a_strafe_shallow~prop.anm",
    "battle_helicopter_attack_b_to_a_strafe~prop.anm",
    "battle_helicopter_attack_b_to_a_strafe_wide~prop.anm",
    "battle_helicopter_attack_b_to_a_strafe_close_to_winch~prop.anm",
};

// Under <root>/data/system/: "missing.qzt" (a magenta and black checker, DXT1), "trans0.qzt",
// "trans12.qzt", "trans25.qzt", "trans50.qzt" and "trans100.qzt" (white at that percentage of full
// opacity), "bullseye.qzt" (DXT5 rings), "neutralexposure.qzt" (one mid-grey pixel, the exposure
// chain's neutral input), "greysqr.qzt" (grey) and "firstframe.tex", the texture set of the first drawn frame
// ("checker" and "gradient"). Every image has its full mip chain. The sample models go under their
// SAMPLE_MODEL_PATHS, the zombies' animation bank (the sample character's walk) under
// SAMPLE_ZOMBIE_BANK_PATH, the sample state graph's animations under SAMPLE_DEFAULT_BANK_PATH, the sample
// particle effects under SAMPLE_PARTICLE_FILE_PATH, the sample character's skeleton models under their
// SampleCharacterPath, the colour cubes under SAMPLE_COLOUR_CUBE_PATHS and SAMPLE_COMMON_COLOUR_CUBES_PATH,
// the eyes' reflection map "data/models/environmentmaps/eyeref.qzt" and "data/misc/meat.qzt".
// "arial.qzf" is the sample font (one level), the system font of text drawing.
bool WriteSampleData(const std::string& root) {
    const std::string system = root + "/data/system/";
    if (!WriteQztFile(system + "missing.qzt",
                      MakeTexture(QZT_DXT1, 64, 64, Checker(64, 8, 0xFFFF00FFu, 0xFF000000u), 0)))
        return false;
    for (int32_t percent : {0, 12, 25, 50, 100}) {
        const uint32_t alpha = static_cast<uint32_t>((percent * 255 + 50) / 100);
        char name[32];
        std::snprintf(name, sizeof(name), "trans%d.qzt", percent);
        if (!WriteQztFile(system + name,
                          MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, (alpha << 24) | 0xFFFFFFu), 0)))
            return false;
    }
    if (!WriteQztFile(system + "bullseye.qzt", MakeTexture(QZT_DXT5, 64, 64, Bullseye(64), 0))) return false;
    if (!WriteQztFile(system + "neutralexposure.qzt",
                      MakeTexture(QZT_A8R8G8B8, 1, 1, SolidPixels(1, 1, NEUTRAL_EXPOSURE_PIXEL), 0)))
        return false;
    // The start-up's own textures: the grey square, the eyes' reflection map and the meat.
    const struct {
        const char* mPath;
        uint32_t mColour;
    } startUpTextures[] = {{"/data/system/greysqr.qzt", 0xFF808080u},
                           {"/data/models/environmentmaps/eyeref.qzt", 0xFFD0D8E0u},
                           {"/data/misc/meat.qzt", 0xFF802020u}};
    for (const auto& texture : startUpTextures)
        if (!WriteQztFile(root + texture.mPath,
                          MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, texture.mColour), 0)))
            return false;
    const tModelFile models[5] = {SampleStaticProp(), SampleCharacter(), SampleTranslucentModel(), SampleZoneModel(),
                                  SampleSkyModel()};
    for (int32_t i = 0; i < 5; ++i)
        if (!WriteModelFile(root + "/" + SAMPLE_MODEL_PATHS[i], models[i])) return false;
    // The sky model's texture set (its shader tints the white by the sky colours) and the sun's disc.
    if (!WriteTextureSet(root + "/" + SAMPLE_SKY_TEXTURE_SET_PATH,
                         {Named("sky", MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, 0xFFFFFFFFu), 0))}))
        return false;
    if (!WriteQztFile(root + "/" + SAMPLE_SUN_TEXTURE_PATH, MakeTexture(QZT_A8R8G8B8, 32, 32, SoftDisc(32), 0)))
        return false;
    if (!WriteModelFile(root + "/" + SAMPLE_ANIMATED_SIGN_PATH, SampleAnimatedSign())) return false;
    if (!WriteModelFile(root + "/" + SAMPLE_CART_PATH, SampleCart())) return false;
    if (!WriteModelFile(root + "/" + SAMPLE_VAN_PATH, SampleVan())) return false;
    if (!WriteModelFile(root + "/" + SAMPLE_WEAPON_PATH, SampleWeapon())) return false;
    if (!WriteModelFile(root + "/" + SAMPLE_LAUNCHER_PATH, SampleLauncher())) return false;
    // The casino machines' cabinet, dark red, and its idle screen, a dark slate.
    if (!WriteModelFile(root + "/" + SAMPLE_MACHINE_PATH, SampleMachine()) ||
        !WriteTextureSet(root + "/data/models/environment/props/slotmachine.tex",
                         {SolidTexture("slotmachine_cabinet", 0xFF6A1C20u), SolidTexture("slotmachine_screen", 0xFF1C2430u)}))
        return false;
    // The props' texture sets beside their models (a prop made at run time takes its model's set):
    // the zones' floor image under the name their material draws, so they look as before.
    for (const char* model :
         {SAMPLE_MODEL_PATHS[0], SAMPLE_CART_PATH, SAMPLE_VAN_PATH, SAMPLE_WEAPON_PATH, SAMPLE_LAUNCHER_PATH}) {
        std::string set = root + "/" + model;
        set.replace(set.size() - 4, 4, ".tex");
        if (!WriteTextureSet(set, {Named("zone_floor", CommonFloorTexture())})) return false;
    }
    if (!WriteModelFile(root + "/" + SAMPLE_CUT_ZOMBIE_PATH, SampleCutZombie())) return false;
    tBytes zombieSets;
    if (!MakeSampleZombieArchive(&zombieSets) || !WriteBytes(root + "/" + SAMPLE_ZOMBIE_ARCHIVE_PATH, zombieSets))
        return false;
    if (!WriteSampleCharacter(root)) return false;
    // The character slots load the sample survivor by name from the game folder.
    if (!WriteSampleSurvivor(root)) return false;
    tBytes blendShapes;
    if (!MakeBlendShapeImage(SampleBlendShapes(), &blendShapes) ||
        !WriteBytes(root + "/" + SAMPLE_BLEND_SHAPES_PATH, blendShapes))
        return false;
    tBytes bank;
    if (!MakeSampleZombieBank(&bank) || !WriteBytes(root + "/" + SAMPLE_ZOMBIE_BANK_PATH, bank)) return false;
    if (!MakeSampleDefaultBank(&bank) || !WriteBytes(root + "/" + SAMPLE_DEFAULT_BANK_PATH, bank)) return false;
    if (!MakeSamplePistolBank(&bank) || !WriteBytes(root + "/" + SAMPLE_PISTOL_BANK_PATH, bank)) return false;
    if (!MakeSamplePokerBank(&bank) || !WriteBytes(root + "/" + SAMPLE_POKER_BANK_PATH, bank)) return false;
    if (!MakeSampleTrainBank(&bank) || !WriteBytes(root + "/" + SAMPLE_TRAIN_BANK_PATH, bank)) return false;
    if (!MakeSampleVodevidaBank(&bank) || !WriteBytes(root + "/" + SAMPLE_VODEVIDA_BANK_PATH, bank)) return false;
    // The Bastien, Grell, magicians', KC Overtime, ultimate fan, helicopter, diva and mascot battles'
    // banks: the sample walk swaying in place, one move each.
    for (const char* battle :
         {"bastien", "grell", "highrollers", "kc", "ultimatefan", "helicopter", "diva", "mascot"}) {
        tAnimBankFile battleBank;
        tBytes sway;
        if (!MakeAnimation(SampleActorChannelMove(SampleCharacterWalk(), 0), &sway)) return false;
        battleBank.mChannels[0].push_back({std::string(battle) + "_idle_Anim.anm", sway});
        // The helicopter's moves play on its set piece: without their clips the battle drops each move,
        // the helicopter is never busy and announces its hover again every frame.
        if (std::strcmp(battle, "helicopter") == 0)
            for (const char* move : SAMPLE_HELICOPTER_MOVES) battleBank.mChannels[0].push_back({move, sway});
        if (!MakeAnimBankImage(battleBank, &bank) ||
            !WriteBytes(root + "/data/anim/battle/" + battle + ".big", bank))
            return false;
    }
    if (!WriteParticleFile(root + "/" + SAMPLE_PARTICLE_FILE_PATH, SampleParticleFile())) return false;
    if (!WriteSharedSampleAssets(root)) return false;
    // The arena levels' spectators.
    tBytes crowd;
    if (!MakeSampleSpriteCrowd(&crowd) || !WriteBytes(root + "/" + SAMPLE_SPRITE_CROWD_PATH, crowd)) return false;
    const tQztFile checker = MakeTexture(QZT_A8R8G8B8, 64, 64, Checker(64, 8, 0xFFC0C0C0u, 0xFF404040u), 0);
    const tQztFile gradient = MakeTexture(QZT_DXT1, 64, 64, Gradient(64), 0);
    if (!WriteTextureSet(system + "firstframe.tex", {Named("checker", checker), Named("gradient", gradient)}))
        return false;
    const eColourGrading gradings[3] = {eColourGrading::Warm, eColourGrading::Cold, eColourGrading::Desaturated};
    for (int32_t i = 0; i < 3; ++i)
        if (!WriteQztFile(root + "/" + SAMPLE_COLOUR_CUBE_PATHS[i], MakeColourCube(gradings[i]))) return false;
    if (!WriteTextureSet(root + "/" + SAMPLE_COMMON_COLOUR_CUBES_PATH,
                         {Named("cc_identity", MakeColourCube(eColourGrading::Identity))}))
        return false;
    return WriteFontFile(system + "arial.qzf", MakeSampleFont());
}

// One clothing piece per name: "<name>.big", a small box model, and "<name>.tex", its texture set of
// one grey texture named after the piece.
bool WriteClothingPieces(const std::string& folder, const std::vector<std::string>& names) {
    const tQztFile grey = MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, 0xFF808080u), 0);
    for (const std::string& name : names) {
        if (!WriteModelFile(folder + "/" + name + ".big", SampleStaticProp())) return false;
        if (!WriteTextureSet(folder + "/" + name + ".tex", {Named(name.c_str(), grey)})) return false;
    }
    return true;
}

int Run(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "clothing") == 0) {
        const std::vector<std::string> names(argv + 3, argv + argc);
        if (WriteClothingPieces(argv[2], names)) return 0;
        std::fprintf(stderr, "renderdata: cannot write the clothing pieces under %s\n", argv[2]);
        return 1;
    }
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: renderdata sample <data root>\n       renderdata clothing <folder> <piece>...\n");
        return 2;
    }
    if (!WriteSampleData(argv[2])) {
        std::fprintf(stderr, "renderdata: cannot write the render sample data under %s\n", argv[2]);
        return 1;
    }
    // The guide arrow's marker is loaded by its bare name from the game's own folder.
    if (!WriteQztFile(std::string(argv[2]) + "/bullseye.qzt", MakeTexture(QZT_DXT5, 64, 64, Bullseye(64), 0))) {
        std::fprintf(stderr, "renderdata: cannot write the guide arrow's marker under %s\n", argv[2]);
        return 1;
    }
    return 0;
}

tModelFile SampleLitBoxes(const std::string& name, const std::vector<std::string>& textures,
                          const std::vector<std::pair<std::array<float, 6>, int32_t>>& boxes) {
    return LitBoxes(name, textures, boxes);
}

}  // namespace renderdata
