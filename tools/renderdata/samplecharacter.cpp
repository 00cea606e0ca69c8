// The sample character's skeleton models: for each skeleton kind the actors use, the five rigs of its
// skeleton row (the actor skeleton, the main rig, the upper-body rig, the hand rig and the face rig),
// their bones where the bone slot table puts them, standing in a T pose one metre above the ground at
// the pelvis, and the animation bank of the actor graph's animations.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "library/renderlib/common/boneslots.h"
#include "tools/renderdata/renderdata.h"

namespace renderdata {

namespace {

// Where each bone slot sits: its parent slot in a biped's hierarchy and its offset from that parent.
// Skeletons whose indices put a parent after its child hang the bone from the nearest ancestor that
// comes before it, at the same place in the model.
struct tSlotPlace {
    int32_t mParent;
    float mOffset[3];
};
constexpr int32_t NO_SLOT = -1;
tSlotPlace SlotPlace(int32_t slot) {
    switch (slot) {
        case BONE_ARROW: return {NO_SLOT, {0.0f, 0.0f, 0.0f}};
        case BONE_ROOT: return {NO_SLOT, {0.0f, 0.0f, 0.0f}};
        case BONE_TRANSROOT: return {BONE_ROOT, {0.0f, 1.0f, 0.0f}};
        case BONE_PELVIS: return {BONE_TRANSROOT, {0.0f, 0.0f, 0.0f}};
        case BONE_SPINE: return {BONE_PELVIS, {0.0f, 0.1f, 0.0f}};
        case BONE_SPINE_1: return {BONE_SPINE, {0.0f, 0.15f, 0.0f}};
        case BONE_SPINE_2: return {BONE_SPINE_1, {0.0f, 0.15f, 0.0f}};
        case BONE_NECK: return {BONE_SPINE_2, {0.0f, 0.2f, 0.0f}};
        case BONE_HEAD: return {BONE_NECK, {0.0f, 0.1f, 0.0f}};
        case BONE_LEFT_CLAVICLE: return {BONE_SPINE_2, {0.05f, 0.15f, 0.0f}};
        case BONE_LEFT_UPPERARM: return {BONE_LEFT_CLAVICLE, {0.15f, 0.0f, 0.0f}};
        case BONE_LEFT_UPPERARM_TWIST: return {BONE_LEFT_UPPERARM, {0.1f, 0.0f, 0.0f}};
        case BONE_LEFT_FOREARM: return {BONE_LEFT_UPPERARM, {0.28f, 0.0f, 0.0f}};
        case BONE_LEFT_FOREARM_TWIST: return {BONE_LEFT_FOREARM, {0.1f, 0.0f, 0.0f}};
        case BONE_LEFT_HAND: return {BONE_LEFT_FOREARM, {0.25f, 0.0f, 0.0f}};
        case BONE_LEFT_HAND_PROP: return {BONE_LEFT_HAND, {0.08f, 0.0f, 0.0f}};
        case BONE_RIGHT_CLAVICLE: return {BONE_SPINE_2, {-0.05f, 0.15f, 0.0f}};
        case BONE_RIGHT_UPPERARM: return {BONE_RIGHT_CLAVICLE, {-0.15f, 0.0f, 0.0f}};
        case BONE_RIGHT_UPPERARM_TWIST: return {BONE_RIGHT_UPPERARM, {-0.1f, 0.0f, 0.0f}};
        case BONE_RIGHT_FOREARM: return {BONE_RIGHT_UPPERARM, {-0.28f, 0.0f, 0.0f}};
        case BONE_RIGHT_FOREARM_TWIST: return {BONE_RIGHT_FOREARM, {-0.1f, 0.0f, 0.0f}};
        case BONE_RIGHT_HAND: return {BONE_RIGHT_FOREARM, {-0.25f, 0.0f, 0.0f}};
        case BONE_RIGHT_HAND_PROP: return {BONE_RIGHT_HAND, {-0.08f, 0.0f, 0.0f}};
        case BONE_LEFT_THIGH: return {BONE_PELVIS, {0.1f, -0.05f, 0.0f}};
        case BONE_LEFT_CALF: return {BONE_LEFT_THIGH, {0.0f, -0.45f, 0.0f}};
        case BONE_LEFT_FOOT: return {BONE_LEFT_CALF, {0.0f, -0.45f, 0.0f}};
        case BONE_RIGHT_THIGH: return {BONE_PELVIS, {-0.1f, -0.05f, 0.0f}};
        case BONE_RIGHT_CALF: return {BONE_RIGHT_THIGH, {0.0f, -0.45f, 0.0f}};
        case BONE_RIGHT_FOOT: return {BONE_RIGHT_CALF, {0.0f, -0.45f, 0.0f}};
        case BONE_PROP_RSHOULDER: return {BONE_RIGHT_CLAVICLE, {-0.1f, 0.05f, 0.0f}};
        case BONE_BACKPROPBONE: return {BONE_SPINE_2, {0.0f, 0.0f, -0.15f}};
        case BONE_LEFT_TOE_NUB: return {BONE_LEFT_FOOT, {0.0f, -0.05f, 0.18f}};
        case BONE_RIGHT_TOE_NUB: return {BONE_RIGHT_TOE, {0.0f, 0.0f, 0.06f}};
        case BONE_PROP_CHEST: return {BONE_SPINE_2, {0.0f, 0.0f, 0.12f}};
        case BONE_PROP_PELVIS: return {BONE_PELVIS, {0.0f, 0.0f, 0.1f}};
        case BONE_PROP_LEFTHIP: return {BONE_PELVIS, {0.15f, 0.0f, 0.0f}};
        case BONE_PROP_RIGHTHIP: return {BONE_PELVIS, {-0.15f, 0.0f, 0.0f}};
        case BONE_JIGGLE: return {BONE_SPINE_2, {0.0f, 0.05f, 0.1f}};
        case BONE_JAW: return {BONE_HEAD, {0.0f, 0.02f, 0.08f}};
        case BONE_RIGHT_TOE: return {BONE_RIGHT_FOOT, {0.0f, -0.05f, 0.12f}};
        default: return {NO_SLOT, {0.0f, 0.0f, 0.0f}};
    }
}
constexpr int32_t FIRST_UPPER_BODY_SLOT = BONE_UB_TRANSROOT;
constexpr int32_t LAST_UPPER_BODY_SLOT = BONE_UB_LEFT_HAND_PROP;
bool IsUpperBodySlot(int32_t slot) { return slot >= FIRST_UPPER_BODY_SLOT && slot <= LAST_UPPER_BODY_SLOT; }
// The body slot an upper-body slot stands for.
int32_t BodySlotOf(int32_t upperBodySlot) {
    switch (upperBodySlot) {
        case BONE_UB_TRANSROOT: return BONE_TRANSROOT;
        case BONE_UB_SPINE: return BONE_SPINE;
        case BONE_UB_SPINE_1: return BONE_SPINE_1;
        case BONE_UB_SPINE_2: return BONE_SPINE_2;
        case BONE_UB_JIGGLE: return BONE_JIGGLE;
        case BONE_UB_LEFT_CLAVICLE: return BONE_LEFT_CLAVICLE;
        case BONE_UB_RIGHT_CLAVICLE: return BONE_RIGHT_CLAVICLE;
        case BONE_UB_RIGHT_UPPERARM: return BONE_RIGHT_UPPERARM;
        case BONE_UB_RIGHT_UPPERARM_TWIST: return BONE_RIGHT_UPPERARM_TWIST;
        case BONE_UB_LEFT_UPPERARM: return BONE_LEFT_UPPERARM;
        case BONE_UB_LEFT_UPPERARM_TWIST: return BONE_LEFT_UPPERARM_TWIST;
        case BONE_UB_NECK: return BONE_NECK;
        case BONE_UB_HEAD: return BONE_HEAD;
        case BONE_UB_RIGHT_FOREARM: return BONE_RIGHT_FOREARM;
        case BONE_UB_LEFT_FOREARM: return BONE_LEFT_FOREARM;
        case BONE_UB_RIGHT_FOREARM_TWIST: return BONE_RIGHT_FOREARM_TWIST;
        case BONE_UB_LEFT_FOREARM_TWIST: return BONE_LEFT_FOREARM_TWIST;
        case BONE_UB_RIGHT_HAND: return BONE_RIGHT_HAND;
        case BONE_UB_LEFT_HAND: return BONE_LEFT_HAND;
        case BONE_UB_RIGHT_HAND_PROP: return BONE_RIGHT_HAND_PROP;
        case BONE_UB_LEFT_HAND_PROP: return BONE_LEFT_HAND_PROP;
        default: return NO_SLOT;
    }
}

// A slot's place in the model, its offsets summed up its parent chain.
void SlotModelPosition(int32_t slot, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    for (int32_t s = slot; s != NO_SLOT; s = SlotPlace(s).mParent)
        for (int32_t a = 0; a < 3; ++a) out[a] += SlotPlace(s).mOffset[a];
}

// Node names: the slot's name without its prefix, in lower case ("left_hand").
std::string SlotNodeName(int32_t slot) {
    std::string name = GetBoneName(slot);
    if (name.rfind("BONE_", 0) == 0) name = name.substr(5);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// One rig under construction: per node its name, the slot it stands for (NO_SLOT for the rest), its
// parent and its model-space position.
struct tRigNode {
    std::string mName;
    int32_t mSlot = NO_SLOT;
    int32_t mParent = -1;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    // A sub-rig's node keeps its pose in the actor skeleton's parent's space, which is what the rig's
    // remap writes into the skeleton, even where the rig leaves that parent out.
    bool mKeepsSkeletonLocal = false;
    float mSkeletonLocal[3] = {0.0f, 0.0f, 0.0f};
};

// The node of the nearest ancestor slot placed before the node, else node 0.
int32_t ParentNode(const std::vector<tRigNode>& nodes, int32_t node, int32_t slot) {
    for (int32_t s = SlotPlace(slot).mParent; s != NO_SLOT; s = SlotPlace(s).mParent)
        for (int32_t n = 0; n < node; ++n)
            if (nodes[n].mSlot == s) return n;
    return node > 0 ? 0 : -1;
}

// The actor skeleton of a kind: every body slot at its index (the lowest slot where two share one), then
// the free indices: 0 the skeleton's root, then five fingers a hand, the face bones under the head, and
// the rest under the root.
std::vector<tRigNode> ActorSkeleton(int32_t kind, int32_t bones) {
    std::vector<tRigNode> nodes(static_cast<size_t>(bones));
    for (int32_t index = 0; index < bones; ++index) {
        const int32_t slot = GetBoneForSkeletonIndex(kind, index);
        if (slot < 0 || IsUpperBodySlot(slot)) continue;
        nodes[index].mSlot = slot;
        nodes[index].mName = SlotNodeName(slot);
        SlotModelPosition(slot, nodes[index].mPosition);
    }
    const int32_t leftHand = GetBoneSlotIndex(kind, BONE_LEFT_HAND);
    const int32_t rightHand = GetBoneSlotIndex(kind, BONE_RIGHT_HAND);
    const int32_t head = GetBoneSlotIndex(kind, BONE_HEAD);
    int32_t leftFingers = 0, rightFingers = 0, faceBones = 0, extras = 0;
    for (int32_t index = 0; index < bones; ++index) {
        tRigNode& node = nodes[index];
        if (node.mSlot != NO_SLOT) {
            node.mParent = ParentNode(nodes, index, node.mSlot);
            continue;
        }
        char name[32];
        if (index == 0) {
            node.mName = "skeleton_root";
            node.mParent = -1;
            continue;
        }
        int32_t parent = 0;
        float offset[3] = {0.0f, 0.0f, 0.0f};
        if (leftFingers < 5 && index > leftHand) {
            std::snprintf(name, sizeof(name), "left_finger%d", leftFingers);
            parent = leftHand;
            offset[0] = 0.1f;
            offset[2] = 0.02f * static_cast<float>(leftFingers++ - 2);
        } else if (rightFingers < 5 && index > rightHand) {
            std::snprintf(name, sizeof(name), "right_finger%d", rightFingers);
            parent = rightHand;
            offset[0] = -0.1f;
            offset[2] = 0.02f * static_cast<float>(rightFingers++ - 2);
        } else if (faceBones < 12 && index > head) {
            std::snprintf(name, sizeof(name), "face%d", faceBones);
            parent = head;
            offset[0] = 0.02f * static_cast<float>(faceBones % 4 - 2);
            offset[1] = 0.05f + 0.02f * static_cast<float>(faceBones++ / 4);
            offset[2] = 0.09f;
        } else {
            std::snprintf(name, sizeof(name), "extra%d", extras++);
        }
        node.mName = name;
        node.mParent = parent;
        for (int32_t a = 0; a < 3; ++a) node.mPosition[a] = nodes[parent].mPosition[a] + offset[a];
    }
    return nodes;
}

// A rig that takes some of the actor skeleton's nodes, in that order, each under its nearest taken
// ancestor (node 0 when none is taken).
std::vector<tRigNode> SubRig(const std::vector<tRigNode>& skeleton, const std::vector<int32_t>& taken) {
    std::vector<tRigNode> nodes;
    for (int32_t source : taken) {
        tRigNode node = skeleton[source];
        const int32_t skeletonParent = skeleton[source].mParent;
        node.mKeepsSkeletonLocal = true;
        for (int32_t a = 0; a < 3; ++a)
            node.mSkeletonLocal[a] =
                node.mPosition[a] - (skeletonParent >= 0 ? skeleton[static_cast<size_t>(skeletonParent)].mPosition[a] : 0.0f);
        node.mParent = nodes.empty() ? -1 : 0;
        for (int32_t a = skeleton[source].mParent; a >= 0; a = skeleton[a].mParent) {
            const auto found = std::find(taken.begin(), taken.end(), a);
            if (found != taken.end() && found - taken.begin() < static_cast<int32_t>(nodes.size())) {
                node.mParent = static_cast<int32_t>(found - taken.begin());
                break;
            }
        }
        nodes.push_back(node);
    }
    return nodes;
}

// The upper-body rig: each upper-body slot at its index, named as the actor skeleton's node of the body
// slot it stands for; the free indices under the rig's first node. Kinds without upper-body slots get
// the four nodes from the skeleton's root to its spine.
std::vector<tRigNode> UpperBodyRig(int32_t kind, const std::vector<tRigNode>& skeleton) {
    int32_t count = 0;
    for (int32_t slot = FIRST_UPPER_BODY_SLOT; slot <= LAST_UPPER_BODY_SLOT; ++slot)
        count = std::max(count, GetBoneSlotIndex(kind, slot) + 1);
    if (count == 0) return SubRig(skeleton, {0, 1, 2, 3});
    std::vector<tRigNode> nodes(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        int32_t slot = NO_SLOT;
        for (int32_t s = FIRST_UPPER_BODY_SLOT; s <= LAST_UPPER_BODY_SLOT && slot == NO_SLOT; ++s)
            if (GetBoneSlotIndex(kind, s) == index) slot = BodySlotOf(s);
        tRigNode& node = nodes[index];
        if (slot != NO_SLOT) {
            node.mSlot = slot;
            // Where two slots share a skeleton bone, the skeleton names it after the lower one.
            const int32_t bodyIndex = GetBoneSlotIndex(kind, slot);
            node.mName = bodyIndex >= 0 && bodyIndex < static_cast<int32_t>(skeleton.size())
                             ? skeleton[static_cast<size_t>(bodyIndex)].mName
                             : SlotNodeName(slot);
            SlotModelPosition(slot, node.mPosition);
            node.mParent = index == 0 ? -1 : ParentNode(nodes, index, slot);
        } else {
            node.mName = "upperbody_extra" + std::to_string(index);
            node.mParent = index == 0 ? -1 : 0;
            if (index > 0) std::copy(nodes[0].mPosition, nodes[0].mPosition + 3, node.mPosition);
        }
    }
    return nodes;
}

std::vector<int32_t> NodesNamed(const std::vector<tRigNode>& skeleton, const std::vector<std::string>& prefixes) {
    std::vector<int32_t> taken = {0};
    for (const std::string& prefix : prefixes)
        for (int32_t n = 1; n < static_cast<int32_t>(skeleton.size()); ++n)
            if (skeleton[n].mName.rfind(prefix, 0) == 0 && std::find(taken.begin(), taken.end(), n) == taken.end())
                taken.push_back(n);
    return taken;
}

tModelFile RigModel(const std::vector<tRigNode>& nodes) {
    tModelFile model;
    for (size_t n = 0; n < nodes.size(); ++n) {
        tModelNodeFile node;
        node.mName = nodes[n].mName;
        node.mParent = nodes[n].mParent;
        for (int32_t a = 0; a < 3; ++a)
            node.mTranslation[a] =
                nodes[n].mKeepsSkeletonLocal
                    ? nodes[n].mSkeletonLocal[a]
                    : nodes[n].mPosition[a] - (node.mParent >= 0 ? nodes[static_cast<size_t>(node.mParent)].mPosition[a] : 0.0f);
        model.mNodes.push_back(node);
    }
    // The sample animations are made for this key, so they play on every rig.
    model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleCharacterChannelInfo(), false});
    return model;
}

// The actor skeleton's body: a box on each of the head, chest, upper arms, forearms, thighs and calves,
// named by the mesh groups the actors give their models, each given in its bone's own space.
void AddBodyMeshes(int32_t kind, tModelFile& model) {
    struct tPart {
        const char* mName;
        int32_t mSlot;
        float mLo[3], mHi[3];
    };
    static constexpr tPart PARTS[] = {
        {"geo_head", BONE_HEAD, {-0.1f, 0.0f, -0.1f}, {0.1f, 0.25f, 0.12f}},
        {"geo_torso", BONE_SPINE_1, {-0.2f, -0.25f, -0.12f}, {0.2f, 0.35f, 0.12f}},
        {"geo_larm", BONE_LEFT_UPPERARM, {0.0f, -0.05f, -0.05f}, {0.28f, 0.05f, 0.05f}},
        {"geo_lhand", BONE_LEFT_FOREARM, {0.0f, -0.04f, -0.04f}, {0.33f, 0.04f, 0.04f}},
        {"geo_rarm", BONE_RIGHT_UPPERARM, {-0.28f, -0.05f, -0.05f}, {0.0f, 0.05f, 0.05f}},
        {"geo_rhand", BONE_RIGHT_FOREARM, {-0.33f, -0.04f, -0.04f}, {0.0f, 0.04f, 0.04f}},
        {"geo_lleg", BONE_LEFT_THIGH, {-0.07f, -0.45f, -0.07f}, {0.07f, 0.0f, 0.07f}},
        {"geo_lleg_calf", BONE_LEFT_CALF, {-0.06f, -0.45f, -0.06f}, {0.06f, 0.0f, 0.06f}},
        {"geo_rleg", BONE_RIGHT_THIGH, {-0.07f, -0.45f, -0.07f}, {0.07f, 0.0f, 0.07f}},
        {"geo_rleg_calf", BONE_RIGHT_CALF, {-0.06f, -0.45f, -0.06f}, {0.06f, 0.0f, 0.06f}},
    };
    model.mMaterials.push_back({});
    model.mMaterials.back().mSlots.push_back({"zone_wall"});
    for (const tPart& part : PARTS) {
        const int32_t node = GetBoneSlotIndex(kind, part.mSlot);
        if (node < 0 || node >= static_cast<int32_t>(model.mNodes.size())) continue;
        model.mMeshes.push_back(SkinnedBoxMesh(model, part.mName, part.mLo, part.mHi, 0, node));
    }
    // Lit and textured, stained through the decal layers: the strips bind the skinned program and their
    // material's texture, and draw solid whatever drew before them.
    BindStripsToLayeredShader(model, LIT_SKINNED_STRIP_SHADER);
    DrawStripsSolid(model);
}

}  // namespace

