// The audio object base: serials and tags, the class chain, the registry of 53 classes, event delivery
// through scene objects, walks and paths, properties, watch messages, the message ring and keywords.
#include "library/audiolib/common/audioobject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/audiolib/common/audiobehaviour.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// The counter belongs to the whole process, so the test sets it back at both ends. An id has two
// parts: the low 28 bits hold the serial and the four above them the registry tag.
TEST(AudioObjectTest, SerialsStartAtTwoWrapWithin28BitsAndLeaveTheTagToTheRegistries) {
    cAudioMessagingScope scope;
    ResetAudioObjectSerials();
    {
        // The default reset makes 2 the next serial. Construction alone draws a serial and leaves
        // the tag at 0, so id and serial are equal until SetRegistryTag is called.
        cAudioObject first;
        cAudioObject second;
        EXPECT_EQ(first.GetId(), 2u);
        EXPECT_EQ(second.GetId(), 3u);
        EXPECT_EQ(first.GetRegistryTag(), 0);
    }
    // The argument is the value before the next serial: from 0x0ffffffe the next object gets
    // 0x0fffffff, and one more step runs over the 28 bits to 0.
    ResetAudioObjectSerials(0x0ffffffe);
    cAudioObject last;
    cAudioObject wrapped;
    EXPECT_EQ(last.GetId(), 0x0fffffffu);
    EXPECT_EQ(wrapped.GetId(), 0u);  // the counter wraps into the serial, never into the tag
    // Tag 2 goes into the top four bits: 0x20000000 joined with serial 0x0fffffff gives id
    // 0x2fffffff, while GetSerial still answers the low part alone.
    last.SetRegistryTag(2);
    EXPECT_EQ(last.GetRegistryTag(), 2);
    EXPECT_EQ(last.GetSerial(), 0x0fffffffu);
    EXPECT_EQ(last.GetId(), 0x2fffffffu);
    // Clearing the tag must give back the very id of before, so setting a tag replaces the old one
    // and leaves the serial bits as they were.
    last.SetRegistryTag(0);
    EXPECT_EQ(last.GetId(), 0x0fffffffu);
    // Without this, objects made later in the process would go on counting from the wrapped value.
    ResetAudioObjectSerials();
}

// Drawing a serial has to be one indivisible step. If two threads could read the same counter
// value, the set below would hold fewer entries than objects made.
TEST(AudioObjectTest, ObjectsMadeOnTwoThreadsDrawDistinctSerials) {
    cAudioMessagingScope scope;
    ResetAudioObjectSerials();
    constexpr int32_t PER_THREAD = 2000;
    std::vector<uint32_t> serials[2];
    // Each thread fills a vector of its own, so the vectors need no lock and the serial counter is
    // what the threads contend for. The object dies at the end of its round, which also shows that
    // a freed serial is not handed out again.
    auto make = [](std::vector<uint32_t>* out) {
        for (int32_t i = 0; i < PER_THREAD; ++i) {
            cAudioObject object;
            out->push_back(object.GetSerial());
        }
    };
    std::thread a(make, &serials[0]);
    std::thread b(make, &serials[1]);
    // Both threads must have ended before the vectors are read.
    a.join();
    b.join();
    std::set<uint32_t> all(serials[0].begin(), serials[0].end());
    all.insert(serials[1].begin(), serials[1].end());
    // Size, first and last together prove there are neither doubles nor gaps: 4000 different
    // numbers between 2 and 4001 leave no number out.
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * PER_THREAD));
    EXPECT_EQ(*all.begin(), 2u);
    EXPECT_EQ(*all.rbegin(), static_cast<uint32_t>(2 * PER_THREAD + 1));
}

// The registry in its fixed order, with the base each class answers IsA for.
struct tRegisteredClass {
    // Spelled exactly as registered, since the test hashes this text to look the class up and
    // compares it with GetClassName.
    const char* mName;
    // Null for the root class, which has no base. The test asks IsA for this name, so a more
    // distant ancestor would pass too; the column does not prove a direct base.
    const char* mBase;
};
// Row i is compared with registry entry i, so a class added to the registry needs its row at the
// same position. A row too many does not compile; a missing one leaves a null name at the end.
const tRegisteredClass REGISTERED[AUDIO_CLASS_COUNT] = {
    {"cAudioObject", nullptr},
    {"cAudioObjectProxy", "cAudioSceneObject"},
    {"cAudioObjectSelector", "cAudioSceneObject"},
    {"cAudioEmitter", "cAudioSceneObject"},
    {"cAudioActor", "cAudioSceneObject"},
    {"cAudioScene", "cAudioSceneObject"},
    {"cAudioActionCrowdEngineEx", "cAudioAction"},
    {"cAudioActionKeyOffMix", "cAudioAction"},
    {"cAudioActionKeyOnMix", "cAudioAction"},
    {"cAudioActionKeyword", "cAudioAction"},
    {"cAudioActionLoad", "cAudioAction"},
    {"cAudioActionLoadEx", "cAudioAction"},
    {"cAudioActionPlay", "cAudioAction"},
    {"cAudioActionPlayEx", "cAudioAction"},
    {"cAudioActionStop", "cAudioAction"},
    {"cAudioActionPause", "cAudioAction"},
    {"cAudioCondition", "cAudioObject"},
    {"cAudioContext", "cAudioSceneObject"},
    {"cAudioContextProperty", "cAudioSceneObject"},
    {"cAudioPlayTree", "cAudioSceneObject"},
    {"cAudioPlayTreeEntry", "cAudioObject"},
    {"cAudioPlayTreeGasp", "cAudioObject"},
    {"cAudioPlayTreeString", "cAudioObject"},
    {"cAudioProperty", "cAudioObject"},
    {"cAudioProximityGroup", "cAudioSceneObject"},
    {"cAudioProximityLoader", "cAudioSceneObject"},
    {"cAudioProximityPoint", "cAudioSceneObject"},
    {"cAudioScenario", "cAudioSceneObject"},
    {"cAudioConfigGlobalReverb", "cAudioSceneObject"},
    {"cGaspConfig", "cAudioSceneObject"},
    {"cSfxTrack", "cAudioObject"},
    {"cAudioParamCurve", "cAudioObject"},
    {"cAudioParamDef", "cAudioObject"},
    {"cAudioParamStore", "cAudioObject"},
    {"cCrowdEngineConfig", "cAudioScenario"},
    {"cAudioMixerChannel", "cAudioObject"},
    {"cAudioMixerLayer", "cAudioObject"},
    {"cAudioMixerParamMap", "cAudioObject"},
    {"cSurroundMatrix", "cAudioObject"},
    {"cCrowdEngineExConfig", "cAudioSceneObject"},
    {"cAudioJukebox", "cAudioSceneObject"},
    {"cAudioJukeboxTrack", "cAudioSceneObject"},
    {"cAudioEventFilter", "cAudioSceneObject"},
    {"cAudioLogicFilter", "cAudioSceneObject"},
    {"cAudioActionTimer", "cAudioSceneObject"},
    {"cAudioActionSetParam", "cAudioAction"},
    {"cAudioEventFieldCoord3", "cAudioSceneObject"},
    {"cAudioEventFieldFloat", "cAudioSceneObject"},
    {"cAudioEventFieldInt", "cAudioSceneObject"},
    {"cAudioEventFieldVariant", "cAudioSceneObject"},
    {"cStringSubEntry", "cAudioObject"},
    {"cStringSubList", "cAudioObject"},
    {"cLegacyCurveLookup", "cAudioObject"},
};

