// The animation state controllers of a full level: 56 controllers (14 actors of four) each blending
// two workspaces of two layers over 112-joint animations, for 600 frames. Side by side in the same run,
// the same animations sampled directly through posers, one per layer and workspace; both report us per
// controller and frame, and "ratio" is the controllers' time over the direct sampling.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr int32_t CONTROLLERS = 56;
constexpr int32_t FRAMES = 600;
constexpr int32_t JOINTS = 112;
constexpr int32_t ANIMATION_FRAMES = 90;
constexpr uint32_t SKELETON_KEY = 0x0B0E0112u;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;
const char* const NAMES[4] = {"bench_a", "bench_b", "bench_c", "bench_d"};

// Both animation references of the state, half each.
class cTwoLayerChooser : public cAnimChooser {
public:
    void Choose(cGameActor*, tChooserOutput* outputs, cAnimStateWorkspace*, bool) override {
        outputs[0] = {1, 0.5f};
        outputs[1] = {2, 0.5f};
    }
};

std::string File(const char* name) { return std::to_string(static_cast<int32_t>(HashName(name))); }

// The model, the animations and the direct side's posers, made once for the program.
struct tLevel {
    bool mReady = false;
    renderdata::tBytes mBank, mModelImage;
    const cModel* mModel = nullptr;
    cTwoLayerChooser mChooser;
    std::unique_ptr<cGameActor> mActor;
    std::vector<cAnimationPoser*> mPosers;
    // The direct side's own views of the animations: a controller's views go with it.
    std::vector<tAnimation> mAnimations;
};

// The state graph's manager and the controllers on it, for one run: the manager is the process's one,
// and the other benchmarks of this program make their own after this one has let it go.
struct tGraph {
    cAnimationManager* mManager = nullptr;
    std::vector<std::unique_ptr<cAnimStateController>> mControllers;
    ~tGraph() {
        mControllers.clear();
        if (mManager != nullptr) cAnimationManager::Destroy();
    }
};

bool BuildAnimations(tLevel& level) {
    gFinal = 1;
    GetAnimDecompressionBufferManager().Clear();
    renderdata::tBytes description = renderdata::MakeChainChannelInfo(SKELETON_KEY, JOINTS);
    tAnimChannelInfo info;
    if (!tAnimChannelInfo::Read(description.data(), static_cast<uint32_t>(description.size()), &info)) return false;
    GetAnimDecompressionBufferManager().CreateReservedPool(info, CONTROLLERS * 16);
    renderdata::tModelFile model;
    for (int32_t joint = 0; joint < JOINTS; ++joint) {
        renderdata::tModelNodeFile node;
        node.mName = "joint" + std::to_string(joint);
        node.mParent = joint - 1;
        node.mTranslation[1] = 0.05f;
        model.mNodes.push_back(node);
    }
    model.mEntries.push_back({"_ANIMCHANNELINFO_", description, false});
    if (!renderdata::MakeModelImage(model, &level.mModelImage)) return false;
    level.mModel = cSubmitRender::Instance().GetModel(cSubmitRender::Instance().CreateModel(
        level.mModelImage.data(), static_cast<uint32_t>(level.mModelImage.size()), "bench.big", 0, 0));
    if (level.mModel == nullptr) return false;
    renderdata::tAnimBankFile bank;
    renderdata::tBytes bytes;
    if (!renderdata::MakeAnimation(renderdata::MakeChainAnimation(SKELETON_KEY, JOINTS, ANIMATION_FRAMES, 30.0f),
                                   &bytes))
        return false;
    for (const char* name : NAMES)
        for (int32_t set : {0, 1}) bank.mChannels[set].push_back({name, bytes});
    if (!renderdata::MakeAnimBankImage(bank, &level.mBank)) return false;
    cAssetManager* assets = cAssetManager::Instance() != nullptr ? cAssetManager::Instance() : cAssetManager::Create();
    if (assets == nullptr || !assets->Load("bench.big", 0, 0, 0, 0, nullptr, level.mBank.data(),
                                           static_cast<uint32_t>(level.mBank.size()), nullptr))
        return false;
    // An actor without a scene: its clock stands, so every blend stays in progress and both
    // workspaces of each controller play all the time.
    level.mActor = std::make_unique<cGameActor>(nullptr);
    return true;
}