const int32_t SAMPLE_CHARACTER_KINDS[NUM_SAMPLE_CHARACTER_KINDS] = {0, 2, 6, 7, 8, 9};
const char* const SAMPLE_CHARACTER_PART_FILES[NUM_SAMPLE_CHARACTER_PARTS] = {"fullbody.big", "root.big", "upperbdy.big",
                                                                             "hand.big", "face.big"};

int32_t SampleCharacterBoneCount(int32_t kind) { return kind == 8 ? 112 : 98; }

const char* SampleCharacterRowName(int32_t kind) {
    switch (kind) {
        case 0: return "player";
        case 2: return "female";
        case 6: return "large";
        case 7: return "child";
        case 8: return "longcloak";
        case 9: return "tiger";
        default: return nullptr;
    }
}

bool SampleCharacterRigs(int32_t kind, tModelFile rigs[NUM_SAMPLE_CHARACTER_PARTS]) {
    if (SampleCharacterRowName(kind) == nullptr) return false;
    const std::vector<tRigNode> skeleton = ActorSkeleton(kind, SampleCharacterBoneCount(kind));
    rigs[SAMPLE_PART_FULL_BODY] = RigModel(skeleton);
    AddBodyMeshes(kind, rigs[SAMPLE_PART_FULL_BODY]);
    rigs[SAMPLE_PART_ROOT] = RigModel(SubRig(skeleton, {0, 1, 2, 3}));
    rigs[SAMPLE_PART_UPPER_BODY] = RigModel(UpperBodyRig(kind, skeleton));
    rigs[SAMPLE_PART_HAND] =
        RigModel(SubRig(skeleton, NodesNamed(skeleton, {"left_hand", "left_finger", "right_hand", "right_finger"})));
    rigs[SAMPLE_PART_FACE] = RigModel(SubRig(skeleton, NodesNamed(skeleton, {"head", "jaw", "face"})));
    return true;
}