// Runs each row through the whole round: registry entry, creation by key, class answers, one key
// set, deletion. A failure names the row or its class, as one loop covers them all.
TEST(AudioObjectTest, TheRegistryHoldsTheClassesInOrderAndEachMakesItsOwnKind) {
    cAudioMessagingScope scope;
    ASSERT_TRUE(cSoundEffect::CreatePools(1, 1, 1, 0));  // tracks come from their pool
    const tAudioClassEntry* registry = GetAudioClassRegistry();
    for (int32_t i = 0; i < AUDIO_CLASS_COUNT; ++i) {
        const tRegisteredClass& expected = REGISTERED[i];
        EXPECT_STREQ(registry[i].mName, expected.mName) << i;
        // The registry keeps a hash beside each name. The two have to agree, or a key made from
        // the name would miss the entry.
        EXPECT_EQ(registry[i].mHash, HashName(expected.mName)) << expected.mName;
        cAudioObject* made = CreateAudioObject(MakeAudioKey(expected.mName));
        // ASSERT and not EXPECT, because the lines below read through the pointer.
        ASSERT_NE(made, nullptr) << expected.mName;
        EXPECT_STREQ(made->GetClassName(), expected.mName);
        EXPECT_EQ(made->GetClassNameHash(), HashName(expected.mName));
        // IsA answers with the object itself for a match and null otherwise, so it serves as test
        // and cast in one.
        EXPECT_EQ(made->IsA(HashName(expected.mName)), made);
        EXPECT_EQ(made->IsA(cAudioObject::CLASS_HASH), made);
        if (expected.mBase != nullptr) {
            EXPECT_EQ(made->IsA(HashName(expected.mBase)), made) << expected.mName;
        }
        EXPECT_EQ(made->IsA(HashName("cNoSuchClass")), nullptr);
        // The walks read the scene-object class and a class's lasting activity without a call: both
        // answer as IsA and IsActive do.
        EXPECT_EQ(made->AsSceneObject(), made->IsA(cAudioSceneObject::CLASS_HASH)) << expected.mName;
        // The rule holds one way: a class that says it is always active must answer true to
        // IsActive, while an object that is active at the moment need not belong to such a class.
        if (const cAudioSceneObject* scene = made->AsSceneObject(); scene != nullptr && scene->IsAlwaysActive())
            EXPECT_TRUE(scene->IsActive()) << expected.mName;
        // Every least class takes any key without complaint.
        made->SetValueForKey(MakeAudioKey("AnyKey"), cTextSpan("1", 1));
        // Deleted within its own round, so no made object is left when the pools are destroyed
        // after the loop.
        delete made;
    }
    cSoundEffect::DestroyPools();
}

// Checks the chain over more than one level: a cCrowdEngineConfig is a cAudioScenario and through
// it a cAudioSceneObject, but it is no cAudioScene, which is merely another class on the same
// base.
TEST(AudioObjectTest, TheClassChainAnswersIsAOnlyForItsOwnBases) {
    cAudioMessagingScope scope;
    struct tCase {
        cAudioObject* mObject;
        const char* mClass;
        bool mIs;
    };
    // These objects stand before the table because its rows hold their addresses.
    cAudioActionKeyword keyword;
    cAudioCondition condition;
    cAudioActionTimer timer;
    cCrowdEngineConfig crowd;
    const tCase cases[] = {
        {&keyword, "cAudioSceneObject", true},    {&keyword, "cAudioAction", true},
        {&condition, "cAudioSceneObject", false}, {&timer, "cAudioSceneObject", true},
        {&timer, "cAudioAction", false},          {&crowd, "cAudioScenario", true},
        {&crowd, "cAudioSceneObject", true},      {&crowd, "cAudioScene", false},
    };
    // The pointer from IsA is turned into a yes or no before the comparison with the expected
    // column.
    for (const tCase& c : cases)
        EXPECT_EQ(c.mObject->IsA(HashName(c.mClass)) != nullptr, c.mIs) << c.mObject->GetClassName() << " " << c.mClass;

    // The classes that take events in every state say so to the walks; a base's word reaches its kinds.
    cAudioScene scene;
    cAudioEventFilter filter;
    cAudioProperty property;
    const struct {
        const cAudioSceneObject* mObject;
        bool mAlways;
    } activity[] = {{&keyword, true}, {&crowd, true}, {&scene, true}, {&filter, true}, {&timer, false}};
    // The timer is the counterexample: it is a scene object, yet it gives no lasting answer, so
    // its IsActive has to be asked.
    for (const auto& a : activity) EXPECT_EQ(a.mObject->IsAlwaysActive(), a.mAlways) << a.mObject->GetClassName();
    // Both classes derive from cAudioObject without cAudioSceneObject between, so the walks get
    // null for them and pass them by.
    EXPECT_EQ(condition.AsSceneObject(), nullptr);
    EXPECT_EQ(property.AsSceneObject(), nullptr);
}

