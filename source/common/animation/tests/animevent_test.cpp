// The event base: the frame windows in which an event is active on an actor, the focus calls between
// frames, the drive rule on zombies, the enumerated-property rule and what the factory makes of the
// event classes.
#include "source/common/animation/events/animevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/stategraphclasses.h"

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// An event that notes each call by its label.
class cRecordingEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    cRecordingEvent(const char* label, float time, float duration) : mLabel(label) {
        mTime = time;
        mDuration = duration;
    }
    void OnActorUpdate(cGameActor*) const override { Note("update"); }
    void OnActorGainFocus(cGameActor*) const override { Note("gain"); }
    void OnActorLoseFocus(cGameActor*) const override { Note("lose"); }
    void OnZombieUpdate(cZombieInfo*) const override { Note("zupdate"); }
    void OnZombieBegin(cZombieInfo*) const override { Note("zbegin"); }
    void OnZombieEnd(cZombieInfo*) const override { Note("zend"); }

private:
    void Note(const char* call) const { Calls().push_back(std::string(call) + " " + mLabel); }
    const char* mLabel;
};

class cPlainEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    cPlainEvent(float time, float duration) {
        mTime = time;
        mDuration = duration;
    }
};

// A reference whose children are the events, in the given order, kept as loading keeps them.
void Adopt(cAnimRef& ref, std::vector<cAnimEvent*> events) {
    cStateGraphObject** link = &ref.mFirstChild;
    for (cAnimEvent* event : events) {
        *link = event;
        link = &event->mNextSibling;
    }
    ASSERT_TRUE(ref.CollectEvents());
}

std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(Calls());
    return calls;
}

TEST(AnimEventTest, WindowsOfAFrameDecideActivity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        float mTime, mDuration, mPrevious, mCurrent, mLength;
        int32_t mHits;
    };
    const tCase cases[] = {
        {10, 5, 14, 16, 30, 1},    {10, 5, 28, 2, 30, 0},  // windows 28..32 and 0..2
        {10, 5, 28, 12, 30, 1},                            // window 0..12
        {10, 5, 15, 20, 30, 1},                            // the end itself still counts
        {10, 5, 16, 20, 30, 0},    {10, 5, 5, 10, 30, 0},  // the start does not, from before
        {31, 0, 28, 2, 30, 1},                             // at or past the length: only through a loop's first window
        {31, 0, 0, 30, 30, 0},     {31, 0, 29, 30, 30, 0}, {0, 30, 28, 2, 30, 2},  // in both windows of a loop: twice
        {10, 0, 9, 11, 30, 1},                              // an instant event in the one frame that holds it
        {10, 0, 10.5f, 11, 30, 0}, {nan, 5, 0, 30, 30, 0},  // a start that is no number never plays
    };
    for (const tCase& c : cases) {
        const cPlainEvent event(c.mTime, c.mDuration);
        EXPECT_EQ(CountEventWindowHits(event, c.mPrevious, c.mCurrent, c.mLength), c.mHits)
            << c.mTime << "+" << c.mDuration << " over " << c.mPrevious << "->" << c.mCurrent;
    }
}

TEST(AnimEventTest, FocusIsGainedOnceUpdatedEachFrameAndLostOnce) {
    Calls().clear();
    cRecordingEvent early("early", 10, 5), instant("instant", 12, 0);
    cAnimRef ref;
    Adopt(ref, {&instant, &early});
    int outgoing = 0, current = 0;  // two workspaces, told apart by address

    cActiveAnimEventList lists[2];
    const struct {
        float mPrevious, mCurrent;
        std::vector<std::string> mCalls;
    } frames[] = {
        {8, 11, {"gain early", "update early"}},
        {11, 13, {"gain instant", "update early", "update instant"}},
        {13, 14, {"lose instant", "update early"}},
        {14, 16, {"update early"}},
        {16, 18, {"lose early"}},
        {18, 20, {}},
    };
    int32_t now = 0;
    for (const auto& frame : frames) {
        cActiveAnimEventList& previous = lists[now];
        cActiveAnimEventList& next = lists[1 - now];
        next.Clear();
        EXPECT_TRUE(next.AddActiveEvents(ref, &current, frame.mPrevious, frame.mCurrent, 30));
        CallEventFocus(previous, next, nullptr);
        EXPECT_EQ(TakeCalls(), frame.mCalls) << frame.mPrevious << "->" << frame.mCurrent;
        now = 1 - now;
    }

    // The same event on both workspaces of a blend is two pairs: the outgoing one's loss is its own.
    cActiveAnimEventList both, one;
    ASSERT_TRUE(both.AddActiveEvents(ref, &outgoing, 14, 16, 30));
    ASSERT_TRUE(both.AddActiveEvents(ref, &current, 14, 16, 30));
    ASSERT_TRUE(one.AddActiveEvents(ref, &current, 14, 16, 30));
    EXPECT_EQ(both.GetCount(), 2);
    CallEventFocus(both, one, nullptr);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"lose early", "update early"}));
    ref.mFirstChild = nullptr;
}

