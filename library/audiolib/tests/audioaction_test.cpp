// Actions: the keys, the firing sequence with its condition and playback percentage, the polled
// crossings, the keyword action's two routes (delivered at once, or posted back to the game's handler
// over a running engine) with the bound on keywords nested in one another, and the handler names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/audiolib/common/audiobehaviour.h"
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/crowdengine.h"
#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audioremotelink.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {

// ASSERT_TRUE returns from the function it stands in, so the helper has to be void, and a failed
// load ends only the helper: the calling test carries on with a recorded failure. The body is
// wrapped in a block headed by the object's own class name, so callers write just the keys and
// child blocks.
template <typename tObject>
void LoadInto(const std::string& body, tObject* object) {
    const std::string text = std::string(object->GetClassName()) + " T\n{\n" + body + "\n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), object)) << body;
}

// No test passes this to an action. Conditions find the store while an instance is alive, so a
// test declares one before it tests a condition on a global.
struct tGlobals {
    tGlobals() : mReader(&mStore) {}
    void Set(const char* name, float value) { mStore.Set(HashName(name), value); }
    // Declared before mReader, which is constructed with a pointer to it. Members are built in
    // this order and destroyed in reverse, so the store outlives its reader.
    cAudioParamStore mStore;
    cAudioGlobalParams mReader;
};

// A scene object that takes every event, notes its kind and its updates, and passes events on.
class cRecorder : public cAudioSceneObject {
public:
    bool IsActive() const override { return true; }
    void HandleEvent(const cAudioMessage& message) override {
        // The kind is noted before the base class passes the event on, so anything a child fires
        // back at this object during the delivery shows up later in mKinds. The nesting tests read
        // that order.
        mKinds.push_back(message.GetKind());
        cAudioSceneObject::HandleEvent(message);
    }
    // The base Update is not called, so an update stops here and goes no further down the tree.
    void Update(float) override { ++mUpdates; }
    int32_t Count(uint32_t kind) const {
        int32_t count = 0;
        for (uint32_t seen : mKinds) count += seen == kind ? 1 : 0;
        return count;
    }
    std::vector<uint32_t> mKinds;
    int32_t mUpdates = 0;
};

// An action whose effect is only noted.
class cNotingAction : public cAudioAction {
public:
    // Only the effect is replaced. Trigger, condition and percentage are still judged by the base
    // class, so the size of mExecuted is the number of times that sequence let the action fire.
    void Execute(const cAudioMessage& event) override { mExecuted.push_back(event.GetKind()); }
    std::vector<uint32_t> mExecuted;
};

// An object with one parameter of any name.
class cParamHolder : public cAudioObject {
public:
    // Answers to whatever name is asked for and hands back itself, so an action pointed at this
    // object reads mValue under any parameter name.
    cAudioObject* FindParam(uint32_t) override { return this; }
    float GetParamValue(uint32_t) const override { return mValue; }
    float mValue = 0.0f;
};

const uint32_t HIT = HashName("Hit");
const uint32_t BOOM = HashName("Boom");