// Lookup compares both hashes of the key with the exact hash of each registered name. Classes such
// as cAudioSceneObject and cAudioAction can be asked for with IsA and still cannot be made by
// name, having no entry.
TEST(AudioObjectTest, CreateTakesTheExactOrNoCaseHashAndNoClassWithoutAnEntry) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mName;
        const char* mMakes;  // null: nothing
    };
    // "caudioscene" finds nothing although it differs in case alone: neither of its hashes equals
    // the hash of the mixed-case "cAudioScene".
    const tCase cases[] = {
        {"cAudioScene", "cAudioScene"}, {"caudioscene", nullptr},    {"cAudioSceneObject", nullptr},
        {"cAudioAction", nullptr},      {"cSfxPlayParams", nullptr}, {"cSoundEffect", nullptr},
        {"cAudioMixer", nullptr},       {"cAudioConfig", nullptr},   {"cEnvelope", nullptr},
        {"cModifierMap", nullptr},      {"cNoSuchClass", nullptr},   {"", nullptr},
    };
    for (const tCase& c : cases) {
        cAudioObject* made = CreateAudioObject(MakeAudioKey(c.mName));
        if (c.mMakes == nullptr) {
            EXPECT_EQ(made, nullptr) << c.mName;
        } else {
            ASSERT_NE(made, nullptr) << c.mName;
            EXPECT_STREQ(made->GetClassName(), c.mMakes);
        }
        // Deleting null does nothing, so both branches can share this line.
        delete made;
    }
    // A key whose no-case hash is a registered name's exact hash: an all-lower-case class name.
    tAudioKey lowered = MakeAudioKey("x");
    // The exact hash stays that of "x", which no class has, so a result can only come from the
    // no-case hash.
    lowered.mNoCaseHash = HashName("cAudioScene");
    cAudioObject* made = CreateAudioObject(lowered);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassNameHash(), cAudioScene::CLASS_HASH);
    delete made;
}

// A scene object that records what reaches it, in a shared log.
class cRecordingScene : public cAudioSceneObject {
public:
    // The log is borrowed and may be shared by several recorders; it has to outlive them all.
    cRecordingScene(const char* name, bool active, std::vector<std::string>* log) : mActive(active), mLog(log) {
        SetName(name);
    }
    // Read anew at each call, so a test can switch the state of an object that already sits in a
    // tree.
    bool IsActive() const override { return mActive; }
    void OnLoad() override { Record("OnLoad"); }
    void OnUnload() override { Record("OnUnload"); }
    void Activate() override { Record("Activate"); }
    void Deactivate() override { Record("Deactivate"); }
    // Logs before passing the event to the base, so a parent's line comes before those of its
    // children. The handler's name shows under which parent the event arrived; "none" means the
    // event was delivered from outside a walk.
    void HandleEvent(const cAudioMessage& message) override {
        const cAudioSceneObject* handler = GetCurrentHandler();
        Record(std::string("Event@") + (handler != nullptr ? handler->GetName() : "none"));
        cAudioSceneObject::HandleEvent(message);
    }
    // The base's Update carries the call on to the children, so without the last line the walk
    // would end at this object.
    void Update(float seconds) override {
        Record("Update");
        cAudioSceneObject::Update(seconds);
    }
    // Lines have the form "Name:what", for example "A:Event@Root" for an event that reached A
    // while Root was the current handler.
    void Record(const std::string& what) { mLog->push_back(std::string(GetName()) + ":" + what); }

    bool mActive;
    std::vector<std::string>* mLog;
};

// Load and Unload call their hook whatever the state, and an active object gets HandleEvent as
// well. Activate and Deactivate end at their own hook and never show up as an event. Another kind
// goes to HandleEvent alone.
TEST(AudioObjectTest, DeliveryGivesLoadAndUnloadToAnyAndTheRestOnlyToActiveObjects) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mKind;
        bool mActive;
        std::vector<std::string> mSeen;
    };
    // The same five kinds run twice, first inactive and then active, so the difference between the
    // halves is the effect of the state. Order inside a row counts too: the hook comes before the
    // event.
    const tCase cases[] = {
        {"Load", false, {"S:OnLoad"}},
        {"Unload", false, {"S:OnUnload"}},
        {"Activate", false, {}},
        {"Deactivate", false, {}},
        {"pulse", false, {}},
        {"Load", true, {"S:OnLoad", "S:Event@none"}},
        {"Unload", true, {"S:OnUnload", "S:Event@none"}},
        {"Activate", true, {"S:Activate"}},
        {"Deactivate", true, {"S:Deactivate"}},
        {"pulse", true, {"S:Event@none"}},
    };
    for (const tCase& c : cases) {
        // Log and scene are new in each round, so no row sees what an earlier one left.
        std::vector<std::string> log;
        cRecordingScene scene("S", c.mActive, &log);
        DeliverEvent(&scene, cAudioMessage(HashName(c.mKind)));
        EXPECT_EQ(log, c.mSeen) << c.mKind << (c.mActive ? " active" : " inactive");
    }
    // Not a scene object: nothing, and no crash on none.
    cAudioProperty property;
    DeliverEvent(&property, cAudioMessage(AudioKeyword::LOAD));
    DeliverEvent(nullptr, cAudioMessage(AudioKeyword::LOAD));

    // The handle answers "Activate" and "Deactivate" whatever the object's state; the plain one nothing.
    std::vector<std::string> log;
    cRecordingScene scene("H", false, &log);
    // The scene is inactive, and DeliverEvent would withhold both kinds from it, as the table
    // shows. Through the handle they arrive all the same, while a Load sent this way leaves no
    // line.
    scene.GetHandle().OnMessage(cAudioMessage(AudioKeyword::ACTIVATE));
    scene.GetHandle().OnMessage(cAudioMessage(AudioKeyword::DEACTIVATE));
    scene.GetHandle().OnMessage(cAudioMessage(AudioKeyword::LOAD));
    EXPECT_EQ(log, (std::vector<std::string>{"H:Activate", "H:Deactivate"}));
    // A property has no such hooks; the message has to pass without effect.
    property.GetHandle().OnMessage(cAudioMessage(AudioKeyword::ACTIVATE));
}

