// Scenes, scenarios and the scene graph's slots, over recorded bank requests and scripted answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "library/audiolib/common/audiobehaviour.h"
#include "library/audiolib/common/audioconditions.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {

// The bank requests scenes make, in order: "load name bank handler" or "unload name bank".
class cRecordedBanks : public cAudioBankRequests {
public:
    // Registers itself as the receiver of bank requests for as long as it lives. It has to be
    // built before the scenes that load banks and destroyed after them.
    cRecordedBanks() { SetAudioBankRequests(this); }
    ~cRecordedBanks() override { SetAudioBankRequests(nullptr); }
    // The third argument is left out of the record, so an entry reads "load fx 2".
    void Load(const char* name, int32_t bank, int32_t) override {
        mRequests.push_back(std::string("load ") + name + " " + std::to_string(bank));
    }
    void Unload(const char* name, int32_t bank) override {
        mRequests.push_back(std::string("unload ") + name + " " + std::to_string(bank));
    }
    std::vector<std::string> mRequests;
};

// Counts the events a scene's child receives.
class cListener : public cAudioSceneObject {
public:
    bool IsActive() const override { return true; }
    // The kind is noted before the base class handles the message, so the record does not depend
    // on what the base does with it.
    void HandleEvent(const cAudioMessage& message) override {
        mKinds.push_back(message.GetKind());
        cAudioSceneObject::HandleEvent(message);
    }
    // Kinds in order of arrival. The tests use back() to see the latest one.
    std::vector<uint32_t> mKinds;
};

// Stands in for the bank loader. It hands the scene's feedback handler an answer directly, so any
// change of state can be checked as soon as the call returns. A result of 0 means the bank loaded;
// the tests use -7 for a failure.
void Answer(cAudioScene& scene, uint32_t kind, const char* bank, int32_t result) {
    cAudioMessage answer(kind);
    answer.SetInt("AssetHash", static_cast<int32_t>(HashName(bank)));
    answer.SetInt("Result", result);
    scene.GetFeedbackHandler().HandleMessage(answer);
}

// Builds the log line expected for an object that is logged by its name hash. The format must hold
// exactly one %d. The hash is printed signed, so names whose hash has the top bit set show up as
// negative numbers. Text beyond 159 characters would be cut off.
std::string Id(const char* format, const char* name) {
    char line[160];
    std::snprintf(line, sizeof(line), format, static_cast<int32_t>(HashName(name)));
    return line;
}

// Level carries two banks, so its load has to wait for answers, while System has none. Rain has a
// variable but no ActivationEvent, and Alarm has both, which gives the scenario test its two ways
// of switching. Elsewhere is a proxy without a target, and NotAScene is a direct child that cannot
// be queued.
const char* const GRAPH =
    "cAudioSceneObject SceneGraph\n{\n"
    "cAudioParamStore GlobalParams\n{\ncAudioParamDef Weather { Max = 4 }\n}\n"
    "cAudioScene System { }\n"
    "cAudioScene Level\n{\nAssetBankName1 = fx\nAssetBankId1 = 2\nAssetBankName2 = missing\nAssetBankId2 = 3\n"
    "cAudioScenario Rain\n{\nActivationVariable = Weather\nActivationValue = 1\n}\n"
    "cAudioScenario Alarm\n{\nActivationEvent = \"Siren, Horn\"\nActivationVariable = Weather\nActivationValue = 2\n"
    "DeactivationEvent = Quiet\n}\n"
    "}\n"
    "cAudioObjectProxy Elsewhere { }\n"
    "cAudioProperty NotAScene { }\n"
    "}\n";

// Member order matters. mBanks is built before the graph and destroyed after it, so requests made
// while the graph is torn down still find a receiver. mReader is optional because the store it
// needs exists only once the text has loaded.
struct tGraph {
    tGraph() {
        // Fatal assertions cannot be used in a constructor, so a failed load is reported here and
        // the body carries on.
        EXPECT_TRUE(mGraph.LoadFromText(GRAPH, static_cast<int32_t>(std::strlen(GRAPH))));
        mReader.emplace(static_cast<cAudioParamStore*>(mGraph.FindByPath("SceneGraph:GlobalParams")));
    }
    // The cast is unchecked and the result is dereferenced, so the path must exist and name a real
    // cAudioScene, not a proxy.
    cAudioScene& Scene(const char* name) { return *static_cast<cAudioScene*>(mGraph.FindByPath(name)); }
    cRecordedBanks mBanks;
    cAudioSceneGraph mGraph;
    std::optional<cAudioGlobalParams> mReader;
};