TEST(AudioAction, KeysAreReadAndParentConditionsReadTheParentsParameter) {
    cAudioMessagingScope scope;
    tGlobals globals;
    cNotingAction action;
    // The lower-case "triggerevent" is deliberate input: it must land in mTriggerEvent just as
    // "TriggerEvent" does in the other tests.
    LoadInto(
        "triggerevent = Hit\nConditionOperator = 3\nConditionValue = 0.25\nPlaybackPercentage = 40\n"
        "ConditionVariable = Danger",
        &action);
    EXPECT_EQ(action.mTriggerEvent, HIT);
    EXPECT_EQ(action.mConditionOperator, cAudioAction::GREATER_EQUAL);
    EXPECT_EQ(action.mConditionValue, 0.25f);
    EXPECT_EQ(action.mPlaybackPercentage, 40);
    EXPECT_EQ(action.mConditionVariable, HashName("Danger"));
    // Only "true" in any case is true.
    for (const char* text : {"TRUE", "t", "\"\"", "yes"}) {
        // A new action for each text, so a flag set by "TRUE" cannot carry over into the spellings
        // that must leave it false.
        cAudioActionKeyword keyword;
        LoadInto(std::string("InheritBoundVars = ") + text, &keyword);
        EXPECT_EQ(keyword.mInheritBoundVars, std::strcmp(text, "TRUE") == 0) << text;
    }
    cNotingAction defaults;
    LoadInto("TriggerEvent = \"\"", &defaults);
    EXPECT_EQ(defaults.mTriggerEvent, 0u);
    EXPECT_EQ(defaults.mPlaybackPercentage, 100);
    // With no condition TestCondition is false as well, so it cannot stand alone as the gate for
    // firing. HasCondition has to be asked first, or an action with only a trigger would never
    // fire.
    EXPECT_FALSE(defaults.HasCondition());
    EXPECT_FALSE(defaults.TestCondition());

    // Under a mixer channel, "Parent:Volume" reads the channel's own volume, not the global "Volume".
    cAudioMixerChannel channel;
    // The actions are loaded as children of the channel because "Parent:" is resolved while the
    // key is being read, which takes a parent that is already known. Duck names a real parameter,
    // Lost a name the channel lacks, and Global the same bad name followed by a plain global one.
    const std::string text =
        "cAudioMixerChannel Music\n{\n"
        "cAudioActionKeyword Duck\n{\nConditionVariable = \"Parent:Volume\"\nConditionOperator = 2\nConditionValue = "
        "-6\n}\n"
        "cAudioActionKeyword Lost\n{\nConditionVariable = \"Parent:NoSuch\"\n}\n"
        "cAudioActionKeyword Global\n{\nConditionVariable = \"Parent:NoSuch\"\nConditionVariable = Danger\n}\n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), &channel));
    // The cast is unchecked. It holds because the text above declares each of these children as a
    // cAudioActionKeyword; the null checks below cover a child that was not found.
    auto* duck = static_cast<cAudioAction*>(channel.FindChildByName(HashName("Duck")));
    auto* lost = static_cast<cAudioAction*>(channel.FindChildByName(HashName("Lost")));
    auto* global = static_cast<cAudioAction*>(channel.FindChildByName(HashName("Global")));
    ASSERT_NE(duck, nullptr);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(global, nullptr);
    // Set so that reading the wrong source shows. Operator 2 asks for a value below -6: the
    // global's 0 would fail, while the channel's -10 passes and its -3 does not.
    globals.Set("Volume", 0.0f);
    channel.mPublishedVolume = -10.0f;
    EXPECT_TRUE(duck->TestCondition());
    channel.mPublishedVolume = -3.0f;
    EXPECT_FALSE(duck->TestCondition());
    EXPECT_FALSE(lost->HasCondition());
    const std::string warning = "cAudioAction::SetValueForKey - ConditionParam not found in parent - #" +
                                std::to_string(static_cast<int32_t>(HashName("NoSuch")));
    // Two warnings, one from Lost and one from the first key of Global. The name appears as its
    // hash printed as a signed number.
    EXPECT_EQ(scope.Log().CountOf(warning), 2);
    EXPECT_EQ(scope.Log().LevelOf(warning), 2);
    // The later key wins: after the failed parent lookup, Global ends up as an ordinary condition
    // on the global parameter.
    EXPECT_EQ(global->mConditionParam, nullptr);
    EXPECT_EQ(global->mConditionVariable, HashName("Danger"));
}