// The tree is Root with A, a plain property and B, and A holds A1 and Idle. It covers depth, an
// inactive leaf and a child that is no scene object.
TEST(AudioObjectTest, EventsAndUpdatesTravelDownSceneObjectsInOrderUnderTheirParent) {
    cAudioMessagingScope scope;
    std::vector<std::string> log;
    // Children belong to the parent they are added to, which is why a single delete of the root
    // ends the test.
    auto* root = new cRecordingScene("Root", true, &log);
    auto* a = new cRecordingScene("A", true, &log);
    auto* a1 = new cRecordingScene("A1", true, &log);
    auto* idle = new cRecordingScene("Idle", false, &log);
    auto* plain = new cAudioProperty;  // not a scene object: never sees an event
    auto* b = new cRecordingScene("B", true, &log);
    root->AddChild(a);
    a->AddChild(a1);
    a->AddChild(idle);
    root->AddChild(plain);
    root->AddChild(b);

    DeliverEvent(root, cAudioMessage(HashName("pulse")));
    // A1 sees A as its handler and B sees Root again, so each walk puts the former handler back
    // when it leaves a subtree. Idle is missing because a pulse does not reach an inactive object.
    EXPECT_EQ(log, (std::vector<std::string>{"Root:Event@none", "A:Event@Root", "A1:Event@A", "B:Event@Root"}));
    EXPECT_EQ(GetCurrentHandler(), nullptr);  // restored after the nested walks

    log.clear();
    DeliverEvent(root, cAudioMessage(AudioKeyword::LOAD));
    // Each object finishes its hook and its event before its children begin. Idle gets OnLoad
    // without an event, the same answer an inactive object gives when addressed directly.
    EXPECT_EQ(log, (std::vector<std::string>{"Root:OnLoad", "Root:Event@none", "A:OnLoad", "A:Event@Root", "A1:OnLoad",
                                             "A1:Event@A", "Idle:OnLoad", "B:OnLoad", "B:Event@Root"}));

    log.clear();
    root->Update(0.5f);
    // Idle has no line at all, so the walk looks at a child's state before it calls Update.
    EXPECT_EQ(log, (std::vector<std::string>{"Root:Update", "A:Update", "A1:Update", "B:Update"}));
    EXPECT_EQ(GetCurrentHandler(), nullptr);

    log.clear();
    root->mActive = false;  // an inactive object updates none of its children
    root->Update(0.5f);
    // Root's own line appears because the test calls it directly; the check of its state sits in
    // the base's Update, which then leaves the children alone.
    EXPECT_EQ(log, (std::vector<std::string>{"Root:Update"}));
    delete root;
}

// A child of a class, named.
cAudioObject* Named(cAudioObject* object, const char* name) {
    object->SetName(name);
    // Hands back the same pointer, so an object can be made, named and added in one expression. It
    // stays the caller's until AddChild takes it.
    return object;
}

// Callback for ForEachChild. The user data must point to a vector of strings; the cast cannot
// check that.
void RecordName(cAudioObject* object, void* userData) {
    static_cast<std::vector<std::string>*>(userData)->push_back(object->GetName());
}

TEST(AudioObjectTest, WalksVisitDepthFirstAndPathsFollowNames) {
    cAudioMessagingScope scope;
    cAudioObject root;
    root.SetName("Root");
    cAudioObject* a = Named(new cAudioObject, "A");
    cAudioObject* a1 = Named(new cAudioProperty, "A1");
    cAudioObject* a2 = Named(new cAudioObject, "A2");
    cAudioObject* b = Named(new cAudioProperty, "B");
    cAudioObject* again = Named(new cAudioObject, "A");  // a second child of the same name
    root.AddChild(a);
    a->AddChild(a1);
    a->AddChild(a2);
    root.AddChild(b);
    root.AddChild(again);
    // Counts direct children only: A, B and the second A, but not A1 and A2.
    EXPECT_EQ(root.GetChildCount(), 3);

    std::vector<std::string> seen;
    // A class hash of 0 means no filter, and the start itself is visited first.
    root.ForEachChild(&RecordName, &seen, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Root", "A", "A1", "A2", "B", "A"}));
    seen.clear();
    // The filter decides which objects are reported, not where the walk goes: A1 is found although
    // A above it is no property.
    root.ForEachChild(&RecordName, &seen, cAudioProperty::CLASS_HASH);
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B"}));
    seen.clear();
    a->ForEachChild(&RecordName, &seen, 0);  // not a root: its later siblings follow
    // The walk goes on to B and the second A, but does not climb to Root.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "A1", "A2", "B", "A"}));

    struct tCase {
        std::vector<const char*> mElements;
        // The limit on path steps. Two elements need two, so the same path that finds A2 with 16
        // gives nothing with 1.
        int32_t mSteps;
        cAudioObject* mFound;
    };
    // The start's name is understood deeper down too: "A", "Root", "B" goes down to A, back to the
    // root and from there to B.
    const tCase cases[] = {
        {{"A", "A2"}, 16, a2},
        {{"Root", "A", "A1"}, 16, a1},  // the start's own name stays at the start
        {{"A", "Root", "B"}, 16, b},
        {{"A"}, 16, a},  // the first child of that name
        {{"A", "Nobody"}, 16, nullptr},
        {{"A", "A2"}, 1, nullptr},  // not used up within the steps
        {{}, 16, nullptr},
    };
    for (const tCase& c : cases) {
        std::vector<uint32_t> hashes;
        for (const char* element : c.mElements) hashes.push_back(HashName(element));
        // An empty path has a count of 0 and finds nothing; it does not stand for the start.
        EXPECT_EQ(WalkPath(&root, hashes.data(), static_cast<int32_t>(hashes.size()), c.mSteps), c.mFound)
            << c.mElements.size();
    }
    const uint32_t unused[] = {0xFFFFFFFFu};
    // The value 0xFFFFFFFF marks an unused element, and a path made of nothing else finds no
    // object.
    EXPECT_EQ(WalkPath(&root, unused, 1, 16), nullptr);
    // The form with a single hash follows the same rules: its own name gives the start, another
    // name one of its direct children.
    EXPECT_EQ(WalkPath(&root, HashName("Root"), 16), &root);
    EXPECT_EQ(WalkPath(&root, HashName("B"), 16), b);
    EXPECT_EQ(WalkPath(&root, HashName("A1"), 16), nullptr);  // not a direct child

    // Seventeen elements: only sixteen are used.
    std::vector<uint32_t> deep(17, HashName("Root"));
    // The first fifteen elements stay at the root and the sixteenth leads to B. The seventeenth
    // would make the path fail if it were read.
    deep[15] = HashName("B");
    deep[16] = HashName("Nobody");
    EXPECT_EQ(WalkPath(&root, deep.data(), 17, 16), b);
}

TEST(AudioObjectTest, DestroyingChildrenEmptiesTheSubtreeBottomUp) {
    cAudioMessagingScope scope;
    struct cCounting : public cAudioObject {
        explicit cCounting(std::vector<std::string>* log) : mLog(log) {}
        // Called on the parent while the child is still whole, as its name can be read here.
        void OnChildRemoved(cAudioObject* child) override {
            mLog->push_back(std::string(GetName()) + "-" + child->GetName());
        }
        std::vector<std::string>* mLog;
    };
    std::vector<std::string> log;
    // Declared after the log, so it is destroyed first and the log is still there for whatever it
    // records on the way out.
    cCounting root(&log);
    root.SetName("R");
    cAudioObject* a = Named(new cCounting(&log), "A");
    a->AddChild(Named(new cCounting(&log), "A1"));
    root.AddChild(a);
    root.AddChild(Named(new cCounting(&log), "B"));
    root.DestroyChildren();
    // A is emptied before it leaves the root, hence "A-A1" before "R-A". Brothers go from first to
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"A-A1", "R-A", "R-B"}));
    EXPECT_EQ(root.GetChildCount(), 0);

    // Appends after removals still go to the end of the list.
    cAudioObject* c = Named(new cAudioObject, "C");
    cAudioObject* d = Named(new cAudioObject, "D");
    root.AddChild(c);
    root.AddChild(d);
    // D is the last child, the case that matters: the list's end has to move back to C, or E would
    // be hung on an object that is gone. RemoveChild also gives ownership back, so the test
    // deletes D itself.
    ASSERT_TRUE(root.RemoveChild(d));
    delete d;
    root.AddChild(Named(new cAudioObject, "E"));
    root.AddChild(Named(new cAudioObject, "F"));
    std::vector<std::string> names;
    for (cAudioObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        names.push_back(child->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "E", "F"}));
}

