// Fuzz target of the ragdoll file reader: arbitrary bytes as a ragdoll file. Whatever is accepted must
// keep its promises: parents before their bones, every mapping inside its skeletons, a body a bone,
// and poses that map through it without leaving the arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "platform/physics/ragdoll.h"

namespace {

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    // An exact-size copy, so that any read past the input is caught.
    std::vector<uint8_t> image(data, data + size);
    char error[64];
    std::unique_ptr<physics::cRagdollContainer> container(
        physics::ReadRagdollFile(image.data(), image.size(), error, sizeof(error)));
    if (!container) {
        Check(std::memchr(error, 0, sizeof(error)) != nullptr && error[0] != '\0');
        return 0;
    }
    for (const auto& skeleton : container->mSkeletons) {
        Check(skeleton->GetNumBones() >= 1 && skeleton->GetNumBones() <= physics::MAX_SKELETON_BONES);
        Check(skeleton->mReferencePose.size() == skeleton->mBones.size() &&
              skeleton->mParentIndices.size() == skeleton->mBones.size());
        for (int32_t b = 0; b < skeleton->GetNumBones(); ++b) {
            Check(skeleton->mParentIndices[b] < b && skeleton->mParentIndices[b] >= (b == 0 ? -1 : 0));
            Check(std::memchr(skeleton->mBones[b].name, 0, physics::BONE_NAME_SIZE) != nullptr);
        }
    }
    Check(container->mRagdolls.size() == 1);
    const physics::tRagdollTemplate& ragdoll = container->mRagdolls[0];
    Check(static_cast<int32_t>(ragdoll.bodies.size()) == ragdoll.skeleton->GetNumBones());
    for (const auto& mapper : container->mMappers) {
        const auto& poseA = mapper->mSkeletonA->mReferencePose;
        std::vector<physics::tQsTransform> a(poseA.begin(), poseA.end());
        const auto& poseB = mapper->mSkeletonB->mReferencePose;
        std::vector<physics::tQsTransform> b(poseB.begin(), poseB.end());
        mapper->MapLocalPose(a.data(), b.data());
        for (int32_t bone = 0; bone < mapper->mSkeletonA->GetNumBones(); ++bone) {
            const int32_t mapped = mapper->MapBoneAToB(bone);
            Check(mapped >= -1 && mapped < mapper->mSkeletonB->GetNumBones());
        }
    }
    physics::cRagdollInstance* instance = physics::cRagdollInstance::Clone(ragdoll);
    Check(instance && instance->GetNumBones() == ragdoll.skeleton->GetNumBones());
    for (int32_t j = 0; j < instance->GetNumJoints(); ++j) instance->CheckJoint(j, 0.1f, 0.8f);
    delete instance;
    return 0;
}