TEST(AudioSceneGraph, QueuedChangesNameDirectScenesAndRunOncePerSlot) {
    cAudioMessagingScope scope;
    tGraph g;
    // The rows run in order on one graph and depend on each other. Queuing System fills slot 0, so
    // Level is then turned away with -2, while Elsewhere still succeeds because it goes to slot 1.
    const struct {
        int32_t mSlot;
        const char* mName;
        int32_t mResult;
        const char* mLog;
    } cases[] = {
        {0, "", -4, "cAudioSceneGraph - Empty scene change attempted"},
        {0, "NotAScene", -7, "cAudioSceneGraph - Error: Could not queue scene(0) = NotAScene"},
        {0, "Rain", -7, "cAudioSceneGraph - Error: Could not queue scene(0) = Rain"},  // not a direct child
        {0, "System", 0, "cAudioSceneGraph - QueueSceneChange(0): System"},
        {0, "Level", -2, "Error: Unable to queue scene(0) Level.  Execute or cancel existing scene change."},
        {1, "Elsewhere", 0, "cAudioSceneGraph - QueueSceneChange(1): Elsewhere"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.mGraph.QueueSceneChange(c.mSlot, c.mName), c.mResult) << c.mName;
        EXPECT_EQ(scope.Log().CountOf(c.mLog), 1) << c.mName;
    }
    // Slots 0 and 1 both hold a queued change that has not been executed.
    EXPECT_FALSE(g.mGraph.IsSettled());
    // A scene without banks loads and is activated at once.
    EXPECT_EQ(g.mGraph.ExecuteSceneChange(0), 0);
    EXPECT_EQ(g.Scene("SceneGraph:System").GetState(), cAudioScene::ACTIVE);
    EXPECT_TRUE(g.mGraph.IsSlotRunning(0));
    EXPECT_EQ(scope.Log().CountOf(Id("Scene #%d Load Finished", "System")), 1);
    // Nothing is queued in slot 0 any more. The return value is 0, as for a completed change, so
    // only the log tells the two apart.
    EXPECT_EQ(g.mGraph.ExecuteSceneChange(0), 0);
    EXPECT_EQ(scope.Log().CountOf("cAudioSceneGraph - No scene change to execute."), 1);
    // The active scene queued again is consumed and keeps running.
    EXPECT_EQ(g.mGraph.QueueSceneChange(0, "System"), 0);
    EXPECT_EQ(g.mGraph.ExecuteSceneChange(0), 0);
    EXPECT_EQ(scope.Log().CountOf("cAudioSceneGraph - Tried to reload scene(0)"), 1);
    EXPECT_TRUE(g.mGraph.IsSlotRunning(0));
    // The level slot is the placeholder while empty: a walk of it visits nothing.
    int32_t visited = 0;
    // The visitor captures nothing and reaches its counter through the void pointer. The walk also
    // calls it for the object it starts from, which is why the count ends at 1 with no children.
    g.mGraph.GetLevelScene()->ForEachChild([](cAudioObject*, void* count) { ++*static_cast<int32_t*>(count); },
                                           &visited, 0);
    EXPECT_EQ(visited, 1) << "the placeholder alone";
    EXPECT_EQ(g.mGraph.GetLevelScene()->GetFirstChild(), nullptr);
}