// The type comes from the text of the value: a whole number, a number with a point, true or false
// in either case, and for other text its hash.
TEST(AudioObjectTest, APropertyTypesItsValueAndIsFoundOnlyAmongDirectChildren) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mKey;
        const char* mValue;
        int32_t mType;
        // Compared for whole numbers and booleans only; in the float and hash rows the 0 is a
        // filler.
        int32_t mInt;
    };
    const tCase cases[] = {
        {"Value", "2", AUDIO_TYPE_INT, 2},      {"value", "-7", AUDIO_TYPE_INT, -7},  // keys are case-blind
        {"Value", "2.5", AUDIO_TYPE_FLOAT, 0},  {"Value", "TRUE", AUDIO_TYPE_BOOL, 1},
        {"Value", "false", AUDIO_TYPE_BOOL, 0}, {"Value", "Quiet", AUDIO_TYPE_HASH, 0},
    };
    for (const tCase& c : cases) {
        cAudioProperty property;
        // The value travels as a span with its length, not as a zero-terminated string.
        property.SetValueForKey(MakeAudioKey(c.mKey), cTextSpan(c.mValue, static_cast<int32_t>(std::strlen(c.mValue))));
        EXPECT_EQ(property.mValue.GetType(), c.mType) << c.mValue;
        if (c.mType == AUDIO_TYPE_INT || c.mType == AUDIO_TYPE_BOOL) {
            EXPECT_EQ(property.mValue.AsInt(), c.mInt) << c.mValue;
        }
        if (c.mType == AUDIO_TYPE_FLOAT) {
            EXPECT_FLOAT_EQ(property.mValue.AsFloat(), 2.5f);
        }
        if (c.mType == AUDIO_TYPE_HASH) {
            // A hash is read through AsInt as the same 32 bits, so the cast restores the unsigned
            // value. Unlike the key, the value keeps its case: the hash is that of "Quiet".
            EXPECT_EQ(static_cast<uint32_t>(property.mValue.AsInt()), HashName("Quiet"));
        }
    }

    cAudioObject owner;
    // Added ahead of the property of the same name, so a search by name alone would stop at the
    // wrong object.
    cAudioObject* sameName = Named(new cAudioObject, "Volume");  // not a property
    cAudioObject* volume = Named(new cAudioProperty, "Volume");
    cAudioObject* holder = Named(new cAudioObject, "Holder");
    holder->AddChild(Named(new cAudioProperty, "Deep"));
    owner.AddChild(sameName);
    owner.AddChild(volume);
    owner.AddChild(holder);
    EXPECT_EQ(FindProperty(&owner, HashName("Volume")), volume);
    EXPECT_EQ(FindProperty(&owner, HashName("Deep")), nullptr);
    // The name is right and the class is wrong, which counts as not found.
    EXPECT_EQ(FindProperty(&owner, HashName("Holder")), nullptr);
    EXPECT_EQ(FindProperty(nullptr, HashName("Volume")), nullptr);
}

// Records the watch messages that reach it.
class cWatchRecorder : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override {
        // The message carries an id as a whole number, looked up when the message arrives. An
        // object destroyed in between therefore gives null and not a dangling pointer.
        mObjects.push_back(FindAudioObjectById(static_cast<uint32_t>(message.GetInt("Object", 0))));
        mParams.push_back(message.GetHash("Param", 0));
        void* pointer = nullptr;
        // Counts messages that carry the object as a pointer. The count has to stay 0, since a
        // pointer in a waiting message could outlive its object.
        mPointers += message.FindObject("Object", &pointer) ? 1 : 0;
    }
    std::vector<cAudioObject*> mObjects;
    std::vector<uint32_t> mParams;
    int32_t mPointers = 0;
};

