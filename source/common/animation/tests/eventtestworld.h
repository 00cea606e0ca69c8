// A scene for the event classes' tests: the game object and its scene, an AI manager that notes the
// attack and grapple operations it is asked for, the broadcasts the events send (kept by type with
// the sending file, no handler applying them), a local and a remote actor, and events read from
// state-graph text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace eventtest {

// What a test reads of an event sent: its type and the fields of the kinds the events fill.
struct tSent {
    int32_t mType = -1;
    int32_t mState = -1;                 // PlayerAttachToObjectData, AttachToNPC
    float mHealth = 0.0f;                // PlayerHealthChange
    bool mFlag = false;                  // PlayerHealthChange
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};  // PropThrown; CreateAndThrowProp's direction
    const cGameActor* mActor = nullptr;  // the acting actor of the kinds above
    const cBaseItem* mItem = nullptr;    // CreateAndThrowProp: the item definition it names
};

inline std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}

class cRecordingAIManager : public cAIManager {
public:
    explicit cRecordingAIManager(cScene* scene) : cAIManager(scene) {}
    void BeginAttack(cGameActor*, const tAttackInfo& attack) override { Note("begin", attack); }
    void UpdateAttack(cGameActor*, const tAttackInfo& attack) override { Note("update", attack); }
    void UpdateRerodipathAttack(cGameActor*, const tAttackInfo& attack) override { Note("rerodipath", attack); }
    void EndAttack(cGameActor*, const tAttackInfo& attack) override { Note("end", attack); }
    void UpdateZombieAttack(cZombieInfo*, const tAttackInfo& attack) override { Note("zombie", attack); }
    void UpdateRemoteWeaponAttack(cGameActor*, const tAttackInfo& attack) override { Note("remote weapon", attack); }
    void UpdateRemoteMeleeAttack(cGameActor*, const tAttackInfo& attack) override { Note("remote melee", attack); }
    void OnAttachVictimToZombie(cGameActor*, cZombieInfo*, bool) override { mCalls.push_back("attach victim"); }
    void OnTakePlayerToGround(cGameActor*, cZombieInfo*) override { mCalls.push_back("to ground"); }
    void OnUseTargetOffered(cGameActor*, cSceneObject*, cSceneObject*) override { mCalls.push_back("use withdrawn"); }
    // The camera, character-state and zombie-attack events' notices.
    void OnLookAtPoster(cGameActor*, bool on) override { mCalls.push_back(on ? "poster on" : "poster off"); }
    void OnSkillGained1(cGameActor*) override { mCalls.push_back("skill 1"); }
    void OnSkillGained2(cGameActor*) override { mCalls.push_back("skill 2"); }
    void OnSkillGained3(cGameActor*) override { mCalls.push_back("skill 3"); }
    void OnVehicleEntered(cGameActor*, cVehicle*) override { mCalls.push_back("vehicle entered"); }
    void OnVehicleLeft(cGameActor*, cVehicle*) override { mCalls.push_back("vehicle left"); }
    void OnPropLostWhileVomiting(cGameActor*, cDynamicProp*, int32_t) override { mCalls.push_back("vomit drop"); }
    void OnGroundSlammed(cGameActor*, int32_t attackType, const COORD3&) override {
        mCalls.push_back("slammed " + std::to_string(attackType));
    }

    std::vector<std::string> mCalls;
    tAttackInfo mLastAttack;

private:
    void Note(const char* call, const tAttackInfo& attack) {
        mCalls.push_back(call);
        mLastAttack = attack;
    }
};

class cEventWorld : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        mAI = new cRecordingAIManager(&mWorld.Scene());
        mWorld.Scene().SetAIManagerOverride(mAI);
        cBroadcastManager* broadcasts = mAI->GetBroadcastManager();
        for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) broadcasts->SetHandler(type, Ignore);
        broadcasts->SetSendObserver(Observe);
        Sent().clear();
        mRemote.mNotLocallyControlled = true;
    }
    void TearDown() override {
        mWorld.Scene().SetAIManagerOverride(nullptr);
        delete mAI;
        cAnimationManagerTest::TearDown();
    }
    static void Ignore(cScene*, const tBroadcastMessage&, cBroadcastEvent*) {}
    static void Observe(cScene*, const cBroadcastEvent& event) {
        tSent sent;
        sent.mType = event.mBroadcastType;
        if (sent.mType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
            const auto& attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event);
            sent.mState = attach.mState;
            sent.mActor = attach.mActor;
        } else if (sent.mType == cAttachToNPCBroadcastEvent::TYPE) {
            const auto& attach = static_cast<const cAttachToNPCBroadcastEvent&>(event);
            sent.mState = attach.mAction;
            sent.mActor = attach.mActor;
        } else if (sent.mType == cPlayerHealthChangeBroadcastEvent::TYPE) {
            const auto& change = static_cast<const cPlayerHealthChangeBroadcastEvent&>(event);
            sent.mHealth = change.mCurrentHealth;
            sent.mFlag = change.mFlag;
            sent.mActor = change.mActor;
        } else if (sent.mType == cPropThrownBroadcastEvent::TYPE) {
            const auto& thrown = static_cast<const cPropThrownBroadcastEvent&>(event);
            sent.mVelocity = thrown.mVelocity;
            sent.mActor = thrown.mThrower.mActor;
        } else if (sent.mType == cCreateAndThrowPropBroadcastEvent::TYPE) {
            const auto& create = static_cast<const cCreateAndThrowPropBroadcastEvent&>(event);
            sent.mItem = create.mRequest.mParams.mItemDefinition;
            sent.mVelocity = create.mDirection;
            sent.mActor = create.mActor;
        }
        Sent().push_back(sent);
    }
    // The types sent since the last look, in order.
    std::vector<int32_t> TakeSentTypes() {
        std::vector<int32_t> types;
        for (const tSent& sent : Sent()) types.push_back(sent.mType);
        Sent().clear();
        return types;
    }
    // A fresh manager: the main state graph loads once into each.
    void RenewManager() {
        cAnimationManager::Destroy();
        mManager = cAnimationManager::Create();
    }
    // The first object of the class that the graph text makes, read as the main state graph reads it
    // into a fresh manager (earlier events go with the old one).
    template <typename tEvent>
    tEvent* LoadEvent(int32_t classIndex, const std::string& properties, int32_t n = 0) {
        RenewManager();
        EXPECT_TRUE(LoadGraph(Graph(classIndex, {properties}))) << properties;
        return Object<tEvent>(classIndex, n);
    }
    // One state whose reference holds one event of the class per property text.
    static std::string Graph(int32_t classIndex, const std::vector<std::string>& events) {
        std::string text = "cGenericAnimState 62\n{\n\tcAnimRef Sample\n\t{\n";
        for (size_t i = 0; i < events.size(); ++i)
            text += std::string("\t\t") + GetStateGraphClassName(classIndex) + " E" + std::to_string(i) + "\n\t\t{\n" +
                    events[i] + "\n\t\t}\n";
        return text + "\t}\n}\n";
    }

    gametest::cGameWorld mWorld;
    cRecordingAIManager* mAI = nullptr;
    cGameActor mLocal{&mWorld.Scene()};
    cGameActor mRemote{&mWorld.Scene()};
};

}  // namespace eventtest