TEST(AudioSceneGraph, AScenesBanksLoadBeforeItActivatesAndAFailedBankStillFinishes) {
    cAudioMessagingScope scope;
    tGraph g;
    cAudioScene& level = g.Scene("SceneGraph:Level");
    // AddChild hands the listener over to the level, so the test does not delete it.
    auto* listener = new cListener;
    level.AddChild(listener);
    ASSERT_EQ(g.mGraph.QueueSceneChange(2, "Level"), 0);
    EXPECT_EQ(g.mGraph.ExecuteSceneChange(2), 1) << "its banks are loading";
    // Both banks are requested up front, in the order of their numbers, without waiting for the
    // first answer.
    EXPECT_EQ(g.mBanks.mRequests, (std::vector<std::string>{"load fx 2", "load missing 3"}));
    EXPECT_EQ(level.GetState(), cAudioScene::LOADING);
    g.mGraph.Update(0.1f);
    EXPECT_EQ(level.GetState(), cAudioScene::LOADING);

    // An answer for a bank the scene did not ask for is logged and does not count towards
    // finishing the load.
    Answer(level, AUDIOMSG_LOAD_ANSWER, "other", 0);
    EXPECT_EQ(scope.Log().CountOf(Id("Error: Scene received load feedback for unmonitored asset #%d.\n", "other")), 1);
    Answer(level, AUDIOMSG_LOAD_ANSWER, "fx", 0);
    EXPECT_EQ(level.GetState(), cAudioScene::LOADING);
    // A failure counts as an answer too. With fx at 0 and missing at -7 both banks are accounted
    // for, so one absent bank cannot hold the scene in LOADING.
    Answer(level, AUDIOMSG_LOAD_ANSWER, "missing", -7);
    // Index 1 is AssetBankName2, since the array counts from zero and the keys from one.
    EXPECT_EQ(level.mBanks[1].mState, cAudioScene::BANK_FAILED);
    EXPECT_EQ(level.GetState(), cAudioScene::LOAD_FINISHED);
    EXPECT_EQ(scope.Log().CountOf(Id("Scene #%d Load Finished", "Level")), 1);
    // Here activation comes with the next update, whereas a scene without banks becomes active
    // inside ExecuteSceneChange.
    g.mGraph.Update(0.1f);
    EXPECT_EQ(level.GetState(), cAudioScene::ACTIVE);
    // "Load" went down the tree with the scene's load; "enter" with its activation.
    EXPECT_EQ(listener->mKinds, (std::vector<uint32_t>{AudioKeyword::LOAD, AudioKeyword::ENTER}));

    // Events reach the running scenes in slot order.
    g.mGraph.SendToScenes(cAudioMessage(HashName("Footstep")));
    EXPECT_EQ(listener->mKinds.back(), HashName("Footstep"));

    // Out-of-state calls log and change nothing.
    level.Activate();
    // The number in brackets is the scene's current state: 3 while ACTIVE here, and 0 for UNLOADED
    // further down.
    EXPECT_EQ(scope.Log().CountOf("Error: cAudioScene attempted to activate in non-load finished state (3)"), 1);
    level.OnLoad();
    EXPECT_EQ(scope.Log().CountOf(Id("Warning: Attempted to load cAudioScene #%d in non-deactivated state.", "Level")),
              1);
    EXPECT_EQ(level.GetState(), cAudioScene::ACTIVE);

    // Unloading an active scene deactivates it first; its banks go at once; it can load again.
    g.mBanks.mRequests.clear();
    // EXIT is the last event the child sees. The bank that failed to load gets an unload request
    // as well, so loads and unloads stay paired.
    level.OnUnload();
    EXPECT_EQ(scope.Log().CountOf(Id("Warning: Scene #%d unloaded without deactivation.", "Level")), 1);
    EXPECT_EQ(listener->mKinds.back(), AudioKeyword::EXIT);
    EXPECT_EQ(level.GetState(), cAudioScene::UNLOADED);
    EXPECT_EQ(g.mBanks.mRequests, (std::vector<std::string>{"unload fx 2", "unload missing 3"}));
    level.Deactivate();
    EXPECT_EQ(scope.Log().CountOf("Error: cAudioScene attempted to deactivate in non-active state (0)"), 1);
    // OnUnload was called on the scene itself, not through the graph. Going to System first makes
    // the following change to Level a real switch of scenes and not a repeat of the same one.
    ASSERT_EQ(g.mGraph.QueueSceneChange(2, "System"), 0);
    ASSERT_EQ(g.mGraph.ExecuteSceneChange(2), 0);
    ASSERT_EQ(g.mGraph.QueueSceneChange(2, "Level"), 0);
    // Drops whatever the switch to System recorded, so the exact comparison below sees only the
    // new loads.
    g.mBanks.mRequests.clear();
    EXPECT_EQ(g.mGraph.ExecuteSceneChange(2), 1);
    EXPECT_EQ(g.mBanks.mRequests, (std::vector<std::string>{"load fx 2", "load missing 3"}));
}