// Notifying queues messages and Dispatch delivers them later. The test destroys the watched object
// in that gap.
TEST(AudioObjectTest, WatchMessagesCarryTheObjectsIdAndADestroyedObjectResolvesToNone) {
    cAudioMessagingScope scope;
    cAudioMessageDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.InitQueue(16));
    dispatcher.Start();
    cWatchRecorder watcher;
    dispatcher.RegisterHandler(&watcher);
    tParameterWatchPool pool;
    ASSERT_TRUE(pool.Create(4, MAP_AUDIO, 0, MEM_PERM));

    cAudioSceneGraph graph;
    cAudioObject* watched = Named(new cAudioObject, "Watched");
    graph.AddChild(watched);
    // Takes a record from the pool, fills it and hands it to the object. The record notes its own
    // pool, so the object can give it back when it dies.
    auto watch = [&](cAudioObject* object, uint32_t filter) {
        tParameterWatch* record = pool.Allocate();
        ASSERT_NE(record, nullptr);
        record->mWatcher = &watcher;
        record->mParamHash = filter;
        record->mPool = &pool;
        object->AddWatch(record);
    };
    watch(watched, HashName("Gain"));
    // This second record has no parameter of its own and matches each name, so a change of Gain
    // produces two messages for the same watcher.
    watch(watched, AUDIO_WATCH_ALL_PARAMS);

    watched->NotifyWatchers(HashName("Gain"), "Gain", 0.5f);    // both watches
    watched->NotifyWatchers(HashName("Other"), "Other", 1.0f);  // the one of every parameter
    // Two for Gain and one for Other; they wait here until Dispatch runs.
    EXPECT_EQ(dispatcher.GetQueuedCount(), 3);
    dispatcher.Dispatch();
    EXPECT_EQ(watcher.mObjects, (std::vector<cAudioObject*>{watched, watched, watched}));
    EXPECT_EQ(watcher.mParams, (std::vector<uint32_t>{HashName("Gain"), HashName("Gain"), HashName("Other")}));
    EXPECT_EQ(watcher.mPointers, 0);

    // The object goes while its message waits: the watcher finds nothing, the records are back.
    watched->NotifyWatchers(HashName("Gain"), "Gain", 0.25f);
    // Taken out of its parent before the delete, so the graph keeps no pointer to it.
    graph.RemoveChild(watched);
    delete watched;
    // Both records went back with the object, although two messages about it are still in the
    // queue.
    EXPECT_EQ(pool.GetLiveCount(), 0);
    watcher.mObjects.clear();
    dispatcher.Dispatch();
    // Both waiting messages still arrive, one for each watch, and each finds no object for its id.
    EXPECT_EQ(watcher.mObjects, (std::vector<cAudioObject*>{nullptr, nullptr}));
    // The watcher is destroyed before the dispatcher, which would otherwise still hold its
    // address.
    dispatcher.UnregisterHandler(&watcher);
}

// Push takes the message, a destination and a request id. The id is kept beside the message and
// written into it by Pop, so one message can be pushed several times with different ids.
TEST(AudioObjectTest, TheRingWritesTheRequestIdWhereItIsReadAndAnEmptyPopIsFalse) {
    cAudioMessagingScope scope;
    cAudioQueue queue;
    // A ring made with 3 takes two messages, as the third Push below is refused.
    ASSERT_TRUE(queue.Init(3, MAP_AUDIO, 0, MEM_PERM, "test ring"));
    cAudioMessage message;
    int32_t destination = 0;
    EXPECT_FALSE(queue.Pop(message, destination));
    cAudioMessage play(AUDIOMSG_PLAY);
    play.SetInt("BankId", 1);
    EXPECT_TRUE(queue.Push(play, 5, 7));
    EXPECT_TRUE(queue.Push(play, 6, -1));
    // A full ring drops the new message, logs one error and leaves the waiting ones alone:
    // destinations 5 and 6 still come out in order, and 7 never does.
    EXPECT_FALSE(queue.Push(play, 7, -1));
    EXPECT_EQ(scope.Log().CountOf("Error: Audio message pool exhausted.  Dropping message."), 1);
    ASSERT_TRUE(queue.Pop(message, destination));
    EXPECT_EQ(destination, 5);
    EXPECT_EQ(message.GetReqID(), 7);
    ASSERT_TRUE(queue.Pop(message, destination));
    EXPECT_EQ(destination, 6);
    // Empty after the two accepted messages, so the refused one left no trace.
    EXPECT_FALSE(queue.Pop(message, destination));
}

// The constants must equal the hashes taken from the texts at run time, since messages and keys
// are matched by hash alone.
TEST(AudioObjectTest, KeywordsAreTheHashesOfTheirTextsAndFourKindsAreStateMessages) {
    EXPECT_EQ(AudioKeyword::COUNT, 62);
    EXPECT_EQ(AudioKeyword::LOAD_ACTION, HashName("LoadAction"));
    EXPECT_EQ(AudioKeyword::ANY, HashName("*"));
    // An identifier cannot begin with a digit, so this constant orders its words differently from
    // its text.
    EXPECT_EQ(AudioKeyword::PAN_2D_LFE_LEVEL, HashName("2DPanLFELevel"));
    EXPECT_EQ(AudioKeyword::TELME_BROADCAST_STATE, HashName("TelmeBroadcastState"));
    std::set<uint32_t> distinct;
    for (const char* text : AudioKeyword::TEXTS) distinct.insert(HashName(text));
    // As many different hashes as there are keywords: no text appears twice and no two of them
    // collide.
    EXPECT_EQ(distinct.size(), 62u);
    int32_t states = 0;
    for (const char* text : AudioKeyword::TEXTS) states += AudioKeyword::IsStateMessage(HashName(text)) ? 1 : 0;
    EXPECT_EQ(states, 4);
    EXPECT_TRUE(AudioKeyword::IsStateMessage(AudioKeyword::DEACTIVATE));
    EXPECT_FALSE(AudioKeyword::IsStateMessage(AudioKeyword::ENTER));
}