tModelFile SampleZombieRig() {
    constexpr int32_t ZOMBIE_KIND = 1;
    // Where each bone of the zombie skeleton stands in the model: the body 1.9 m tall, arms hanging at
    // its sides inside the sets' arm boxes. The skeleton's root, its arrow and its root slot stand at
    // the pelvis: the zombie animations move and turn the first three bones, the root at pelvis height.
    struct tZombieBone {
        int32_t mSlot;
        int32_t mParentSlot;  // NO_SLOT: under the skeleton's root
        float mPosition[3];
    };
    static constexpr tZombieBone BONES[] = {
        {BONE_ARROW, NO_SLOT, {0.0f, 1.0f, 0.0f}},
        {BONE_ROOT, NO_SLOT, {0.0f, 1.0f, 0.0f}},
        {BONE_PELVIS, BONE_ROOT, {0.0f, 1.0f, 0.0f}},
        {BONE_LEFT_THIGH, BONE_PELVIS, {0.1f, 0.95f, 0.0f}},
        {BONE_LEFT_CALF, BONE_LEFT_THIGH, {0.1f, 0.5f, 0.0f}},
        {BONE_LEFT_FOOT, BONE_LEFT_CALF, {0.1f, 0.05f, 0.0f}},
        {BONE_RIGHT_THIGH, BONE_PELVIS, {-0.1f, 0.95f, 0.0f}},
        {BONE_RIGHT_CALF, BONE_RIGHT_THIGH, {-0.1f, 0.5f, 0.0f}},
        {BONE_RIGHT_FOOT, BONE_RIGHT_CALF, {-0.1f, 0.05f, 0.0f}},
        {BONE_TRANSROOT, BONE_ROOT, {0.0f, 1.0f, 0.0f}},
        {BONE_SPINE, BONE_PELVIS, {0.0f, 1.1f, 0.0f}},
        {BONE_SPINE_1, BONE_SPINE, {0.0f, 1.25f, 0.0f}},
        {BONE_SPINE_2, BONE_SPINE_1, {0.0f, 1.4f, 0.0f}},
        {BONE_NECK, BONE_SPINE_2, {0.0f, 1.8f, 0.0f}},
        {BONE_HEAD, BONE_NECK, {0.0f, 1.9f, 0.0f}},
        {BONE_JAW, BONE_HEAD, {0.0f, 1.95f, 0.08f}},
        {BONE_LEFT_CLAVICLE, BONE_SPINE_2, {0.15f, 1.8f, 0.0f}},
        {BONE_LEFT_UPPERARM, BONE_LEFT_CLAVICLE, {0.33f, 1.8f, 0.0f}},
        {BONE_LEFT_UPPERARM_TWIST, BONE_LEFT_UPPERARM, {0.33f, 1.65f, 0.0f}},
        {BONE_LEFT_FOREARM, BONE_LEFT_UPPERARM, {0.33f, 1.5f, 0.0f}},
        {BONE_LEFT_FOREARM_TWIST, BONE_LEFT_FOREARM, {0.33f, 1.35f, 0.0f}},
        {BONE_LEFT_HAND, BONE_LEFT_FOREARM, {0.33f, 1.15f, 0.0f}},
        {BONE_RIGHT_CLAVICLE, BONE_SPINE_2, {-0.15f, 1.8f, 0.0f}},
        {BONE_RIGHT_UPPERARM, BONE_RIGHT_CLAVICLE, {-0.33f, 1.8f, 0.0f}},
        {BONE_RIGHT_UPPERARM_TWIST, BONE_RIGHT_UPPERARM, {-0.33f, 1.65f, 0.0f}},
        {BONE_RIGHT_FOREARM, BONE_RIGHT_UPPERARM, {-0.33f, 1.5f, 0.0f}},
        {BONE_RIGHT_FOREARM_TWIST, BONE_RIGHT_FOREARM, {-0.33f, 1.35f, 0.0f}},
        {BONE_RIGHT_HAND, BONE_RIGHT_FOREARM, {-0.33f, 1.15f, 0.0f}},
        {BONE_RIGHT_HAND_PROP, BONE_RIGHT_HAND, {-0.33f, 1.07f, 0.0f}},
    };
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(BONES) / sizeof(BONES[0])) + 1;
    struct tPlaced {
        int32_t mParent = -1;
        float mPosition[3] = {0.0f, 1.0f, 0.0f};
        bool mTurned = false;  // half a turn about the vertical
        std::string mName = "skeleton_root";
    };
    std::vector<tPlaced> placed(COUNT);
    for (const tZombieBone& bone : BONES) {
        const int32_t index = GetBoneSlotIndex(ZOMBIE_KIND, bone.mSlot);
        if (index <= 0 || index >= COUNT) continue;
        tPlaced& node = placed[static_cast<size_t>(index)];
        node.mName = SlotNodeName(bone.mSlot);
        node.mParent = bone.mParentSlot == NO_SLOT ? 0 : GetBoneSlotIndex(ZOMBIE_KIND, bone.mParentSlot);
        std::copy(bone.mPosition, bone.mPosition + 3, node.mPosition);
        // The zombies read their facing off the head's negative z axis.
        node.mTurned = bone.mSlot == BONE_HEAD;
    }
    tModelFile model;
    for (int32_t n = 0; n < COUNT; ++n) {
        const tPlaced& node = placed[static_cast<size_t>(n)];
        tModelNodeFile file;
        file.mName = node.mName;
        file.mParent = node.mParent;
        float offset[3] = {node.mPosition[0], node.mPosition[1], node.mPosition[2]};
        if (node.mParent >= 0) {
            const tPlaced& parent = placed[static_cast<size_t>(node.mParent)];
            for (int32_t a = 0; a < 3; ++a) offset[a] -= parent.mPosition[a];
            // In a turned parent's space x and z point the other way.
            if (parent.mTurned) offset[0] = -offset[0], offset[2] = -offset[2];
        }
        std::copy(offset, offset + 3, file.mTranslation);
        if (node.mTurned) {
            file.mRotation[0] = file.mRotation[2] = file.mRotation[3] = 0.0f;
            file.mRotation[1] = 1.0f;
        }
        model.mNodes.push_back(file);
    }
    model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleCharacterChannelInfo(), false});
    return model;
}