TEST(AudioAction, TheFiringSequenceTestsTriggerConditionAndPercentageInOrder) {
    cAudioMessagingScope scope;
    tGlobals globals;
    globals.Set("Danger", 0.2f);
    const std::string conditionFailed = "cAudioAction::HandleEvent - Condition Failed Keyword = Hit";
    const std::string percentageFailed = "cAudioAction::HandleEvent - Playback Percentage Failed Keyword = Hit";
    // Danger stays at 0.2 for all rows. Against 0.5, operator 1 fails and logs its line, while
    // operator 2 passes. A null mLine means the log must stay empty, which holds for a keyword
    // that does not match as well as for a firing.
    const struct {
        const char* mKeys;
        const char* mEvent;
        bool mFires;
        const char* mLine;  // the one line logged, if any
    } cases[] = {
        {"TriggerEvent = Hit", "Other", false, nullptr},  // another keyword: silence
        {"TriggerEvent = Hit", "Hit", true, nullptr},
        {"TriggerEvent = Hit\nConditionVariable = Danger\nConditionOperator = 1\nConditionValue = 0.5", "Hit", false,
         "Condition"},
        {"TriggerEvent = Hit\nConditionVariable = Danger\nConditionOperator = 2\nConditionValue = 0.5", "Hit", true,
         nullptr},
        {"TriggerEvent = Hit\nConditionVariable = NoSuch\nConditionOperator = 0\nConditionValue = 0", "Hit", true,
         nullptr},  // a missing parameter reads 0
        {"TriggerEvent = Hit\nPlaybackPercentage = -1", "Hit", false, "Percentage"},
    };
    for (const auto& c : cases) {
        scope.Log().Clear();
        cNotingAction action;
        LoadInto(c.mKeys, &action);
        auto* child = new cRecorder;
        action.AddChild(child);
        // Built from the text, so the event keeps its name and the log lines can say "Hit" and not
        // a number.
        const cAudioEvent event(c.mEvent);
        DeliverEvent(&action, event);
        EXPECT_EQ(action.mExecuted.size(), c.mFires ? 1u : 0u) << c.mKeys;
        // On firing, the children receive an "action" event in place of the keyword that triggered
        // it; when any test in the sequence fails they receive nothing.
        EXPECT_EQ(child->mKinds, c.mFires ? std::vector<uint32_t>{AudioKeyword::ACTION} : std::vector<uint32_t>{})
            << c.mKeys;
        const std::vector<std::string> lines = scope.Log().Lines();
        if (c.mLine == nullptr) {
            EXPECT_TRUE(lines.empty()) << c.mKeys << ": " << (lines.empty() ? "" : lines[0]);
        } else {
            const std::string& line = std::strcmp(c.mLine, "Condition") == 0 ? conditionFailed : percentageFailed;
            // Compares the whole log, so a refusal must produce its one line and nothing beside
            // it.
            EXPECT_EQ(lines, std::vector<std::string>{line}) << c.mKeys;
            EXPECT_EQ(scope.Log().LevelOf(line), 2);
        }
    }
    // An event built from a hash alone is named by its kind.
    scope.Log().Clear();
    cNotingAction refused;
    LoadInto("TriggerEvent = Hit\nPlaybackPercentage = -5", &refused);
    DeliverEvent(&refused, cAudioMessage(HIT));
    EXPECT_EQ(scope.Log().CountOf("cAudioAction::HandleEvent - Playback Percentage Failed Keyword = #" +
                                  std::to_string(static_cast<int32_t>(HIT))),
              1);
}

TEST(AudioAction, PlaybackPercentageFiresWhenTheDrawModuloAHundredIsNoGreater) {
    cAudioMessagingScope scope;
    constexpr int32_t EVENTS = 600;
    for (int32_t percentage : {0, 50, 99, 100, 150, -1}) {
        // Seeding the same stream twice replays the same numbers: first to work out the expected
        // count here, then for the action itself. The counts line up as long as the action takes
        // one draw per delivered event and nothing else draws from this stream in between.
        SeedRand(cAudioAction::RANDOM_STREAM, 4242);
        std::vector<int32_t> draws;
        for (int32_t i = 0; i < EVENTS; ++i) draws.push_back(static_cast<int32_t>(Rand(cAudioAction::RANDOM_STREAM)));
        int32_t expected = 0;
        // The comparison includes equality, so 50 fires for remainders 0 to 50: a draw of 150
        // leaves 50 and fires, 151 leaves 51 and does not. By the same rule 99 already covers
        // every remainder, and 0 still fires when the remainder is 0.
        for (int32_t draw : draws) expected += percentage >= 100 || percentage >= draw % 100 ? 1 : 0;
        SeedRand(cAudioAction::RANDOM_STREAM, 4242);
        cNotingAction action;
        LoadInto("TriggerEvent = Hit\nPlaybackPercentage = " + std::to_string(percentage), &action);
        for (int32_t i = 0; i < EVENTS; ++i) DeliverEvent(&action, cAudioMessage(HIT));
        EXPECT_EQ(static_cast<int32_t>(action.mExecuted.size()), expected) << percentage;
        if (percentage >= 100) {
            EXPECT_EQ(expected, EVENTS);
        }
        if (percentage < 0) {
            EXPECT_EQ(expected, 0);
        }
        if (percentage == 0) {
            EXPECT_GT(expected, 0) << "one draw in a hundred still fires";
            // About 6 firings are expected from 600 events. The limit of 30 leaves room for chance
            // and still tells 0 apart from a larger percentage.
            EXPECT_LT(expected, EVENTS / 20);
        }
    }
}