TEST(AnimEventTest, TheActiveListStopsAtSixtyFourPairs) {
    cPlainEvent event(0, 30);
    cActiveAnimEventList list;
    int workspaces[cActiveAnimEventList::CAPACITY + 1] = {};
    for (int32_t i = 0; i < cActiveAnimEventList::CAPACITY; ++i) EXPECT_TRUE(list.Add(&event, &workspaces[i]));
    EXPECT_FALSE(list.Add(&event, &workspaces[cActiveAnimEventList::CAPACITY]));
    EXPECT_EQ(list.GetCount(), cActiveAnimEventList::CAPACITY);
    EXPECT_FALSE(list.Contains({&event, &workspaces[cActiveAnimEventList::CAPACITY]}));

    // A reference whose hits overflow the list reports it and keeps what fit.
    cAnimRef ref;
    cAnimEventOf<CATEGORY_ANIMEVENT> wide[40];
    std::vector<cAnimEvent*> children;
    for (auto& e : wide) {
        e.mDuration = 30;
        children.push_back(&e);
    }
    Adopt(ref, children);
    cActiveAnimEventList full;
    EXPECT_FALSE(full.AddActiveEvents(ref, &workspaces[0], 28, 2, 30));  // 40 events, two hits each
    EXPECT_EQ(full.GetCount(), cActiveAnimEventList::CAPACITY);
    ref.mFirstChild = nullptr;
}

TEST(AnimEventTest, ZombiesBeginUpdateAndEndByTheirStepInterval) {
    Calls().clear();
    cRecordingEvent instant("instant", 10, 0), spanning("span", 5, 10), backwards("back", 8, -2);
    cAnimRef ref;
    Adopt(ref, {&spanning, &backwards, &instant});  // child order: the walk's order

    DriveZombieEvents(ref, 9, 11, nullptr);
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"zupdate span", "zbegin instant", "zupdate instant", "zend instant"}));
    DriveZombieEvents(ref, 4, 6, nullptr);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"zbegin span", "zupdate span"}));
    DriveZombieEvents(ref, 14, 16, nullptr);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"zupdate span", "zend span"}));
    DriveZombieEvents(ref, 16, 18, nullptr);
    EXPECT_TRUE(TakeCalls().empty());

    // Entering part-way begins what the frame lies inside, never an event that starts on it.
    BeginZombieEventsAt(ref, 10, nullptr);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"zbegin span"}));
    BeginZombieEventsAt(ref, 5, nullptr);
    EXPECT_TRUE(TakeCalls().empty());
    ref.mFirstChild = nullptr;
}

TEST(AnimEventTest, EnumeratedNamesFinishCaseBlindAndUnknownGivesTheCount) {
    const char* const names[] = {"none", "Left", "RIGHT"};
    struct tCase {
        const char* mText;
        int32_t mValue;
    };
    const tCase cases[] = {{"left", 1}, {"right", 2}, {"NONE", 0}, {"middle", 3}, {"", 3}, {"Lef", 3}, {"Lefty", 3}};
    for (const tCase& c : cases) {
        cStringName scratch(c.mText);
        EXPECT_EQ(FinishEnumeratedName(scratch, names, 3), c.mValue) << c.mText;
        EXPECT_EQ(scratch.GetLength(), 0) << c.mText;
    }
}

TEST(AnimEventTest, FactoryEventClassesReportTheirCategoryAndOnlyAttacksAnswerTheQuery) {
    int32_t events = 0;
    for (int32_t index = 0; index < NUM_STATE_GRAPH_CLASSES; ++index) {
        const tStateGraphClass* cls = GetStateGraphClass(index);
        ASSERT_NE(cls, nullptr);
        if (!IsEventCategory(cls->mCategory)) continue;
        ++events;
        auto storage = std::make_unique<std::max_align_t[]>(cls->mObjectSize / sizeof(std::max_align_t) + 1);
        cls->mConstruct(storage.get(), 1, index);
        const auto* event = static_cast<const cAnimEvent*>(cls->mObject(storage.get(), 0));
        EXPECT_EQ(event->mClassIndex, index) << cls->mName;
        EXPECT_EQ(event->Query(), index == CLASS_cAttackEvent) << cls->mName;
        const int32_t category = index == CLASS_cAudioAnimEvent       ? CATEGORY_AUDIOEVENT
                                 : index == CLASS_cHashAudioAnimEvent ? CATEGORY_HASHAUDIOEVENT
                                                                      : CATEGORY_ANIMEVENT;
        EXPECT_EQ(event->GetCategory(), category) << cls->mName;
        EXPECT_EQ(event->mTime, 0.0f);
        EXPECT_EQ(event->mDuration, 0.0f);
        cls->mDestroy(storage.get(), 1);
    }
    EXPECT_EQ(events, 84);
}

}  // namespace
