// The handler world for the story's handlers (missions, levels, minigames, the casino): an AI manager
// that also notes the AI events these handlers raise, and services that note the minigame and poker
// steps they run with the fields they carry.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/flow/gamestatemanager.h"

namespace handlertest {

// Each override notes the event under its method name and then runs the real behaviour. Noting
// first means that events raised by the base call appear after the one that caused them. The
// forwarding call names cAIManager explicitly, so an override in cWatchedAIManager would be passed
// over.
class cStoryAIManager : public cWatchedAIManager {
public:
    explicit cStoryAIManager(cScene* scene) : cWatchedAIManager(scene) {}
// The name is used both as the method and, through #, as the noted text, so tests look events up
// by the exact method name. Events without arguments are noted with zeros.
#define NOTE0(name)         \
    void name() override {  \
        Note(#name, 0, 0);  \
        cAIManager::name(); \
    }
// The argument types are macro parameters because override demands the exact signature; a mismatch
// fails to compile.
#define NOTE2(name, T1, T2)          \
    void name(T1 a, T2 b) override { \
        Note(#name, a, b);           \
        cAIManager::name(a, b);      \
    }
#define NOTE3(name, T1, T2, T3)            \
    void name(T1 a, T2 b, T3 c) override { \
        Note(#name, a, b, c);              \
        cAIManager::name(a, b, c);         \
    }
// A note has room for three values, so the fourth word goes to mLastWord, which holds it for the
// latest such event only.
#define NOTE4(name)                                                  \
    void name(tAIWord a, tAIWord b, tAIWord c, tAIWord d) override { \
        Note(#name, a, b, c);                                        \
        mLastWord = d;                                               \
        cAIManager::name(a, b, c, d);                                \
    }
    NOTE0(OnLevelTransitionFinishing)
    NOTE0(Init)
    NOTE0(OnMinigameEnded)
    NOTE0(OnMinigameFinished)
    NOTE0(OnMinigamePlayerFreed)
    NOTE0(RestartMiniGameReset)
    NOTE4(OnMissionTriggerSet)
    NOTE4(OnMissionTriggerCleared)
    NOTE4(OnKeyItemUsed)
    NOTE3(OnMissionStateChanged, tAIWord, bool, bool)
    NOTE2(OnKCPairStarted, cGameActor*, cGameActor*)
    NOTE3(OnKCPairEnded, cGameActor*, cGameActor*, int32_t)
    NOTE3(OnKCPairResult, cGameActor*, cGameActor*, int32_t)
    NOTE2(OnKCTimeLeft, cGameActor*, int32_t)
    NOTE2(OnDivaMinigameAction0, tAIWord, tAIWord)
    NOTE2(OnDivaMinigameAction1, tAIWord, tAIWord)
    NOTE2(OnDivaMinigameAction2, tAIWord, tAIWord)
    NOTE2(OnFireworks, tAIWord, tAIWord)
    NOTE2(OnPokerTableLeft, cGameActor*, cProp*)
#undef NOTE0
#undef NOTE2
#undef NOTE3
#undef NOTE4
    void OnKCStarted(cGameActor* actor) override {
        // Written out because the macros cover no single-argument form; the unused second value is
        // noted as 0.
        Note("OnKCStarted", actor, 0);
        cAIManager::OnKCStarted(actor);
    }
    void OnKCStopped(cGameActor* actor) override {
        Note("OnKCStopped", actor, 0);
        cAIManager::OnKCStopped(actor);
    }
    // The time step is forwarded but not noted, so a test can count updates but not read their
    // length.
    void PostPhysicsUpdate(float dt) override {
        Note("PostPhysicsUpdate", 0, 0);
        cAIManager::PostPhysicsUpdate(dt);
    }
    tAIWord mLastWord = 0;
};

// One step a minigame or the poker game was asked to run.
struct tNotedStep {
    eMinigameStep mStep;
    tMinigameStepArgs mArgs;
};

// Plays the game's side for the story handlers: the fields under "Answers" are what the handlers
// are told, and the rest record what they asked for. The fixture keeps one of these for each
// machine, so host and client can be scripted and checked apart.
class cStoryServices : public cRecordingHandlerServices {
public:
    // Answers.
    int32_t mRunningMinigame = -1;
    int32_t mTableSize = 8;
    bool mInArena = true;
    bool mBattle = false;
    int32_t mZombieCapacity = 100;
    int32_t mPokerPlayers = 5;
    int32_t mActivePlayers = 4;
    cZombieInfo* mBountyZombie = nullptr;
    cDynamicProp* mZombieProp = nullptr;
    COORD3 mZombieAt{0.0f, 0.0f, 0.0f};
    COORD3 mCentre{0.0f, 0.0f, 0.0f};
    std::vector<int32_t> mClasses;  // drawn in turn, the last one again once used up

    // What was asked.
    std::vector<tNotedStep> mSteps;
    // One shared list for calls of different kinds, so a test can check their order relative to
    // each other, such as the wait for the draw thread against the scene handover.
    std::vector<std::string> mOrder;
    std::vector<int32_t> mAVEvents;
    std::vector<ePokerStep> mPokerSteps;
    // Filled both by mission actions and by spawn lists, so its size is the total of the two;
    // mSpawnLists counts the lists alone.
    std::vector<int32_t> mExecutedPlayers;
    tFactorySpawnList mSpawnList;
    int32_t mSpawnLists = 0;
    tPokerAnimationRequest mAnimation;
    int32_t mDrawn = 0;

    void Order(const std::string& name) { mOrder.push_back(name); }
    int32_t Steps(eMinigameStep step) const {
        int32_t count = 0;
        for (const tNotedStep& noted : mSteps) count += noted.mStep == step ? 1 : 0;
        return count;
    }
    // Searches from the back for the newest match and returns null if the step never ran. The
    // pointer leads into mSteps, so the next recorded step may invalidate it; read it before
    // running more.
    const tNotedStep* Last(eMinigameStep step) const {
        for (auto it = mSteps.rbegin(); it != mSteps.rend(); ++it)
            if (it->mStep == step) return &*it;
        return nullptr;
    }

    bool mMicroGame = false;
    // The returned address merely serves as a non-null handle; the other micro game methods here
    // ignore it and answer from fields or constants.
    void* GetMicroGame(const cDynamicProp*) override { return mMicroGame ? this : nullptr; }
    bool MicroGameHasScreen(void*) override { return true; }
    bool EconomyMicroGameQuery(void*) override { return false; }
    int32_t GetMicroGameValue(void*) override { return 25; }
    bool mMicroGameFree = true;
    bool IsMicroGameFree(void*) override { return mMicroGameFree; }
    // The count works as an upper bound on the index: with the default 4, indices 0 to 3 are
    // active and 4 is not. A null actor is inactive.
    bool IsActorActive(const cGameActor* actor) override { return actor && actor->mIndex < mActivePlayers; }
    // The default of -1 means that no minigame with a non-negative number is running.
    bool IsMinigameRunning(int32_t minigame) override { return minigame == mRunningMinigame; }
    void RunMinigameStep(eMinigameStep step, const tMinigameStepArgs& args) override { mSteps.push_back({step, args}); }
    int32_t GetMinigameTableSize(eMinigameStep) override { return mTableSize; }
    bool IsInMinigameArena() override { return mInArena; }
    bool IsBattleActive(int32_t) override { return mBattle; }
    int32_t GetZombieCount() override { return mZombieCapacity; }
    int32_t DrawFactoryZombieClass() override {
        // With mClasses {3, 7} successive draws give 3, 7, 7, 7. An empty list gives 0 and leaves
        // mDrawn unchanged; otherwise mDrawn goes on counting past the end, so it is the number of
        // draws made.
        if (mClasses.empty()) return 0;
        const size_t at =
            static_cast<size_t>(mDrawn) < mClasses.size() ? static_cast<size_t>(mDrawn) : mClasses.size() - 1;
        ++mDrawn;
        return mClasses[at];
    }
    void ExecuteFactorySpawnList(const cMissionActionExecuteBroadcastEvent& execute,
                                 const tFactorySpawnList& list) override {
        ++mSpawnLists;
        // Keeps a copy of the latest list only; the player is appended, so earlier executions can
        // still be told apart by player.
        mSpawnList = list;
        mExecutedPlayers.push_back(execute.mPlayerId);
    }
    bool ExecuteMissionAction(cMissionAction*, cScene*, const cMissionActionExecuteBroadcastEvent& execute) override {
        mExecutedPlayers.push_back(execute.mPlayerId);
        return true;
    }
    cZombieInfo* GetBountyZombie(int32_t) override { return mBountyZombie; }
    cDynamicProp* GetZombieHeldProp(cZombieInfo*) override { return mZombieProp; }
    COORD3 GetZombiePosition(const cZombieInfo*) override { return mZombieAt; }
    COORD3 GetMinigameCentre(int32_t) override { return mCentre; }
    void ApplyPushableCollision(cDynamicProp* prop, cDynamicProp*, const tPushableCollision&, int32_t state) override {
        // The entry carries the low 16 bits of the prop's address in decimal: an address ending in
        // 0x1234 with state 2 gives "Apply:4660:2". Two props can share those bits, so compare the
        // pointers in mApplied when identity matters.
        Order("Apply:" + std::to_string(reinterpret_cast<uintptr_t>(prop) & 0xFFFF) + ":" + std::to_string(state));
        mApplied.push_back({prop, state});
    }
    void EndPushableArbitration(cDynamicProp*) override { Call("EndPushableArbitration"); }
    void PostAudioMessageWithValues(const char* name, const char*, int32_t, const char*, int32_t) override {
        Call(name);
    }
    // Both dispatch forms append to the same list and drop their parameters, so only the ids and
    // their order can be checked.
    void DispatchAVEvent(int32_t id, const int32_t*, int32_t) override { mAVEvents.push_back(id); }
    void DispatchAVEventWith(int32_t id, cBroadcastEvent*) override { mAVEvents.push_back(id); }
    void RunPokerStep(ePokerStep step, const cPokerActionBroadcastEvent&) override { mPokerSteps.push_back(step); }
    void RecordPokerSeatValue(int32_t kind, int32_t seat, int32_t value) override {
        mSeatValues.push_back({kind, seat, value});
    }
    std::vector<std::array<int32_t, 3>> mSeatValues;  // kind, seat, value
    void RunPokerAnimation(const tPokerAnimationRequest& request) override {
        // Only the latest request is kept; mAnimations tells how many there were.
        mAnimation = request;
        ++mAnimations;
    }
    int32_t mAnimations = 0;
    int32_t GetPokerPlayerCount() override { return mPokerPlayers; }
    void WaitForDrawThread() override { Order("WaitForDrawThread"); }
    void GameDataTakeScene(cScene*) override { Order("GameDataTakeScene"); }
    // Notes the player but not the action, and leaves mExecutedPlayers alone, unlike
    // ExecuteMissionAction.
    void RunMissionObject(cMissionAction*, int32_t player) override {
        Order("RunMissionObject:" + std::to_string(player));
    }
    void SetMissionRunning(cMission*, int32_t player, bool start, bool, bool) override {
        // Starting a mission for player 2 notes "MissionStart:2", and stopping it "MissionStop:2".
        // The mission and the two trailing flags are not recorded.
        Order((start ? "MissionStart:" : "MissionStop:") + std::to_string(player));
    }
    bool SetupArena(int32_t level) override {
        Order("SetupArena:" + std::to_string(level));
        return true;
    }

    struct tApplied {
        cDynamicProp* mProp;
        int32_t mState;
    };
    std::vector<tApplied> mApplied;
};

// Builds on the two-machine world by giving the host and the client each a story AI manager,
// services and a game state manager.
class cStoryHandlerWorld : public cHandlerWorld {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the loop uses the session's scenes and
        // environments and replaces the AI managers.
        cHandlerWorld::SetUp();
        for (int32_t machine : {HOST, CLIENT}) {
            cScene& scene = mSession.Scene(machine);
            mSession.As(machine, [&] {
                // The scene lets go of its manager before the assignment below, which destroys any
                // manager that mAI already held. Otherwise the scene would briefly point at a
                // deleted object.
                scene.SetAIManagerOverride(nullptr);
                mAI[machine] = std::make_unique<cStoryAIManager>(&scene);
                scene.SetAIManagerOverride(mAI[machine].get());
                mAI[machine]->SetHandlerServices(&mStory[machine]);
                Environment(machine).Init();
            });
            // Set after Init, so that the player index chosen here is the one that stays.
            Environment(machine).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
            mStory[machine].mEnvironment = &Environment(machine);
            mStory[machine].mLocalUser = cTwoSceneSession::UserOf(machine);
            mGameStates[machine] = std::make_unique<GamestateMan>();
            // The services get a plain pointer, while mGameStates keeps the ownership until the
            // fixture is destroyed.
            mStory[machine].mGameState = mGameStates[machine].get();
        }
    }
    void TearDown() override {
        // The managers belong to the base class and outlive mStory, which is destroyed with this
        // derived part. Detaching the services first leaves them no pointer to a dead object.
        for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(nullptr);
        cHandlerWorld::TearDown();
    }
    // The unchecked cast holds because SetUp put a cStoryAIManager in both slots; do not call it
    // earlier or after replacing a manager with another type.
    cStoryAIManager& StoryAI(int32_t machine) { return static_cast<cStoryAIManager&>(*mAI[machine]); }
    // Both machines handle the same event.
    void DeliverBoth(cBroadcastEvent& event) {
        // The host goes first, and both deliveries are given the same event object.
        for (int32_t machine : {HOST, CLIENT}) Deliver(machine, event);
    }

    // Indexed by HOST and CLIENT, like the managers in mAI.
    cStoryServices mStory[2];
    std::unique_ptr<GamestateMan> mGameStates[2];
};

}  // namespace handlertest