TEST(AudioAction, CrossingsFireOnThePassWhetherPolledOrTriggered) {
    cAudioMessagingScope scope;
    tGlobals globals;
    // Each reading is compared with the one before it, starting from 0. Rising through 0.5, the
    // steps 0.2 to 0.7 and 0.3 to 0.9 fire, while 0.7 to 0.8 does not because the value was
    // already above. Falling, 0.7 to 0.2 and 0.9 to 0.4 fire.
    const struct {
        int32_t mOperator;
        std::vector<float> mValues;
        std::vector<bool> mFires;
    } cases[] = {
        {cAudioAction::CROSSES_ABOVE, {0.2f, 0.7f, 0.8f, 0.3f, 0.9f}, {false, true, false, false, true}},
        // The first test compares against 0: starting below the value is no fall below it.
        {cAudioAction::CROSSES_BELOW, {0.2f, 0.7f, 0.2f, 0.1f, 0.9f, 0.4f}, {false, false, true, false, false, true}},
    };
    for (const auto& c : cases) {
        for (const bool polled : {true, false}) {
            // The previous reading lives in the action, so every run needs a new one; a reused
            // action would start from the last level of the run before.
            cNotingAction action;
            LoadInto("TriggerEvent = Hit\nConditionVariable = Level\nConditionValue = 0.5\nConditionOperator = " +
                         std::to_string(c.mOperator),
                     &action);
            auto* child = new cRecorder;
            action.AddChild(child);
            for (size_t i = 0; i < c.mValues.size(); ++i) {
                globals.Set("Level", c.mValues[i]);
                // The difference from this count shows whether this very step fired, which a total
                // at the end would hide.
                const size_t before = action.mExecuted.size();
                if (polled)
                    action.Update(0.016f);
                else
                    DeliverEvent(&action, cAudioMessage(HIT));
                EXPECT_EQ(action.mExecuted.size() - before, c.mFires[i] ? 1u : 0u)
                    << c.mOperator << (polled ? " polled" : " triggered") << " at " << i;
            }
            // A poll executes with an "action" event; the children hear "action" but are never updated.
            if (polled) {
                for (uint32_t kind : action.mExecuted) EXPECT_EQ(kind, AudioKeyword::ACTION);
            }
            // Both sequences contain two crossings, so one number serves for either operator and
            // either way of driving the action.
            EXPECT_EQ(child->Count(AudioKeyword::ACTION), 2);
            EXPECT_EQ(child->mUpdates, 0);
        }
    }
    // A plain operator is not polled; a NaN fails every order and passes "not equal".
    cNotingAction plain;
    // With Level at 1 this condition would hold, so the silence after Update comes from the
    // operator not being polled and not from a failed test.
    LoadInto("ConditionVariable = Level\nConditionOperator = 1\nConditionValue = 0", &plain);
    globals.Set("Level", 1.0f);
    plain.Update(0.016f);
    EXPECT_TRUE(plain.mExecuted.empty());
    // The store keeps no NaN; a parent's parameter can read one.
    cParamHolder holder;
    holder.mValue = std::nanf("");
    // Set by hand because this action has no parent to resolve "Parent:" against. Level is still 1
    // in the store, so the results below also show that the parameter object is read ahead of the
    // global.
    plain.mConditionParam = &holder;
    plain.mConditionParamName = HashName("Level");
    // Runs one past the last operator, so a code that names no operator is covered too and must
    // test false.
    for (int32_t op = cAudioAction::EQUAL; op <= cAudioAction::CROSSES_BELOW + 1; ++op) {
        plain.mConditionOperator = op;
        EXPECT_EQ(plain.TestCondition(), op == cAudioAction::NOT_EQUAL) << op;
    }
}

TEST(AudioAction, DisplayNamesAreTheStoredNameOrTheKind) {
    // The hash is unsigned but printed as signed, so one above 2147483647 shows as negative:
    // 4294967295 would read "#-1".
    const std::string byKind = "#" + std::to_string(static_cast<int32_t>(BOOM));
    EXPECT_STREQ(cAudioEvent("Boom").GetDisplayName(), "Boom");
    EXPECT_EQ(std::string(cAudioEvent(BOOM).GetDisplayName()), byKind);
    EXPECT_EQ(std::string(cAudioMessage(BOOM).GetDisplayName()), byKind);
}

