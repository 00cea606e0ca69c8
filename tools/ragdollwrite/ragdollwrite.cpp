// The sample zombie skeleton and its nine ragdolls.
#include "tools/ragdollwrite/ragdollwrite.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "source/common/ai/physics/ragdollfactory.h"

namespace ragdollwrite {

// A reference to the factory's own array, not a copy. The length is part of the type, so a table
// with another number of names would not compile here.
const char* const (&FILE_NAMES)[NUM_KINDS] = cRagdollFactory::FILE_NAMES;

namespace {

// A row's position in the table is its bone number, and parent is such a number, -1 for the root.
// Each parent stands before its children.
struct tBoneSource {
    const char* name;
    int32_t parent;
    float x, y, z;  // relative to the parent
};

// A standing zombie, facing +z, 1.8 high; the last bones are the hands' and feet's helpers.
const tBoneSource ZOMBIE_BONES[] = {
    {"root", -1, 0.0f, 0.0f, 0.0f},       {"pelvis", 0, 0.0f, 1.0f, 0.0f},       {"spine1", 1, 0.0f, 0.1f, 0.0f},
    {"spine2", 2, 0.0f, 0.15f, 0.0f},     {"chest", 3, 0.0f, 0.15f, 0.0f},       {"neck", 4, 0.0f, 0.15f, 0.0f},
    {"head", 5, 0.0f, 0.1f, 0.0f},        {"head_end", 6, 0.0f, 0.15f, 0.0f},    {"l_clavicle", 4, 0.1f, 0.1f, 0.0f},
    {"l_upperarm", 8, 0.1f, 0.0f, 0.0f},  {"l_forearm", 9, 0.28f, 0.0f, 0.0f},   {"l_hand", 10, 0.25f, 0.0f, 0.0f},
    {"r_clavicle", 4, -0.1f, 0.1f, 0.0f}, {"r_upperarm", 12, -0.1f, 0.0f, 0.0f}, {"r_forearm", 13, -0.28f, 0.0f, 0.0f},
    {"r_hand", 14, -0.25f, 0.0f, 0.0f},   {"l_thigh", 1, 0.1f, -0.05f, 0.0f},    {"l_calf", 16, 0.0f, -0.45f, 0.0f},
    {"l_foot", 17, 0.0f, -0.42f, 0.0f},   {"l_toe", 18, 0.0f, -0.05f, 0.12f},    {"r_thigh", 1, -0.1f, -0.05f, 0.0f},
    {"r_calf", 20, 0.0f, -0.45f, 0.0f},   {"r_foot", 21, 0.0f, -0.42f, 0.0f},    {"r_toe", 22, 0.0f, -0.05f, 0.12f},
    {"l_finger", 11, 0.08f, 0.0f, 0.0f},  {"r_finger", 15, -0.08f, 0.0f, 0.0f},  {"jaw", 6, 0.0f, 0.0f, 0.08f},
    {"l_eye", 6, 0.03f, 0.06f, 0.08f},    {"r_eye", 6, -0.03f, 0.06f, 0.08f},    {"spine_twist", 3, 0.0f, 0.05f, 0.0f},
    {"attach", 0, 0.0f, 0.0f, 0.0f},      {"camera", 0, 0.0f, 1.6f, 0.0f},
};
// KIND_BONES names bones by their row here, so inserting or moving a row shifts what those lists
// mean. This check catches a changed count, but not a changed order.
static_assert(sizeof(ZOMBIE_BONES) / sizeof(ZOMBIE_BONES[0]) == 32, "the zombie skeleton has 32 bones");

// The animation bones each kind's ragdoll has a body for, parents first.
const std::vector<int32_t> KIND_BONES[NUM_KINDS] = {
    {1, 3, 4, 6, 9, 10, 13, 14, 16, 17, 20, 21},  // the whole body
    {9, 10, 11},                                  // left arm
    {13, 14, 15},                                 // right arm
    {16, 17, 18},                                 // left leg
    {20, 21, 22},                                 // right leg
    {5, 6},                                       // head
    {4, 13, 14},                                  // right side
    {4, 9, 10},                                   // left side
    {1, 16, 17, 20, 21},                          // bottom half
};

// Adds up the offsets from the bone to the root; plain sums are enough because the table holds no
// rotations. The head (6) gets 0.1 + 0.15 + 0.15 + 0.15 + 0.1 + 1.0 = 1.65 in y.
physics::tVector ModelPosition(int32_t bone) {
    physics::tVector p;
    for (int32_t b = bone; b >= 0; b = ZOMBIE_BONES[b].parent) {
        p.x += ZOMBIE_BONES[b].x;
        p.y += ZOMBIE_BONES[b].y;
        p.z += ZOMBIE_BONES[b].z;
    }
    return p;
}

// Starts from the parent, so a bone does not count as its own ancestor.
bool IsAncestor(int32_t ancestor, int32_t bone) {
    for (int32_t b = ZOMBIE_BONES[bone].parent; b >= 0; b = ZOMBIE_BONES[b].parent)
        if (b == ancestor) return true;
    return false;
}

}  // namespace

// Adds the bones in table order, so that the skeleton's bone numbers are the ones KIND_BONES and
// the mappers use.
physics::cSkeleton MakeZombieSkeleton() {
    physics::cSkeleton skeleton;
    std::snprintf(skeleton.mName, sizeof(skeleton.mName), "zombie");
    for (const tBoneSource& source : ZOMBIE_BONES) {
        physics::tQsTransform pose;
        pose.translation = {source.x, source.y, source.z};
        skeleton.AddBone(source.name, source.parent, pose);
    }
    return skeleton;
}

physics::cSkeleton MakeChainSkeleton(const char* name, int32_t bones, float step) {
    physics::cSkeleton skeleton;
    std::snprintf(skeleton.mName, sizeof(skeleton.mName), "%s", name);
    for (int32_t b = 0; b < bones; ++b) {
        char bone[physics::BONE_NAME_SIZE];
        std::snprintf(bone, sizeof(bone), "%s%d", name, b);
        physics::tQsTransform pose;
        // Bone 0 has no parent and stands at height 1; each later one is a step above the bone
        // before it. With a step of 0.2, bone 3 ends at 1.6.
        pose.translation = {0.0f, b == 0 ? 1.0f : step, 0.0f};
        skeleton.AddBone(bone, b - 1, pose);
    }
    return skeleton;
}

// Needs ragdollBones no greater than animBones, because ragdoll bone b is mapped to animation bone
// b without a check.
physics::tRagdollFile MakeChainRagdoll(int32_t animBones, int32_t ragdollBones, float step) {
    physics::tRagdollFile file;
    file.skeletons = {MakeChainSkeleton("anim", animBones, step), MakeChainSkeleton("rag", ragdollBones, step)};
    file.ragdollSkeleton = 1;
    file.bodies.assign(static_cast<size_t>(ragdollBones), physics::tRagdollBody{0.05f, 0.1f, 2.0f});
    // The numbers are places in file.skeletons: 0 is the animation skeleton, 1 the ragdoll's. One
    // mapper leads each way.
    physics::tRagdollFileMapper toRagdoll{0, 1, {}}, toAnim{1, 0, {}};
    for (int32_t b = 0; b < ragdollBones; ++b) {
        // The first body is the root and has no joint, so there is one joint fewer than bodies.
        if (b > 0) file.joints.push_back(physics::tRagdollJoint{b, 0.5f, 0.3f});
        toRagdoll.mappings.push_back({b, b, physics::tQsTransform{}});
        toAnim.mappings.push_back({b, b, physics::tQsTransform{}});
    }
    file.mappers = {toRagdoll, toAnim};
    return file;
}

// Goes through the kind's bone list once and adds, for each entry, a ragdoll bone, a body, a joint
// (except for the first) and a mapping each way. All of them share the index i, which is what ties
// them together. The kind indexes KIND_BONES directly and must be from 0 to NUM_KINDS - 1.
physics::tRagdollFile MakeZombieRagdoll(int32_t kind) {
    physics::tRagdollFile file;
    file.skeletons.push_back(MakeZombieSkeleton());
    physics::cSkeleton ragdoll;
    std::snprintf(ragdoll.mName, sizeof(ragdoll.mName), "zombie_ragdoll_%d", kind);
    const std::vector<int32_t>& bones = KIND_BONES[kind];
    physics::tRagdollFileMapper toRagdoll{0, 1, {}};
    physics::tRagdollFileMapper toAnim{1, 0, {}};
    for (size_t i = 0; i < bones.size(); ++i) {
        char bone[physics::BONE_NAME_SIZE];
        std::snprintf(bone, sizeof(bone), "rd_%s", ZOMBIE_BONES[bones[i]].name);
        // The nearest ancestor the ragdoll has a body for.
        int32_t parent = -1;
        // Walking back from i meets the nearest ancestor first, because the lists put parents
        // before children. In the whole body, the head (6) finds the chest (4) at index 2, and the
        // left thigh (16) passes over both arms to the pelvis at index 0.
        for (size_t p = i; p-- > 0;)
            if (IsAncestor(bones[p], bones[i])) {
                parent = static_cast<int32_t>(p);
                break;
            }
        // A bone with no listed ancestor hangs from the first body, so that only body 0 is ever
        // without a parent.
        if (i > 0 && parent < 0) parent = 0;
        const physics::tVector here = ModelPosition(bones[i]);
        // The offset spans the bones left out between the two. In the whole body the neck has no
        // body, so the head sits 1.65 - 1.4 = 0.25 above the chest. The first bone is measured
        // from the model's origin.
        const physics::tVector there = parent >= 0 ? ModelPosition(bones[parent]) : physics::tVector{};
        physics::tQsTransform pose;
        pose.translation = {here.x - there.x, here.y - there.y, here.z - there.z};
        ragdoll.AddBone(bone, parent, pose);
        // Round bodies: the ragdoll object gives every body a small round inertia, so a contact off a
        // capsule's centre (at one of its ends) turns it rather than holding it up, and the body sinks
        // into the floor; every contact of a sphere points through its centre.
        file.bodies.push_back(physics::tRagdollBody{ZOMBIE_BODY_RADIUS, 0.0f, i == 0 ? 10.0f : 4.0f});
        if (i > 0) file.joints.push_back(physics::tRagdollJoint{static_cast<int32_t>(i), 0.6f, 0.4f});
        const int32_t index = static_cast<int32_t>(i);
        // The pairs are source bone, then target bone, so the two mappers hold the same numbers
        // swapped.
        toRagdoll.mappings.push_back({bones[i], index, physics::tQsTransform{}});
        toAnim.mappings.push_back({index, bones[i], physics::tQsTransform{}});
    }
    file.skeletons.push_back(ragdoll);
    file.ragdollSkeleton = 1;
    file.mappers.push_back(toRagdoll);
    file.mappers.push_back(toAnim);
    return file;
}

bool WriteSampleRagdolls(const std::string& gameDir, std::string& error) {
    for (int32_t kind = 0; kind < NUM_KINDS; ++kind) {
        const std::filesystem::path path = std::filesystem::path(gameDir) / FILE_NAMES[kind];
        // A folder that could not be made is not reported here; it shows up below when the file
        // does not open.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        const std::vector<uint8_t> bytes = physics::WriteRagdollFile(MakeZombieRagdoll(kind));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Covers both a failed open and a failed write. Files of earlier kinds stay on disk.
        if (!out) {
            error = path.string();
            return false;
        }
    }
    return true;
}

}  // namespace ragdollwrite