TEST(AudioObjectTest, TheDebugTargetIsWhatWasSet) {
    cAudioObject object;
    EXPECT_EQ(GetDebugTarget(), nullptr);
    SetDebugTarget(&object);
    EXPECT_EQ(GetDebugTarget(), &object);
    // The object lives on the stack, so the target is cleared before it goes. The check for null
    // at the top also relies on each user of the target doing so.
    SetDebugTarget(nullptr);
}

// A path from its text, as the game writes it.
tAudioObjectURL Path(const char* text) {
    tAudioObjectURL url;
    // The length leaves out the closing zero of the text.
    url.Parse(text, static_cast<int32_t>(std::strlen(text)));
    return url;
}

// The form is a class, a name and a block in braces, which holds further objects or "key = value"
// lines. This one has a property and a substitution list with one entry.
const char* const CACHED_TEXT =
    "cAudioObject Cached\n{\n"
    "cAudioProperty Gain\n{\nValue = 2\n}\n"
    "cStringSubList Names\n{\ncStringSubEntry Dog\n{\nOutputString = \"Hound\"\n}\n}\n"
    "}\n";

// Each Resolve through "SGCache:" takes one count on the file, and ReleaseCachedObject gives one
// back. The log lines show how often the file was really read.
TEST(AudioObjectTest, TheCacheLoadsAFileOnceSharesItByCountAndFreesItOnTheLastRelease) {
    cAudioMessagingScope scope;
    // Keeps both files readable until the end of the test. The second names a class without a
    // registry entry, so it can be read and still gives no object.
    testsupport::cRegisteredTestArchive files({{"cached.txt", CACHED_TEXT}, {"broken.txt", "cNoSuchClass X\n{\n}\n"}});
    ASSERT_TRUE(files.IsRegistered());
    cAudioSceneGraph graph;
    const std::string attempt = "AudioObjectCache: Attempting to load cached.txt.";
    const std::string loaded = "AudioObjectCache: Loaded cached.txt.";

    cAudioObject* root = graph.Resolve(Path("SGCache:cached.txt"));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetClassName(), "cAudioObject");
    EXPECT_EQ(graph.Resolve(Path("SGCache:cached.txt")), root);
    // The first element names the file and the rest is walked below its root, so this is the same
    // property that FindProperty sees.
    cAudioObject* gain = graph.Resolve(Path("SGCache:cached.txt/Gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(FindProperty(root, HashName("Gain")), gain);
    EXPECT_EQ(graph.Resolve(Path("SGCache:cached.txt/Nobody")), nullptr);
    EXPECT_EQ(scope.Log().CountOf(attempt), 1);
    EXPECT_EQ(scope.Log().CountOf(loaded), 1);
    const cAudioObjectCache::tEntry* entry = nullptr;
    for (int32_t i = 0; i < graph.GetObjectCache().GetCapacity(); ++i)
        if (graph.GetObjectCache().GetEntries()[i].mObject == root) entry = &graph.GetObjectCache().GetEntries()[i];
    ASSERT_NE(entry, nullptr);
    // The four calls so far are the file twice, Gain and Nobody. A caller whose walk fails
    // therefore has a count to give back as well.
    EXPECT_EQ(entry->mRefCount, 4);  // the failed walk counted too

    // The substitution list of the file.
    auto* names = static_cast<cStringSubList*>(graph.Resolve(Path("SGCache:cached.txt/Names")));
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names->Find("Dog"), "Hound");
    EXPECT_EQ(names->Find("Cat"), nullptr);
    EXPECT_EQ(names->GetChildCount(), 1);
    // OutputString is a value of the entry and not a child, so the entry is a leaf.
    EXPECT_EQ(cAudioObject::FindChildOfClass(names, cStringSubEntry::CLASS_HASH)->GetChildCount(), 0);

    // The cache takes the path without "SGCache:", so the file name is its first element.
    const tAudioObjectURL file = Path("cached.txt");
    // Five releases for the five counts. The last one frees the tree, and root, gain, names and
    // entry must not be used after it.
    for (int32_t i = 0; i < 5; ++i) graph.GetObjectCache().ReleaseCachedObject(file);
    EXPECT_EQ(graph.GetObjectCache().Find(HashName("cached.txt")), nullptr);
    graph.GetObjectCache().ReleaseCachedObject(file);  // freed: the name is not cached any more
    EXPECT_EQ(scope.Log().CountOf(
                  "cAudioObjectCache::ReleaseCachedObject - Attempt to release an object that does not exist!"),
              1);

    // Asked again, the file loads again.
    EXPECT_NE(graph.Resolve(Path("SGCache:cached.txt")), nullptr);
    EXPECT_EQ(scope.Log().CountOf(attempt), 2);

    // A file that gives no object is not entered; an unknown name gives none without a word.
    EXPECT_EQ(graph.Resolve(Path("SGCache:broken.txt")), nullptr);
    // No entry was kept, so the second request reads the file again. The "Loaded" line tells of
    // the reading, not of an object, and so appears twice.
    EXPECT_EQ(graph.Resolve(Path("SGCache:broken.txt")), nullptr);
    EXPECT_EQ(scope.Log().CountOf("AudioObjectCache: Loaded broken.txt."), 2);
    tAudioObjectURL unknown;
    unknown.mCount = 1;
    // A bare hash whose text was never parsed. With no file name behind it there is nothing to
    // open, so the cache answers null.
    unknown.mHashes[0] = HashName("never-parsed.txt");
    const size_t lines = scope.Log().Lines().size();
    EXPECT_EQ(graph.GetObjectCache().FindCachedObject(unknown), nullptr);
    EXPECT_EQ(scope.Log().Lines().size(), lines);
}