// ---- The keyword action over a running engine ----

// The game's engine-message handler as the engine reaches it: every message kept.
class cGameHandler : public cAudioMessageHandler {
public:
    // Keeps a copy, so the tests can look at a message after its dispatch has ended.
    void HandleMessage(cAudioMessage& message) override { mMessages.push_back(message); }
    std::vector<cAudioMessage> mMessages;
};

const char* const FIELD_NAMES[] = {"Keyword", "Count", "Speed", "Where", "Gear", "TargetHandler", "SendTo", "Zone"};

// Turns field keys back into names by hashing each known name and comparing, and keeps the
// message's field order, which the tests check. A field not listed in FIELD_NAMES comes out as
// "?", so an unexpected one fails the comparison visibly.
std::vector<std::string> FieldNames(const cAudioMessage& message) {
    std::vector<std::string> names;
    uint32_t key = 0;
    cAudioVariant value;
    // GetFieldAt returning false past the last field is what ends the loop.
    for (int32_t i = 0; message.GetFieldAt(i, &key, &value); ++i) {
        std::string name = "?";
        for (const char* known : FIELD_NAMES)
            if (HashName(known) == key) name = known;
        names.push_back(name);
    }
    return names;
}

class AudioKeywordAction : public ::testing::Test {
protected:
    void SetUp() override { mScope = std::make_unique<cSilentDeviceScope>(); }
    // The engine is stopped while the device scope still exists, and the scope goes last.
    void TearDown() override {
        Stop();
        cAudioPresets::Clear();
        mScope.reset();
    }
    cAudioEngine& Start(bool remoteLink = false) {
        tAudioEngineOptions options;
        options.mEnableRemoteLink = remoteLink;
        cAudioEngine* engine = mScope->Start(tAudioEngineConfig(), options);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(engine, nullptr);
        // Only the forward target, not registered: what reaches it was posted to destination 0.
        engine->GetOwnDispatcher().SetForwardTarget(&mGame);
        return *engine;
    }
    // Must bear being called twice: a test may stop the engine itself and TearDown then calls this
    // again, when there may be no instance left. The forward target is detached before the
    // shutdown so the dispatcher no longer points at mGame.
    void Stop() {
        mGame.mMessages.clear();
        if (cAudioEngine* engine = cAudioEngine::Instance()) engine->GetOwnDispatcher().SetForwardTarget(nullptr);
        cAudioEngine::ShutdownAudioLibrary();
    }
    // What reached the game's handler since the last call.
    std::vector<cAudioMessage> Delivered() {
        // Posted messages wait in the engine's queue until it is dispatched, so without this call
        // a test would see nothing.
        cAudioEngine::Instance()->DispatchOwnQueue();
        std::vector<cAudioMessage> messages;
        // The swap leaves mGame empty, so each call returns only what arrived since the previous
        // one.
        messages.swap(mGame.mMessages);
        return messages;
    }

    std::unique_ptr<cSilentDeviceScope> mScope;
    cGameHandler mGame;
};

