// Fuzz target of the scene graph file: arbitrary bytes loaded as the graph (not terminated: every scan
// must stay within their length), then a fixed script: the start-up and level scenes queued and
// executed in their slots, every bank request answered by script (loaded, failed, unloaded, unknown),
// events sent to the scenes, frames updated, global parameters set through the reader, and the level
// scene swapped so the old one unloads. Keyword actions fire on the way: those delivered at once run
// inside the walk, and the keywords posted back through a running engine are handed, a few drains a
// frame, to a least game handler that delivers them into the scene graph again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"

namespace {

// Keeps the names scenes ask for, so the script can answer them as the engine's store would.
class cScriptedBanks : public cAudioBankRequests {
public:
    void Load(const char* name, int32_t, int32_t) override { mLoads.emplace_back(name); }
    void Unload(const char* name, int32_t) override { mUnloads.emplace_back(name); }
    std::vector<std::string> mLoads;
    std::vector<std::string> mUnloads;
};

cScriptedBanks* gBanks = nullptr;

// The game's engine-message handler at its least: a "SubmitKeyword" routed to the scene graph (0 or 2)
// goes into it as the keyword it carries, with the message's fields; one routed to a target (1 or 2)
// is posted to that handler inside the engine when it has an id.
class cKeywordReturn : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override {
        static constexpr uint32_t SUBMIT_KEYWORD = HashName("SubmitKeyword");
        if (message.GetKind() != SUBMIT_KEYWORD) return;
        const int32_t sendTo = message.GetInt("SendTo", -1);
        if ((sendTo == 0 || sendTo == 2) && mGraph != nullptr) {
            cAudioMessage keyword(static_cast<uint32_t>(message.GetInt("Keyword", 0)));
            keyword.CopyFields(message);
            mGraph->SendToScenes(keyword);
        }
        const int32_t target = message.GetInt("TargetHandler", 0);
        if ((sendTo == 1 || sendTo == 2) && target != 0)
            if (cAudioEngine* engine = cAudioEngine::Instance()) engine->PostMessage(message, target, false);
    }
    cAudioSceneGraph* mGraph = nullptr;
};

cKeywordReturn* gGame = nullptr;

bool Setup() {
    gAssertNoBreak = 1;
    gFinal = 1;  // nothing logged: the run is about the reading and the states
    InitThreads();
    // An engine over the silent device: its own queue carries the keywords back to the main thread.
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
    tAudioEngineConfig config;
    config.mAcousticWorldSize = 0;
    cAudioEngine* engine = cAudioEngine::Create(0, nullptr);
    if (engine == nullptr || !engine->Init(config, tAudioEngineOptions())) return false;
    gGame = new cKeywordReturn;
    engine->RegisterHandler(gGame);
    engine->GetOwnDispatcher().SetForwardTarget(gGame);
    CreateAudioParamCurveNodePool(512, 0);
    gBanks = new cScriptedBanks;
    SetAudioBankRequests(gBanks);
    return true;
}

// The game's per-frame step, a few times: keywords fired while delivering wait for the next drain.
void DrainKeywords() {
    for (int32_t i = 0; i < 3; ++i) cAudioEngine::Instance()->DispatchOwnQueue();
}

void AnswerScenes(cAudioSceneGraph& graph, uint32_t kind, int32_t step) {
    for (cAudioObject* child = graph.GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        cAudioObject* found = child->IsA(cAudioScene::CLASS_HASH);
        if (found == nullptr) continue;
        auto* scene = static_cast<cAudioScene*>(found);
        int32_t index = 0;
        for (const std::string& name : gBanks->mLoads) {
            cAudioMessage answer(kind);
            answer.SetInt("AssetHash", gBanks->HashBank(name.c_str()));
            answer.SetInt("Result", (index++ + step) % 3 == 0 ? -7 : 0);
            scene->GetFeedbackHandler().HandleMessage(answer);
        }
        cAudioMessage unknown(kind);
        unknown.SetInt("AssetHash", step);
        scene->GetFeedbackHandler().HandleMessage(unknown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    fuzzsupport::Check(ready);  // an engine that cannot start would make every run a silent no-op
    const std::vector<char> text(data, data + (size > 1u << 20 ? 1u << 20 : size));
    gBanks->mLoads.clear();
    gBanks->mUnloads.clear();
    SeedRand(cAudioAction::RANDOM_STREAM, 1);  // the same percentages for the same input
    {
        cAudioSceneGraph graph;
        gGame->mGraph = &graph;
        graph.LoadFromText(text.empty() ? nullptr : text.data(), static_cast<int32_t>(text.size()));
        cAudioObject* store = graph.FindByPath("SceneGraph:GlobalParams");
        cAudioGlobalParams reader(store != nullptr && store->IsA(cAudioParamStore::CLASS_HASH) != nullptr
                                      ? static_cast<cAudioParamStore*>(store)
                                      : nullptr);
        const char* const startup[] = {"System", "GlobalFrontEnd", "Default"};
        for (int32_t slot = 0; slot < 3; ++slot) graph.QueueSceneChange(slot, startup[slot]);
        graph.ExecuteAllSceneChanges();
        AnswerScenes(graph, AUDIOMSG_LOAD_ANSWER, 0);
        graph.Update(0.016f);
        graph.QueueSceneChange(2, "MainMenu");
        graph.ExecuteSceneChange(2);
        for (int32_t frame = 0; frame < 4; ++frame) {
            AnswerScenes(graph, frame % 2 == 0 ? AUDIOMSG_LOAD_ANSWER : AUDIOMSG_UNLOAD_ANSWER, frame + 1);
            for (uint32_t kind : {AudioKeyword::ENTER, HashName("StartLevel"), HashName("Deactivate"),
                                  AudioKeyword::PULSE, AudioKeyword::EXIT})
                graph.SendToScenes(cAudioMessage(kind));
            if (cAudioParamStore* params = reader.GetStore()) {
                params->Set(HashName("Weather"), static_cast<float>(frame));
                params->Set(HashName("Fuzz"), -1.0e30f);
            }
            float value = 0.0f;
            reader.Lookup(HashName("Weather"), &value);
            graph.Update(0.5f);
            DrainKeywords();
        }
        // The level slot changes back: the level scene deactivates and unloads its banks.
        graph.QueueSceneChange(2, "Default");
        graph.ExecuteSceneChange(2);
        graph.Update(0.016f);
        graph.IsSettled();
        int32_t visited = 0;
        graph.GetLevelScene()->ForEachChild([](cAudioObject*, void* count) { ++*static_cast<int32_t*>(count); },
                                            &visited, 0);
        // What is still queued is dropped with the graph it would have gone to.
        gGame->mGraph = nullptr;
        DrainKeywords();
    }
    ClearDynamicObjectNames();
    return 0;
}