TEST(AudioSceneGraph, ScenariosSwitchOnKeywordsAndOnTheirVariable) {
    cAudioMessagingScope scope;
    tGraph g;
    cAudioScene& level = g.Scene("SceneGraph:Level");
    // Paths may separate names with slashes as well as colons, and unlike QueueSceneChange they
    // reach below the direct children.
    auto& rain = *static_cast<cAudioScenario*>(g.mGraph.FindByPath("SceneGraph/Level/Rain"));
    auto& alarm = *static_cast<cAudioScenario*>(g.mGraph.FindByPath("SceneGraph/Level/Alarm"));
    ASSERT_EQ(g.mGraph.QueueSceneChange(2, "Level"), 0);
    g.mGraph.ExecuteSceneChange(2);
    Answer(level, AUDIOMSG_LOAD_ANSWER, "fx", 0);
    Answer(level, AUDIOMSG_LOAD_ANSWER, "missing", 0);
    g.mGraph.Update(0.1f);
    // Fatal, because the checks below need the level to be running.
    ASSERT_TRUE(g.mGraph.IsSlotRunning(2));

    // Without keywords the scenario follows its variable each frame.
    EXPECT_FALSE(rain.GetActive());
    // 1 is Rain's activation value. Setting it does nothing visible by itself; the scenario picks
    // it up in the next update.
    g.mReader->GetStore()->Set(HashName("Weather"), 1.0f);
    g.mGraph.Update(0.1f);
    EXPECT_TRUE(rain.GetActive());
    EXPECT_EQ(scope.Log().CountOf(Id("Scenario #%d activated.", "Rain")), 1);
    EXPECT_FALSE(alarm.GetActive()) << "a keyword scenario ignores its variable in the update";

    // A keyword list keeps the blank after its comma: " Horn", not "Horn".
    EXPECT_EQ(alarm.mActivationKeywords[1], HashName(" Horn"));
    // Siren is one of Alarm's keywords, but Weather is 1 and Alarm wants 2. Keyword and variable
    // must both match before it switches on.
    g.mGraph.SendToScenes(cAudioMessage(HashName("Siren")));
    EXPECT_FALSE(alarm.GetActive());
    EXPECT_EQ(scope.Log().CountOf(Id("cAudioScenario - Failed to activate. Condition failed, Keyword = #%d", "Siren")),
              1);
    g.mReader->GetStore()->Set(HashName("Weather"), 2.0f);
    // Weather is now 2, so the variable would allow it. Only the missing blank in the keyword
    // keeps Alarm off.
    g.mGraph.SendToScenes(cAudioMessage(HashName("Horn")));
    EXPECT_FALSE(alarm.GetActive());
    g.mGraph.SendToScenes(cAudioMessage(HashName(" Horn")));
    EXPECT_TRUE(alarm.GetActive());
    // Weather is still 2 here: the deactivation keyword works without any change of the variable.
    g.mGraph.SendToScenes(cAudioMessage(HashName("Quiet")));
    EXPECT_FALSE(alarm.GetActive());
    EXPECT_EQ(scope.Log().CountOf(Id("Scenario #%d deactivated.", "Alarm")), 1);

    // The handle's "Deactivate" switches an active scenario off; the next frames follow the variable.
    g.mReader->GetStore()->Set(HashName("Weather"), 1.0f);
    // Weather is back at Rain's value, so this update makes sure Rain is on before the handle
    // switches it off.
    g.mGraph.Update(0.1f);
    ASSERT_TRUE(rain.GetActive());
    // The message goes straight to the handle and takes effect without an update.
    rain.GetHandle().OnMessage(cAudioMessage(AudioKeyword::DEACTIVATE));
    EXPECT_FALSE(rain.GetActive());
    EXPECT_EQ(scope.Log().CountOf("cAudioScenario - Deactivating from broadcast message"), 1);
}