TEST_F(AudioKeywordAction, SubmitKeywordCarriesTheChildrensFieldsThenTargetRouteAndInheritedFields) {
    cAudioEngine& engine = Start();
    ASSERT_EQ(engine.RegisterNamedHandler(HashName("Game"), 77), 0);
    const char* const CHILDREN =
        "cAudioEventFieldInt Count\n{\nEventFieldInt = Count\nEventValue = 3\n}\n"
        "cAudioEventFieldFloat Speed\n{\nEventFieldFloat = Speed\nEventValue = 2.5\n}\n";
    // Where has no key naming its field, so the field takes the object's own name. The emitter and
    // the unbound proxy are there to be passed over: neither may add a field.
    const char* const MORE_CHILDREN =
        "cAudioEventFieldCoord3 Where\n{\nFieldValue = 1, 2, 3\n}\n"
        "cAudioEventFieldVariant Gear\n{\nEventFieldVariant = Gear\nEventValue = 4\n}\n"
        "cAudioEmitter Skipped { }\ncAudioObjectProxy Unbound { }\n";
    // TargetHandler is written whenever the key is given, even if the name resolves to nothing:
    // "Nobody" yields 0, while -1 in this table means the field is absent. Zone comes from the
    // triggering event and appears only in the last row, the one that turns on InheritBoundVars.
    const struct {
        std::string mKeys;
        std::vector<std::string> mFields;
        int32_t mTarget;  // -1: no "TargetHandler"
    } cases[] = {
        {std::string("SendTo = 0\n") + CHILDREN, {"Keyword", "Count", "Speed", "SendTo"}, -1},
        {"SendTo = 2\nTargetHandler = Nobody\n", {"Keyword", "TargetHandler", "SendTo"}, 0},
        {std::string("SendTo = 1\nTargetHandler = Game\nInheritBoundVars = true\n") + CHILDREN + MORE_CHILDREN,
         {"Keyword", "Count", "Speed", "Where", "Gear", "TargetHandler", "SendTo", "Zone"},
         77},
    };
    int32_t sendTo = 0;
    for (const auto& c : cases) {
        cAudioActionKeyword action;
        LoadInto("TriggerEvent = Hit\nEventToFire = Boom\n" + c.mKeys, &action);
        cAudioEvent event("Hit");
        event.SetInt("Zone", 7);
        DeliverEvent(&action, event);
        const std::vector<cAudioMessage> messages = Delivered();
        ASSERT_EQ(messages.size(), 1u) << c.mKeys;
        const cAudioMessage& message = messages[0];
        // The message is of kind SubmitKeyword whatever is fired; the keyword itself travels
        // inside it, as the hash in the Keyword field.
        EXPECT_EQ(message.GetKind(), HashName("SubmitKeyword"));
        EXPECT_EQ(FieldNames(message), c.mFields) << c.mKeys;
        EXPECT_EQ(message.GetInt("Keyword", 0), static_cast<int32_t>(BOOM));
        EXPECT_EQ(message.GetInt("SendTo", -1), action.mSendTo);
        EXPECT_EQ(message.GetInt("TargetHandler", -1), c.mTarget);
        sendTo += action.mSendTo;
    }
    // 0 + 2 + 1: confirms that three different SendTo values were really read, all of which post
    // to the game.
    EXPECT_EQ(sendTo, 3);
    EXPECT_EQ(
        mScope->Log().CountOf("cAudioActionKeyword - Fire Event = #" + std::to_string(static_cast<int32_t>(BOOM)) +
                              ", Keyword = #" + std::to_string(static_cast<int32_t>(HIT))),
        3);
    // Without a keyword to fire the action does nothing, and says nothing.
    mScope->Log().Clear();
    cAudioActionKeyword silent;
    // SendTo = 0 is a posting route, so the empty result can only be due to the absent
    // EventToFire.
    LoadInto("TriggerEvent = Hit\nSendTo = 0", &silent);
    DeliverEvent(&silent, cAudioMessage(HIT));
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(mScope->Log().Lines().empty());
}

