// A game object with a game scene in its table, and a recorder of the calls the scene's services make,
// for the tests of the game object, its dispatch, the scenes and the actors.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/common/hash.h"

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicobjectmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/renderview.h"

namespace gametest {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

inline void RecordCall(const char* name) { Calls().push_back(name); }

// Installs the recorder for its lifetime.
class cCallRecorder {
public:
    cCallRecorder() {
        Calls().clear();
        gServiceCallHook = RecordCall;
    }
    ~cCallRecorder() { gServiceCallHook = nullptr; }
    std::vector<std::string> Take() {
        std::vector<std::string> calls = Calls();
        Calls().clear();
        return calls;
    }
};

// The game object and a game scene as entry 1; everything global goes back as it was.
class cGameWorld {
public:
    cGameWorld() {
        mSavedConfig = gConfig;
        cGame::Destroy();
        cGame::Create();
        mGame = cGame::Instance();
        // The scene's NPCs register with the character manager, made as the back end's entry makes it
        // (its slots without heaps: nothing here loads a character model).
        cAssetManager::CreateCharacterManagers(false);
        mScene = new cScene;
        mGame->SetObject(mScene);
        mScene->Reset();
        // The main view draws it; a test that wants every view the game scene's creation gives it
        // attaches them itself (AttachSceneToViewports).
        if (cRenderView* main = mGame->GetViewport(cGame::MAIN_VIEWPORT)) main->AttachSceneObject(mScene);
    }
    ~cGameWorld() {
        mGame->RemoveObject(mScene);
        delete mScene;
        cGame::Destroy();
        cAssetManager::DestroyCharacterManagers();
        cLevel::SetInstance(nullptr);
        SetOnlineSessionState(true, nullptr);
        ResetLocalUserRecords();
        gConfig = mSavedConfig;
    }
    cGame& Game() { return *mGame; }
    cScene& Scene() { return *mScene; }
    cBroadcastManager& Broadcasts() { return *mScene->GetAIManager()->GetBroadcastManager(); }
    // A dynamic prop of the scene's environment under the name, with a fresh local instance id and the
    // definition when one is given; null when no slot is free.
    cDynamicProp* MakeProp(const char* name, const cBaseItem* item = nullptr) {
        cEnvironmentManager& environment = *mScene->GetAIManager()->GetEnvironmentManager();
        tDynamicPropParams params;
        params.mName = name;
        params.mItem = item;
        params.mInstanceId = environment.AllocateLocalInstanceId();
        return environment.CreateDynamicProp(params);
    }
    // The scene's player of that index, reset for its slot and taking part in the frame.
    cPlayerActor* ActivePlayer(int32_t index) {
        cPlayerActor* player = mScene->GetActorManager()->GetPlayer(index);
        player->ResetForPlayer(index);
        player->SetInactive(false);
        return player;
    }

private:
    tConfig mSavedConfig;
    cGame* mGame = nullptr;
    cScene* mScene = nullptr;
};

// Cinematic files for a world's cinematic manager: an archive of them registered, and the game object
// factory that makes their objects when the world has none. Stops the cinematic before it goes.
class cTestCinematics {
public:
    cTestCinematics(cScene& scene, std::initializer_list<std::pair<std::string, std::string>> files)
        : mScene(scene), mArchive(files) {
        if (cGameObjectFactory::Instance() == nullptr) mOwnFactory = cGameObjectFactory::CreateInstance() != nullptr;
    }
    cTestCinematics(cGameWorld& world, std::initializer_list<std::pair<std::string, std::string>> files)
        : cTestCinematics(world.Scene(), files) {}
    ~cTestCinematics() {
        if (cCinematicManager* cinematics = mScene.GetCinematicManager()) {
            cinematics->StopCinematic();
            cinematics->GetObjectManager()->Clear();
        }
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    bool IsRegistered() const { return mArchive.IsRegistered(); }

private:
    cScene& mScene;
    testsupport::cRegisteredTestArchive mArchive;
    bool mOwnFactory = false;
};

// A player actor on a world's scene that notes the state changes its controllers tell it, as
// "entered <controller> <state> <changed>" and "left <controller> <state>", the controller by its index.
class cTestActor : public cPlayerActor {
public:
    explicit cTestActor(cGameWorld& world, int32_t controllerIndex = 0) : cPlayerActor(&world.Scene(), 0, 0) {
        mControllerIndex = controllerIndex;
        SetInactive(false);
    }
    void OnStateEntered(cAnimStateController* controller, int32_t state, bool changed) override {
        mStateCalls.push_back("entered " + std::to_string(IndexOf(controller)) + " " + std::to_string(state) +
                              (changed ? " changed" : " same"));
    }
    void OnStateLeft(cAnimStateController* controller, int32_t state) override {
        mStateCalls.push_back("left " + std::to_string(IndexOf(controller)) + " " + std::to_string(state));
    }
    // Workspace i of controller c, with its actor and controller set.
    cAnimStateWorkspace& Workspace(int32_t controller, int32_t index) {
        return *GetAnimController(controller)->GetTakenWorkspace(index);
    }
    // An animation event of that hash plays on one of the controllers (0 clears them).
    void SetActiveAnimEvent(uint32_t hash) {
        mActiveAnimEvents[0] = hash;
        mActiveAnimEventCount = hash != 0 ? 1 : 0;
    }

    std::vector<std::string> mStateCalls;

private:
    int32_t IndexOf(const cAnimStateController* controller) {
        for (int32_t i = 0; i < NUM_ANIM_CONTROLLERS; ++i)
            if (GetAnimController(i) == controller) return i;
        return -1;
    }
};

// A definition named as the item manager names the ones it reads.
template <typename T>
class cNamed : public T {
public:
    explicit cNamed(const char* name) {
        T::SetName(name, static_cast<int32_t>(std::strlen(name)));
        T::SetNameHash(HashName(name));
    }
};

}  // namespace gametest