// A file that cannot be read keeps its entry, unlike one that reads but gives no object. That
// saves a second attempt and also uses up a place in the cache.
TEST(AudioObjectTest, AMissingFileFailsOnceAndAFullCacheRefusesTheNextFile) {
    cAudioMessagingScope scope;
    cAudioSceneGraph graph;
    EXPECT_EQ(graph.Resolve(Path("SGCache:missing.txt")), nullptr);
    EXPECT_EQ(graph.Resolve(Path("SGCache:missing.txt")), nullptr);
    EXPECT_EQ(scope.Log().CountOf("AudioObjectCache Error: Failed to load missing.txt."), 1);
    EXPECT_EQ(scope.Log().CountOf("AudioObjectCache: Attempting to load missing.txt."), 1);
    // A failed file stays at count zero however often it is released.
    const tAudioObjectURL missing = Path("missing.txt");
    graph.GetObjectCache().ReleaseCachedObject(missing);
    graph.GetObjectCache().ReleaseCachedObject(missing);
    graph.GetObjectCache().ReleaseCachedObject(missing);
    // Two Resolve calls against three releases: the third is the one too many, and the one that is
    // logged.
    EXPECT_EQ(scope.Log().CountOf("cAudioObjectCache::ReleaseCachedObject - Release an object too many times!"), 1);

    // Fifteen more names beside missing.txt, whose entry is still there after its releases, fill
    // all sixteen places without a complaint.
    for (int32_t i = 1; i < 16; ++i) {
        const std::string name = "SGCache:missing" + std::to_string(i) + ".txt";
        EXPECT_EQ(graph.Resolve(Path(name.c_str())), nullptr);
    }
    EXPECT_EQ(scope.Log().CountOf("cAudioObjectCache::FindCachedObject - Out of cache entries!"), 0);
    // The seventeenth name finds no free place and is refused.
    EXPECT_EQ(graph.Resolve(Path("SGCache:onemore.txt")), nullptr);
    EXPECT_EQ(scope.Log().CountOf("cAudioObjectCache::FindCachedObject - Out of cache entries!"), 1);
    EXPECT_EQ(scope.Log().LevelOf("cAudioObjectCache::FindCachedObject - Out of cache entries!"), 1);
}

TEST(AudioObjectTest, TheCacheOpensOnlyNamesInsideTheDataFolder) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mName;
        bool mInside;
    };
    // Two dots count only as a whole part of the path, so "a..b.txt" is inside. A leading slash of
    // either kind, a drive letter and an empty name are refused.
    const tCase cases[] = {
        {"sgcache_sample.txt", true},
        {"sub/file.txt", true},
        {"a..b.txt", true},
        {"../secret.txt", false},
        {"sub/../../x", false},
        {"sub\\..\\..\\x", false},
        {"/etc/passwd", false},
        {"\\server\\x", false},
        {"C:boot.ini", false},
        {"", false},
        {"..", false},
    };
    for (const tCase& c : cases) EXPECT_EQ(cAudioObjectCache::IsNameInsideDataFolder(c.mName), c.mInside) << c.mName;

    cAudioSceneGraph graph;
    // "/" separates path elements, so a name climbs out only with ".." or a back slash.
    EXPECT_EQ(graph.Resolve(Path("SGCache:..\\outside.txt")), nullptr);
    // Parsing splits at "/", so the file name that reaches the cache is ".." alone, which is the
    // name the log line below must show.
    EXPECT_EQ(graph.Resolve(Path("SGCache:../outside.txt")), nullptr);
    for (const char* name : {"..\\outside.txt", ".."}) {
        // The refusal comes before the attempt: there is no "Attempting" line for the name, just
        // the error.
        EXPECT_EQ(scope.Log().CountOf(std::string("AudioObjectCache: Attempting to load ") + name + "."), 0) << name;
        EXPECT_EQ(
            scope.Log().CountOf(std::string("AudioObjectCache Error: ") + name + " is not a file of the data folder."),
            1)
            << name;
    }
}

TEST(AudioObjectTest, TheSceneGraphFileBecomesTheRootThatSceneGraphPathsStartFrom) {
    cAudioMessagingScope scope;
    cAudioSceneGraph graph;
    // Console has its SKU ahead of its child and Late has it behind, which tests the platform
    // check at both places.
    const std::string text =
        "cAudioSceneObject SceneGraph\n{\n"
        "cAudioParamStore GlobalParams\n{\ncAudioParamDef Speed\n{\nVariable = Speed\n}\n}\n"
        "cAudioScene System\n{\n}\n"
        "cAudioScene Console\n{\nSKU = 3\ncAudioSomethingElse Unmade\n{\n}\n}\n"
        "cAudioScene Late\n{\ncAudioScene Inner { }\nSKU = 7\n}\n"
        "}\n";
    // The 17 characters reach to the closing brace. The first class has to be cAudioSceneObject
    // itself: cAudioScene answers IsA for it and is refused all the same.
    EXPECT_FALSE(graph.LoadFromText("cAudioScene X\n{\n}\n", 17));  // the root is a scene object
    ASSERT_TRUE(graph.LoadFromText(text.data(), static_cast<int32_t>(text.size())));
    cAudioObject* params = graph.Resolve(Path("SceneGraph:GlobalParams"));
    ASSERT_NE(params, nullptr);
    EXPECT_STREQ(params->GetClassName(), "cAudioParamStore");
    EXPECT_EQ(params->GetChildCount(), 1);
    // After the leading word, ":" and "/" lead to the same place.
    EXPECT_EQ(graph.Resolve(Path("SceneGraph/GlobalParams")), params);
    EXPECT_NE(graph.Resolve(Path("SceneGraph/System")), nullptr);
    // SKU is a set of bits. The bit asked for is in 7 and not in 3, so it is 4; a block without it
    // is dropped as a whole.
    EXPECT_EQ(graph.Resolve(Path("SceneGraph/Console")), nullptr);  // "SKU" 3: not this platform's
    // The dropped block's children were never made: no class of theirs was even looked for.
    EXPECT_EQ(scope.Log().CountOf("Warning: unknown audio object class cAudioSomethingElse skipped"), 0);
    // Inner was already made when the SKU line came, and it stays because the check passes. Its
    // block also shows that both braces may stand on one line.
    EXPECT_NE(graph.Resolve(Path("SceneGraph/Late/Inner")), nullptr);  // 7 has the bit, after the child
    EXPECT_EQ(graph.Resolve(Path("SceneGraph/NoSuchScene")), nullptr);
    // Two slashes in a row leave an empty element between them, which matches no child, so the
    // path fails.
    EXPECT_EQ(graph.Resolve(Path("SceneGraph//GlobalParams")), nullptr);
    // Objects made from the file can be found by id as well, the way watch messages refer to them.
    EXPECT_EQ(FindAudioObjectById(params->GetId()), params);
}

}  // namespace