bool BuildGraph(tLevel& level, tGraph& graph) {
    cAnimationManager* manager = graph.mManager = cAnimationManager::Create();
    const std::string text =
        "#cGenericAnimState 2\n#cAnimRef 4\n#cImmediateTransitioner 1\n"
        "cGenericAnimState 10 {\n  cAnimRef 1 { File = \"" +
        File(NAMES[0]) + "\" Looping = \"true\" }\n  cAnimRef 2 { File = \"" + File(NAMES[1]) +
        "\" Looping = \"true\" }\n  cImmediateTransitioner Go { Dest = \"11\" }\n}\n"
        "cGenericAnimState 11 {\n  cAnimRef 1 { File = \"" +
        File(NAMES[2]) + "\" Looping = \"true\" }\n  cAnimRef 2 { File = \"" + File(NAMES[3]) +
        "\" Looping = \"true\" }\n}\n";
    if (manager == nullptr || !manager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "b"))
        return false;
    for (int32_t state : {10, 11}) static_cast<cAnimState*>(manager->GetStateNode(state))->mChooser = &level.mChooser;

    tAnimStateControllerDesc desc;
    desc.mActor = level.mActor.get();
    for (int32_t channel : {POSE_CHANNEL_ROOT, POSE_CHANNEL_BODY}) {
        desc.mChannels[channel].mPresent = true;
        desc.mChannels[channel].mBankSet = channel == POSE_CHANNEL_ROOT ? 1 : 0;
        desc.mChannels[channel].mJointCount = JOINTS;
    }
    const cModel* models[NUM_POSE_CHANNELS] = {level.mModel, level.mModel, nullptr, nullptr};
    for (int32_t i = 0; i < CONTROLLERS; ++i) {
        graph.mControllers.push_back(std::make_unique<cAnimStateController>(desc));
        cAnimStateController& controller = *graph.mControllers.back();
        controller.RebindModels(0, models);
        controller.ForceState(10, 0.0f);
        controller.Update(0.0f);
        controller.SetDesiredState(11);
        controller.Update(0.0f);
        if (controller.mCurrentState != 11 || controller.GetPreviousWorkspace()->mState != 10) return false;
    }
    // The direct side, made once: one poser per layer of both workspaces of each controller.
    if (!level.mPosers.empty()) return true;
    level.mAnimations.reserve(CONTROLLERS * 4);
    for (int32_t i = 0; i < CONTROLLERS * 4; ++i) {
        cAnimationPoser* poser = CreateAnimationPoser(level.mModel);
        if (poser == nullptr || poser->AllocateJoints(JOINTS, MEM_PERM) <= 0) return false;
        const cAnimStateWorkspace& workspace = *graph.mControllers[i / 4]->GetLocalWorkspace((i / 2) & 1);
        const cAnimationPoser* played = workspace.mLayers[i & 1].mPosers[POSE_CHANNEL_ROOT];
        if (played == nullptr || played->GetAnimation() == nullptr) return false;
        level.mAnimations.push_back(*played->GetAnimation());
        if (!poser->SetAnimation(&level.mAnimations.back())) return false;
        poser->mLooping = 1;
        level.mPosers.push_back(poser);
    }
    return true;
}

// Kept to the end of the program: its posers' buffers must not go back after their pools.
tLevel& Level() {
    static tLevel* level = new tLevel;
    if (!level->mReady) level->mReady = BuildAnimations(*level);
    return *level;
}

void BM_ControllersAgainstDirectSampling(benchmark::State& state) {
    tLevel& level = Level();
    tGraph graph;
    if (!level.mReady || !BuildGraph(level, graph)) {
        state.SkipWithError("the level's animations could not be built");
        return;
    }
    double controllerSeconds = 0.0, directSeconds = 0.0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame)
            for (auto& controller : graph.mControllers) controller->Update(FRAME_SECONDS);
        controllerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        begin = std::chrono::steady_clock::now();
        for (int32_t frame = 0; frame < FRAMES; ++frame) {
            for (cAnimationPoser* poser : level.mPosers) {
                poser->AdvanceTime(FRAME_SECONDS);
                poser->Update();
            }
        }
        directSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double updates = static_cast<double>(state.iterations()) * FRAMES * CONTROLLERS;
    state.counters["controller_us"] = controllerSeconds * 1e6 / updates;
    state.counters["direct_us"] = directSeconds * 1e6 / updates;
    state.counters["ratio"] = directSeconds > 0.0 ? controllerSeconds / directSeconds : 0.0;
}

BENCHMARK(BM_ControllersAgainstDirectSampling)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