TEST_F(AudioKeywordAction, SendToThreeDeliversToTheCurrentHandlerAndItsChildrenAtOnce) {
    Start();
    cRecorder handler;
    auto* action = new cAudioActionKeyword;
    LoadInto("TriggerEvent = Hit\nEventToFire = Boom\nSendTo = 3\ncAudioEventFieldInt Count { EventFieldInt = Count }",
             action);
    auto* sibling = new cRecorder;
    // The order of the children matters: the action must hear Hit before the sibling, or the
    // sibling would note Hit first and the check on its sequence would fail.
    handler.AddChild(action);
    handler.AddChild(sibling);
    DeliverEvent(&handler, cAudioMessage(HIT));
    // The handler takes the keyword as an event (passing it on once) and its children get it once more,
    // all while the action fires: before the sibling hears the event that fired it.
    EXPECT_EQ(handler.mKinds, (std::vector<uint32_t>{HIT, BOOM}));
    EXPECT_EQ(sibling->mKinds, (std::vector<uint32_t>{BOOM, BOOM, HIT}));
    EXPECT_TRUE(Delivered().empty()) << "nothing is posted on this route";
    // Without a current handler there is nobody to deliver to.
    DeliverEvent(action, cAudioMessage(HIT));
    EXPECT_EQ(sibling->mKinds.size(), 3u);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(AudioKeywordAction, KeywordsThatRefireThemselvesStopAtTheNestingBound) {
    Start();
    const std::string dropped = "cAudioActionKeyword - Keyword #" + std::to_string(static_cast<int32_t>(HIT)) +
                                " dropped: keywords nested more than 8 deep";
    for (int32_t loops : {1, 2, 4}) {
        mScope->Log().Clear();
        cRecorder handler;
        for (int32_t i = 0; i < loops; ++i) {
            auto* action = new cAudioActionKeyword;
            // The action fires the keyword that triggers it, so each delivery sets it off again
            // and only the nesting bound ends the chain.
            LoadInto("TriggerEvent = Hit\nEventToFire = Hit\nSendTo = 3", action);
            handler.AddChild(action);
        }
        auto* sibling = new cRecorder;
        handler.AddChild(sibling);
        // Twice: the bound is per outermost delivery, so the second is cut just the same.
        for (int32_t round = 0; round < 2; ++round) {
            sibling->mKinds.clear();
            DeliverEvent(&handler, cAudioMessage(HIT));
            // Each action the event itself reaches starts one chain: eight nested deliveries, each
            // reaching the sibling twice (the handler passes it on, then the children get it), and the
            // ninth dropped with everything nested after it. Besides, the sibling hears the event.
            EXPECT_EQ(sibling->Count(HIT), 1 + 16 * loops) << loops << " round " << round;
        }
        // One line per chain and not one per dropped keyword: with two actions over two rounds, 4
        // lines.
        EXPECT_EQ(mScope->Log().CountOf(dropped), 2 * loops) << loops;
        EXPECT_EQ(mScope->Log().LevelOf(dropped), 1);
    }
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(AudioKeywordAction, HandlerNamesResolveInTheirOrder) {
    for (const bool remoteLink : {false, true}) {
        cAudioEngine& engine = Start(remoteLink);
        // Has to be alive during the lookups: the name "Mixer" is expected to give this object's
        // token, although 56 is registered under the same name.
        cAudioMixer mixer;
        ASSERT_EQ(engine.RegisterNamedHandler(HashName("TelmeTransmitter"), 55), 0);
        ASSERT_EQ(engine.RegisterNamedHandler(HashName("Mixer"), 56), 0);
        ASSERT_EQ(engine.RegisterNamedHandler(HashName("Game"), 57), 0);
        // A second registration of a name is refused and the first stays in force, which is why
        // "Game" resolves to 57 below and not to 58.
        ASSERT_EQ(engine.RegisterNamedHandler(HashName("Game"), 58), cAudioEngine::ERROR_NAME_TAKEN);
        // The remote link takes precedence over the table when there is one; without it the lookup
        // falls through to the registered 55.
        const uint32_t telme = remoteLink ? static_cast<uint32_t>(engine.GetRemoteLink()->GetToken()) : 55u;
        const struct {
            const char* mName;
            uint32_t mId;
        } cases[] = {
            {"Mixer", static_cast<uint32_t>(mixer.GetToken())},  // before the table
            {"AudioStore", static_cast<uint32_t>(cAudioStore::GetTargetId())},
            {"TelmeTransmitter", telme},
            {"cCrowdEngineEx", 0u},  // no crowd engine is made
            {"Game", 57u},
            {"Nobody", 0u},
        };
        for (const auto& c : cases) EXPECT_EQ(engine.ResolveHandler(HashName(c.mName)), c.mId) << c.mName;
        // A zero hash means no name and resolves to 0, the same answer an unknown name gets.
        EXPECT_EQ(engine.ResolveHandler(0), 0u);
        {
            // While the crowd engine lives its name gives its handler id.
            cCrowdEngineEx crowd(3, 10, 32, "reaction.big");
            EXPECT_EQ(engine.ResolveHandler(HashName("cCrowdEngineEx")), static_cast<uint32_t>(crowd.GetToken()));
        }
        EXPECT_EQ(engine.ResolveHandler(HashName("cCrowdEngineEx")), 0u) << "gone";
        // Ends the engine before the next pass starts another with the other option. The same
        // names are registered again there and must return 0, so the table may not outlive its
        // engine.
        Stop();
    }
}

}  // namespace
