// The actor layer's cost: fourteen actors (four players with an upper-body layer, ten NPCs) of 112
// bones, each playing a two-layer blend on its main controller, through the game actor update and the
// gameplay pose build for 600 frames. Side by side in the same run, the reference: the same controllers
// stepped and posed by hand. Both report ms per frame, and "ratio" is the actors' time over the
// reference's, what the actor layer adds to its animation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t PLAYERS = 4;
constexpr int32_t NPCS = 10;
constexpr int32_t BONES = 112;
constexpr int32_t FRAMES = 600;
constexpr int32_t ANIMATION_FRAMES = 90;
constexpr uint32_t SKELETON_KEY = 0x0B0E0112u;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;
const char* const NAMES[4] = {"bench_a", "bench_b", "bench_c", "bench_d"};

class cTwoLayerChooser : public cAnimChooser {
public:
    void Choose(cGameActor*, tChooserOutput* outputs, cAnimStateWorkspace*, bool) override {
        outputs[0] = {1, 0.5f};
        outputs[1] = {2, 0.5f};
    }
};

std::string File(const char* name) { return std::to_string(static_cast<int32_t>(HashName(name))); }

struct tLevel {
    bool mReady = false;
    renderdata::tBytes mBank, mModelImage;
    const cModel* mModel = nullptr;
    cTwoLayerChooser mChooser;
    std::vector<std::unique_ptr<cHumanActor>> mActors;
    // The reference's pose buffers, one an actor, on the actors' rig.
    std::vector<std::unique_ptr<cAnimationPoseBuffer>> mPoses;
};

bool Build(tLevel& level) {
    gFinal = 1;
    GetAnimDecompressionBufferManager().Clear();
    renderdata::tBytes description = renderdata::MakeChainChannelInfo(SKELETON_KEY, BONES);
    tAnimChannelInfo info;
    if (!tAnimChannelInfo::Read(description.data(), static_cast<uint32_t>(description.size()), &info)) return false;
    GetAnimDecompressionBufferManager().CreateReservedPool(info, (PLAYERS + NPCS) * 4 * 16);
    renderdata::tModelFile model;
    for (int32_t bone = 0; bone < BONES; ++bone) {
        renderdata::tModelNodeFile node;
        node.mName = "joint" + std::to_string(bone);
        node.mParent = bone - 1;
        node.mTranslation[1] = 0.05f;
        model.mNodes.push_back(node);
    }
    model.mEntries.push_back({"_ANIMCHANNELINFO_", description, false});
    if (!renderdata::MakeModelImage(model, &level.mModelImage)) return false;
    level.mModel = cSubmitRender::Instance().GetModel(cSubmitRender::Instance().CreateModel(
        level.mModelImage.data(), static_cast<uint32_t>(level.mModelImage.size()), "actors.big", 0, 0));
    if (level.mModel == nullptr) return false;
    renderdata::tAnimBankFile bank;
    renderdata::tBytes bytes;
    if (!renderdata::MakeAnimation(renderdata::MakeChainAnimation(SKELETON_KEY, BONES, ANIMATION_FRAMES, 30.0f),
                                   &bytes))
        return false;
    for (const char* name : NAMES)
        for (int32_t set : {0, 1}) bank.mChannels[set].push_back({name, bytes});
    if (!renderdata::MakeAnimBankImage(bank, &level.mBank)) return false;
    cAssetManager* assets = cAssetManager::Instance() != nullptr ? cAssetManager::Instance() : cAssetManager::Create();
    if (assets == nullptr || !assets->Load("actors.big", 0, 0, 0, 0, nullptr, level.mBank.data(),
                                           static_cast<uint32_t>(level.mBank.size()), nullptr))
        return false;
    cAnimationManager* manager = cAnimationManager::Create();
    const std::string graph =
        "#cGenericAnimState 2\n#cAnimRef 4\n#cImmediateTransitioner 1\n"
        "cGenericAnimState 10 {\n  cAnimRef 1 { File = \"" +
        File(NAMES[0]) + "\" Looping = \"true\" }\n  cAnimRef 2 { File = \"" + File(NAMES[1]) +
        "\" Looping = \"true\" }\n  cImmediateTransitioner Go { Dest = \"11\" }\n}\n"
        "cGenericAnimState 11 {\n  cAnimRef 1 { File = \"" +
        File(NAMES[2]) + "\" Looping = \"true\" }\n  cAnimRef 2 { File = \"" + File(NAMES[3]) +
        "\" Looping = \"true\" }\n}\n";
    if (manager == nullptr || !manager->LoadStateGraphText(graph.c_str(), static_cast<uint32_t>(graph.size()), "b"))
        return false;
    for (int32_t state : {10, 11}) static_cast<cAnimState*>(manager->GetStateNode(state))->mChooser = &level.mChooser;

    // Actors without a scene: their clock stands, so each main controller keeps blending its two
    // workspaces; every rig is the 112-bone chain.
    const cModel* rigs[cGameActor::NUM_RIGS] = {level.mModel, level.mModel, level.mModel, level.mModel,
                                                level.mModel};
    for (int32_t i = 0; i < PLAYERS + NPCS; ++i) {
        const bool player = i < PLAYERS;
        auto actor = player ? std::make_unique<cHumanActor>(nullptr, cGameActor::BUILD_KIND_PLAYER, BONES, BONES,
                                                            BONES, BONES, BONES, true)
                            : std::unique_ptr<cHumanActor>(std::make_unique<cNPCActor>(nullptr, BONES, BONES, BONES,
                                                                                       BONES, BONES));
        actor->BindModels(0, rigs);
        actor->SetInactive(false);
        cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
        main->ForceState(10, 0.0f);
        main->Update(0.0f);
        main->SetDesiredState(11);
        main->Update(0.0f);
        if (main->mCurrentState != 11) return false;
        level.mActors.push_back(std::move(actor));
        auto pose = std::make_unique<cAnimationPoseBuffer>(level.mModel);
        if (!pose->AllocateMatrices(BONES)) return false;
        level.mPoses.push_back(std::move(pose));
    }
    return true;
}