TEST(AudioSceneGraph, ProxiesForwardToTheirTargetAndCannotLoop) {
    cAudioMessagingScope scope;
    cRecordedBanks banks;
    cAudioSceneGraph graph;
    // Stand points to a scene without banks, Up points to its own parent, and A and B point to
    // each other.
    const char* const text =
        "cAudioSceneObject SceneGraph\n{\n"
        "cAudioScene Real { }\n"
        "cAudioObjectProxy Stand { TargetURL = \"SceneGraph/Real\" }\n"
        "cAudioObjectProxy Nowhere { }\n"
        "cAudioScenario Holder\n{\ncAudioObjectProxy Up { TargetURL = \"SceneGraph/Holder\" }\n}\n"
        "cAudioObjectProxy A { TargetURL = \"SceneGraph/B\" }\n"
        "cAudioObjectProxy B { TargetURL = \"SceneGraph/A\" }\n"
        "}\n";
    ASSERT_TRUE(graph.LoadFromText(text, static_cast<int32_t>(std::strlen(text))));
    auto& stand = *static_cast<cAudioObjectProxy*>(graph.FindByPath("SceneGraph/Stand"));
    auto& real = *static_cast<cAudioScene*>(graph.FindByPath("SceneGraph/Real"));
    // A proxy loads, activates and runs its target.
    ASSERT_EQ(graph.QueueSceneChange(0, "Stand"), 0);
    EXPECT_EQ(graph.ExecuteSceneChange(0), 1) << "bound into the scene graph, not load-finished itself";
    EXPECT_EQ(stand.GetTarget(), &real);
    EXPECT_EQ(real.GetState(), cAudioScene::LOAD_FINISHED);
    // The graph has not activated the target yet, so the event is sent to the proxy, which
    // forwards it to Real.
    DeliverEvent(&stand, cAudioMessage(AudioKeyword::ACTIVATE));
    EXPECT_EQ(real.GetState(), cAudioScene::ACTIVE);
    EXPECT_TRUE(stand.IsRunning());
    stand.Deactivate();
    EXPECT_FALSE(stand.IsRunning()) << "deactivated while bound";
    EXPECT_EQ(real.GetState(), cAudioScene::DEACTIVATED);

    // Without a target every forward answers false, -1 or nothing.
    auto& nowhere = *static_cast<cAudioObjectProxy*>(graph.FindByPath("SceneGraph/Nowhere"));
    cAudioMessage reply;
    EXPECT_FALSE(nowhere.IsActive());
    EXPECT_EQ(nowhere.Query(cAudioMessage(HashName("GetNext")), reply), -1);
    // No result to check: the call only has to return.
    nowhere.HandleEvent(cAudioMessage(HashName("Hit")));

    // A proxy to its own ancestor is refused; two proxies naming each other stop after 8 forwards.
    auto& up = *static_cast<cAudioObjectProxy*>(graph.FindByPath("SceneGraph/Holder/Up"));
    // Loading is the step that binds a proxy, so this is where the ancestor is refused and the
    // target stays null.
    up.OnLoad();
    EXPECT_EQ(up.GetTarget(), nullptr);
    auto& a = *static_cast<cAudioObjectProxy*>(graph.FindByPath("SceneGraph/A"));
    DeliverEvent(&a, cAudioMessage(HashName("Hit")));
    // The event travels A, B, A and so on until the limit stops it. The two counts are added
    // because either proxy may be the one that reports, and the total of 1 shows that this update
    // does not report again.
    a.Update(0.1f);
    EXPECT_EQ(scope.Log().CountOf(Id("cAudioObjectProxy #%d - forwarding through more than 8 proxies stopped; no "
                                     "target kept",
                                     "A")) +
                  scope.Log().CountOf(Id("cAudioObjectProxy #%d - forwarding through more than 8 proxies stopped; no "
                                         "target kept",
                                         "B")),
              1);
}

