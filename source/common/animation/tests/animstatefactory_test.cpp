// The transition table: routes within three transitions, breadth first in transitioner order, hints
// over them, and ids from the file that never reach the table unchecked.
#include "source/common/animation/animstatefactory.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/tests/animationtesting.h"
#include "tools/sgraphwrite/sgraphwrite.h"

namespace {

constexpr int32_t W = 10, X = 11, Y = 12, Z = 13, V = 14;

// A generic state with one transitioner per destination, in order, and whatever else is given.
std::string State(int32_t id, std::initializer_list<int32_t> destinations, const std::string& extra = "") {
    std::string text = "cGenericAnimState " + std::to_string(id) + " {\n";
    int32_t n = 0;
    for (int32_t destination : destinations)
        text +=
            "  cGenericTransitioner to" + std::to_string(n++) + " { Dest = \"" + std::to_string(destination) + "\" }\n";
    return text + extra + "}\n";
}

std::string Hint(const std::string& dest, const std::string& next) {
    std::string text = "  cTransitionHint hint {";
    if (!dest.empty()) text += " Dest = \"" + dest + "\"";
    if (!next.empty()) text += " Next = \"" + next + "\"";
    return text + " }\n";
}

class TransitionTable : public cAnimationManagerTest {
protected:
    // The state's pairs in table order, as "target>next".
    std::string Pairs(int32_t state) const {
        std::string text;
        const cAnimStateTransitionTable& table = mManager->GetTransitionTable();
        for (int32_t i = 0; i < table.GetPairCount(state); ++i) {
            const cAnimStateTransitionTable::tPair* pair = table.GetPair(state, i);
            text += (text.empty() ? "" : " ") + std::to_string(pair->mTarget) + ">" + std::to_string(pair->mNext);
        }
        return text;
    }
    void ExpectRoute(int32_t state, int32_t target, int32_t next, bool found) const {
        const tNextState answer = mManager->GetNextState(state, target);
        EXPECT_EQ(answer.mState, next) << state << " towards " << target;
        EXPECT_EQ(answer.mFound, found) << state << " towards " << target;
    }
};

TEST_F(TransitionTable, AChainIsRoutedThreeTransitionsFarAndNoFarther) {
    ASSERT_TRUE(LoadGraph(State(W, {X}) + State(X, {Y}) + State(Y, {Z}) + State(Z, {V}) + State(V, {})));
    EXPECT_EQ(Pairs(W), "11>11 12>11 13>11");
    EXPECT_EQ(Pairs(X), "12>12 13>12 14>12");
    ExpectRoute(W, Z, X, true);
    ExpectRoute(W, V, V, false);  // four away: the target itself, not found
    ExpectRoute(V, W, W, false);
    EXPECT_EQ(mManager->GetTransitionTable().GetTotal(), 3 + 3 + 2 + 1);
}

// The actor graph the actor tests play on: each of its states reaches every other of its group in one
// transition, and no state of another group.
TEST_F(TransitionTable, TheActorGraphLinksEveryStateOfAGroupToEveryOtherDirectly) {
    ASSERT_TRUE(LoadGraph(sgraphwrite::ActorStateGraph()));
    const std::vector<std::vector<int32_t>> groups = {
        {std::begin(sgraphwrite::ACTOR_GRAPH_MAIN_STATES), std::end(sgraphwrite::ACTOR_GRAPH_MAIN_STATES)},
        {std::begin(sgraphwrite::ACTOR_GRAPH_FACIAL_STATES), std::end(sgraphwrite::ACTOR_GRAPH_FACIAL_STATES)},
        {std::begin(sgraphwrite::ACTOR_GRAPH_HAND_STATES), std::end(sgraphwrite::ACTOR_GRAPH_HAND_STATES)}};
    for (const std::vector<int32_t>& group : groups) {
        for (int32_t from : group) {
            ASSERT_NE(FindAnimRefById(mManager->GetStateNode(from), 1), nullptr) << from;
            for (int32_t to : group)
                if (to != from) ExpectRoute(from, to, to, true);
        }
    }
    ExpectRoute(62, 139, 139, false);
    ExpectRoute(216, 677, 677, false);
    EXPECT_EQ(sgraphwrite::ActorGraphAnimationFiles().size(), 26u);
    EXPECT_EQ(sgraphwrite::ActorGraphAnimationFiles().front(), "CasualIdle_Anim.anm");
}

TEST_F(TransitionTable, OfTwoEqualRoutesTheFirstTransitionerInChildOrderWins) {
    ASSERT_TRUE(LoadGraph(State(W, {X, Y}) + State(X, {Z}) + State(Y, {Z}) + State(V, {Y, X})));
    ExpectRoute(W, Z, X, true);
    EXPECT_EQ(Pairs(W), "11>11 12>12 13>11");
    ExpectRoute(V, Z, Y, true);
}

TEST_F(TransitionTable, AHintAddsARouteBeyondTheSearchAndOverridesAFoundOne) {
    const std::string hints = Hint(std::to_string(V), std::to_string(Y)) + Hint(std::to_string(Z), std::to_string(Y));
    ASSERT_TRUE(LoadGraph(State(W, {X}, hints) + State(X, {Y}) + State(Y, {Z}) + State(Z, {V})));
    ExpectRoute(W, V, Y, true);
    ExpectRoute(W, Z, Y, true);
    ExpectRoute(W, Y, X, true);
    EXPECT_EQ(Pairs(W), "11>11 12>11 13>12 14>12");
}

TEST_F(TransitionTable, AStateReachesItselfOnlyByItsOwnTransitioner) {
    const int32_t A = 20, B = 21;
    ASSERT_TRUE(LoadGraph(State(W, {W, X}) + State(X, {W}) + State(A, {B}) + State(B, {A})));
    ExpectRoute(W, W, W, true);
    EXPECT_EQ(Pairs(W), "10>10 11>11");
    ExpectRoute(A, A, A, false);  // A -> B -> A is no route of A's
    EXPECT_EQ(Pairs(A), "21>21");
}

TEST_F(TransitionTable, ADestinationOfNoStateGivesItsPairAndEachSearchThroughItAsserts) {
    testsupport::cAssertRecorder::Clear();
    ASSERT_TRUE(LoadGraph(State(W, {ANIMSTATE_MAX, X}) + State(X, {ANIMSTATE_MAX})));
    EXPECT_EQ(Pairs(W), "891>891 11>11");
    EXPECT_EQ(Pairs(X), "891>891");
    // W searches through its own pair and through X's; X through its own.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 2u);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("source_state<ANIMSTATE_MAX && state_to_add<ANIMSTATE_MAX"));
    testsupport::cAssertRecorder::Clear();
}

TEST_F(TransitionTable, IdsFromTheFileThatNoPairCanHoldAreLoggedAndGiveNoRoute) {
    testsupport::cAssertRecorder::Clear();
    const std::string hints = Hint("", "12") + Hint("13", "") + Hint("5000", "12") + Hint("13", "-3");
    std::string log;
    ASSERT_TRUE(LoadGraph(State(W, {40000, -7, -1, X}, hints) + State(X, {-1}), &log));
    // 40000 would become -25536 in a 16-bit pair, -7 no id at all; -1 is a transitioner without a
    // destination, kept as read but never searched through.
    EXPECT_EQ(Pairs(W), "-1>-1 11>11");
    EXPECT_EQ(Pairs(X), "-1>-1");
    ExpectRoute(W, -25536, -25536, false);
    ExpectRoute(W, 13, 13, false);
    EXPECT_NE(log.find("[ANIM] State 10 " + std::string(ANIMSTATE_NAMES[10]) +
                       ": a transitioner leads to 40000, which is no state"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("a transitioner leads to -7"), std::string::npos) << log;
    EXPECT_NE(log.find("a transition hint towards -1 through 12 names no state; it is skipped"), std::string::npos)
        << log;
    EXPECT_NE(log.find("towards 13 through -1 names no state"), std::string::npos) << log;
    EXPECT_NE(log.find("towards 5000 through 12"), std::string::npos) << log;
    EXPECT_NE(log.find("towards 13 through -3"), std::string::npos) << log;
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    int32_t hintCount = 0;
    for (cStateGraphObject* child = mManager->GetStateNode(W)->mFirstChild; child; child = child->mNextSibling) {
        if (child->GetCategory() != CATEGORY_TRANSITIONHINT) continue;
        ++hintCount;
        EXPECT_FALSE(child->Finish()) << "hint " << hintCount;
    }
    EXPECT_EQ(hintCount, 4);
}

TEST_F(TransitionTable, RouteQueriesOutsideTheStatesAnswerTheTargetNotFound) {
    ASSERT_TRUE(LoadGraph(State(W, {X})));
    for (const int32_t state : {-1, ANIMSTATE_MAX, 5000}) ExpectRoute(state, X, X, false);
    ExpectRoute(W, X, X, true);
}

TEST_F(TransitionTable, AFullTableKeepsWhatItHoldsAndSaysSoOnce) {
    // Four transitioners per state with routes that seldom meet: more pairs than the table holds.
    std::string body;
    for (int32_t s = 0; s < ANIMSTATE_MAX; ++s)
        body += State(s, {(2 * s + 1) % ANIMSTATE_MAX, (3 * s + 2) % ANIMSTATE_MAX, (5 * s + 3) % ANIMSTATE_MAX,
                          (7 * s + 4) % ANIMSTATE_MAX});
    std::string log;
    ASSERT_TRUE(LoadGraph(body, &log));
    EXPECT_EQ(mManager->GetTransitionTable().GetTotal(), cAnimStateTransitionTable::MAX_PAIRS);
    const std::string full = "[ANIM] The transition table is full (57500 pairs): further routes are not kept\n";
    const size_t at = log.find(full);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(full, at + 1), std::string::npos) << "logged once";
    // The first states have every route; a state past the end has none, not a cut block.
    ExpectRoute(0, 1, 1, true);
    ExpectRoute(890, (2 * 890 + 1) % ANIMSTATE_MAX, (2 * 890 + 1) % ANIMSTATE_MAX, false);
}

TEST_F(TransitionTable, AReadThatFailsStillBuildsTheTableFromWhatHasNodes) {
    EXPECT_FALSE(LoadGraph(State(W, {X}) + "cGenericAnimState 11 {"));
    EXPECT_EQ(mManager->GetTransitionTable().GetTotal(), 0);
    ExpectRoute(W, X, X, false);
}

}  // namespace