std::string SampleCharacterPath(int32_t kind, int32_t part) {
    const char* row = SampleCharacterRowName(kind);
    if (row == nullptr || part < 0 || part >= NUM_SAMPLE_CHARACTER_PARTS) return {};
    return std::string("data/skeleton/") + row + SAMPLE_CHARACTER_PART_FILES[part];
}

std::string SampleCinematicPath(int32_t kind) {
    const char* row = SampleCharacterRowName(kind);
    return row != nullptr ? std::string("data/skeleton/cine") + row + ".big" : std::string();
}

bool MakeSampleActorBank(const std::vector<std::string>& animations, tBytes* image) {
    tBytes walk[NUM_ANIM_BANK_CHANNELS];
    if (animations.empty() || !MakeSampleActorChannelMoves(SampleCharacterWalk(), walk)) return false;
    tAnimBankFile bank;
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
        for (const std::string& name : animations) bank.mChannels[channel].push_back({name, walk[channel]});
    return MakeAnimBankImage(bank, image);
}

bool WriteSampleCharacter(const std::string& root) {
    for (int32_t kind : SAMPLE_CHARACTER_KINDS) {
        tModelFile rigs[NUM_SAMPLE_CHARACTER_PARTS];
        if (!SampleCharacterRigs(kind, rigs)) return false;
        for (int32_t part = 0; part < NUM_SAMPLE_CHARACTER_PARTS; ++part)
            if (!WriteModelFile(root + "/" + SampleCharacterPath(kind, part), rigs[part])) return false;
        // A placed actor loads its cinematic row beside its gameplay one, and waits for it.
        if (!WriteModelFile(root + "/" + SampleCinematicPath(kind), rigs[SAMPLE_PART_FULL_BODY])) return false;
    }
    return true;
}

}  // namespace renderdata