TEST(AudioSceneGraph, SelectorsHandOutOneChildAtATime) {
    cAudioMessagingScope scope;
    // A fixed seed makes the random picks the same on each run.
    SeedRand(2, 777);
    // Builds a selector with children C0, C1 and so on. Mode 1 picks at random and mode 0 rotates.
    // The caller owns the selector and deletes it at the end.
    const auto make = [](int32_t mode, int32_t children) {
        auto* selector = new cAudioObjectSelector;
        selector->mSelectionMode = mode;
        for (int32_t i = 0; i < children; ++i) {
            auto* child = new cAudioSceneObject;
            child->SetName(("C" + std::to_string(i)).c_str());
            selector->AddChild(child);
        }
        return selector;
    };
    cAudioMessage reply;
    const cAudioMessage next(HashName("GetNext"));
    cAudioObjectSelector* one = make(1, 1);
    // A single child is handed out again and again, although random mode otherwise avoids
    // repeating the last pick.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(one->PickNext(), one->GetFirstChild());
    cAudioObjectSelector* random = make(1, 3);
    cAudioObject* last = nullptr;
    for (int32_t i = 0; i < 50; ++i) {
        cAudioObject* picked = random->PickNext();
        ASSERT_NE(picked, nullptr);
        EXPECT_NE(picked, last);
        last = picked;
    }
    cAudioObjectSelector* rotating = make(0, 3);
    std::vector<std::string> names;
    // Rotation steps forward before it hands out a child, so the first pick is C1, and after C2 it
    // wraps round to C0.
    for (int32_t i = 0; i < 4; ++i) names.push_back(rotating->PickNext()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"C1", "C2", "C0", "C1"}));
    // A last selected child that left the list fails the pick once and is cleared.
    cAudioObject* gone = rotating->mLastSelected;
    // The removed child is C1, the fourth pick. It is deleted only at the end of the test, because
    // the selector still holds a pointer to it until the next query clears that.
    rotating->RemoveChild(gone);
    EXPECT_EQ(rotating->Query(next, reply), -1);
    EXPECT_EQ(rotating->mLastSelected, nullptr);
    EXPECT_EQ(rotating->Query(next, reply), 0);
    void* selected = nullptr;
    EXPECT_TRUE(reply.FindObject("SelectedObject", &selected));
    EXPECT_EQ(rotating->Query(cAudioMessage(HashName("Other")), reply), -1);
    // A candidate whose condition fails is passed over, and still becomes the last selected.
    cAudioObjectSelector* gated = make(0, 2);
    // The condition names a variable that does not exist, so it fails, and it sits under C1.
    // Rotation would start with C1, passes over it and returns C0.
    auto* never = new cAudioCondition;
    never->mConditionVariable = HashName("NoSuch");
    gated->GetFirstChild()->GetNextSibling()->AddChild(never);
    EXPECT_STREQ(gated->PickNext()->GetName(), "C0");
    // Once removed from its parent the child has to be deleted separately; the other children go
    // with their selectors.
    delete gone;
    delete one;
    delete random;
    delete rotating;
    delete gated;
}

TEST(AudioSceneGraph, ACachedProxyLoadsItsFileWithItsSceneAndReleasesItAfter) {
    cAudioMessagingScope scope;
    // Declared before the graph, so the file stays available for as long as the graph exists.
    testsupport::cRegisteredTestArchive files({{"cached.txt", "cAudioScenario Cached\n{\n}\n"}});
    ASSERT_TRUE(files.IsRegistered());
    cRecordedBanks banks;
    cAudioSceneGraph graph;
    const char* const text =
        "cAudioSceneObject SceneGraph\n{\n"
        "cAudioScene Holder\n{\ncAudioObjectProxy P { TargetURL = \"SGCache:cached.txt\" }\n}\n"
        "cAudioScene Other { }\n"
        "}\n";
    ASSERT_TRUE(graph.LoadFromText(text, static_cast<int32_t>(std::strlen(text))));
    auto& proxy = *static_cast<cAudioObjectProxy*>(graph.FindByPath("SceneGraph/Holder/P"));
    const std::string attempt = "AudioObjectCache: Attempting to load cached.txt.";
    // Events and updates before the scene loads bind nothing: the file is not read yet.
    DeliverEvent(&proxy, cAudioMessage(HashName("Hit")));
    // The log line about the attempt marks a read of the file, so its count tells when loading
    // happens: 0 up to here, 1 after the scene change.
    proxy.Update(0.1f);
    EXPECT_EQ(proxy.GetTarget(), nullptr);
    EXPECT_EQ(scope.Log().CountOf(attempt), 0);
    ASSERT_EQ(graph.QueueSceneChange(2, "Holder"), 0);
    // Holder has no banks, so the change completes at once and the file is read within this call.
    EXPECT_EQ(graph.ExecuteSceneChange(2), 0);
    EXPECT_EQ(scope.Log().CountOf(attempt), 1);
    ASSERT_NE(proxy.GetTarget(), nullptr);
    // The target is the root object of the loaded file, not an object of the graph's own text.
    EXPECT_EQ(proxy.GetTarget()->GetNameHash(), HashName("Cached"));
    // The scene's unload releases the file: its entry is gone.
    ASSERT_EQ(graph.QueueSceneChange(2, "Other"), 0);
    // Other takes the slot, which unloads Holder and with it the proxy below.
    graph.ExecuteSceneChange(2);
    EXPECT_EQ(proxy.GetTarget(), nullptr);
    // The cache is keyed by the hash of the file name without the "SGCache:" prefix.
    EXPECT_EQ(graph.GetObjectCache().Find(HashName("cached.txt")), nullptr);
}

}  // namespace
