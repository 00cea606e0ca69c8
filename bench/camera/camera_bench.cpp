// The camera managers' cost of one frame: the eighteen views' managers each evaluating a camera that
// computes a fixed pose, side by side in the same run with writing the same poses into the records
// directly. The summary gives ns per view for both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/timesreporter.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

constexpr int32_t VIEWS = cRenderView::NUM_VIEWS;

// A camera that puts every view at one pose.
class cFixedPoseCam : public cBaseCam {
public:
    uint32_t GetType() const override { return HashName("cFixedPoseCam"); }
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& eye) override { eye = mEye; }
    void ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& look, COORD3& up,
                            float& fieldOfView) override {
        look = mLook;
        up = mUp;
        fieldOfView = 50.0f;
    }
    COORD3 mEye{1.0f, 2.0f, 3.0f};
    COORD3 mLook{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
};

class cBenchScene : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 0; }
};

struct tWorld {
    tWorld() {
        cGameObjectFactory::CreateInstance();
        cCameraFactory::Create();
        camera = cGameObjectFactory::Instance()->Create<cFixedPoseCam>();
        cCameraFactory::Instance()->AddCamera(camera, "FixedPose");
        for (int32_t i = 0; i < VIEWS; ++i) {
            views.emplace_back(std::make_unique<cRenderView>(i, false));
            views.back()->GetCameraManager()->SetCamera("FixedPose", true, 1, 0, tCameraBlend{});
        }
    }
    ~tWorld() {
        views.clear();
        cCameraFactory::Destroy();
        cGameObjectFactory::DestroyInstance();
    }
    cFixedPoseCam* camera = nullptr;
    cBenchScene scene;
    std::vector<std::unique_ptr<cRenderView>> views;
};

tWorld& World() {
    static tWorld world;
    return world;
}

void ManagerUpdates(benchmark::State& state) {
    tWorld& world = World();
    for (auto _ : state) {
        for (const std::unique_ptr<cRenderView>& view : world.views) view->GetCameraManager()->Update(&world.scene, 0.0f);
        benchmark::DoNotOptimize(world.views[0]->GetCamera().mPosition);
    }
}
BENCHMARK(ManagerUpdates);

void DirectWrites(benchmark::State& state) {
    tWorld& world = World();
    const cFixedPoseCam& camera = *world.camera;
    for (auto _ : state) {
        for (const std::unique_ptr<cRenderView>& view : world.views) {
            cCameraRecord& record = view->GetCamera();
            record.SetPosition(camera.mEye);
            record.SetOrientation(camera.mLook, camera.mUp);
            record.SetFieldOfView(50.0f);
        }
        benchmark::DoNotOptimize(world.views[0]->GetCamera().mPosition);
    }
}
BENCHMARK(DirectWrites);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double managers = times.GetTime("ManagerUpdates");
        const double direct = times.GetTime("DirectWrites");
        if (managers <= 0.0 || direct <= 0.0) return;
        std::printf("camera managers: %.1f ns per view, direct writes: %.1f ns per view, ratio %.2f\n",
                    managers / VIEWS, direct / VIEWS, managers / direct);
    });
}