// Kept to the end of the program: the posers' buffers must not go back after their pools.
tLevel& Level() {
    static tLevel* level = new tLevel;
    if (!level->mReady) level->mReady = Build(*level);
    return *level;
}

void BM_ActorsAgainstTheirAnimation(benchmark::State& state) {
    tLevel& level = Level();
    if (!level.mReady) {
        state.SkipWithError("the actors' animations could not be built");
        return;
    }
    double actorSeconds = 0.0, controllerSeconds = 0.0;
    MATRIX44 head;
    const MATRIX44 root = MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 0.0f));
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (auto& actor : level.mActors) {
                actor->Update(FRAME_SECONDS);
                actor->GetObjectNodeWorldMatrix(head, actor->FindBoneIndex(BONE_HEAD), true, 2);
            }
        }
        actorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        begin = std::chrono::steady_clock::now();
        // The same work as the actors' without their layer: each controller the actor steps is stepped,
        // and the pose the head is read from is built from the same controllers and slots into a buffer
        // on the same rig, with its model matrices.
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (size_t i = 0; i < level.mActors.size(); ++i) {
                cHumanActor& actor = *level.mActors[i];
                for (int32_t index : cGameActor::CONTROLLER_UPDATE_ORDER) {
                    if (index == cGameActor::UPPER_BODY_ANIM_CONTROLLER && !actor.HasUpperBodyLayer()) continue;
                    if (cAnimStateController* controller = actor.GetAnimController(index))
                        controller->Update(FRAME_SECONDS);
                }
                cAnimationPoseBuffer& pose = *level.mPoses[i];
                pose.ResetToRestPose();
                for (int32_t index : {cGameActor::HAND_ANIM_CONTROLLER, cGameActor::FACIAL_ANIM_CONTROLLER,
                                      cGameActor::MAIN_ANIM_CONTROLLER, cGameActor::UPPER_BODY_ANIM_CONTROLLER})
                    if (cAnimStateController* controller = actor.GetAnimController(index))
                        controller->BuildLocalPose(root, pose, true, 2);
                pose.ComputeModelMatrices(root);
                const int32_t headBone = actor.FindBoneIndex(BONE_HEAD);
                if (headBone >= 0 && headBone < pose.GetNumBones()) head = pose.GetMatrices()[headBone];
            }
        }
        controllerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    benchmark::DoNotOptimize(head);
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["actors_ms_per_frame"] = actorSeconds * 1e3 / frames;
    state.counters["reference_ms_per_frame"] = controllerSeconds * 1e3 / frames;
    state.counters["ratio"] = controllerSeconds > 0.0 ? actorSeconds / controllerSeconds : 0.0;
}

BENCHMARK(BM_ActorsAgainstTheirAnimation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
