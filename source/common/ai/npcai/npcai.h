// The NPC AI: the NPC logics and their path finders. Each of its 25 logic objects listens to the AI
// events through an interface of its own, which the AI manager links into its list after the NPC AI.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cGameActor;

class cNPCLogicListener : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};

class cNPCAI : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_LOGIC_LISTENERS = 25;

    explicit cNPCAI(cScene* scene) : cPlaceholderManager(scene) {
        for (cNPCLogicListener*& listener : mLogicListeners) listener = new cNPCLogicListener(scene);
    }
    ~cNPCAI() override {
        for (cNPCLogicListener*& listener : mLogicListeners) {
            delete listener;
            listener = nullptr;
        }
    }

    // An actor's voice line: the event named so, at the actor's head, told whether a peer plays the
    // actor. Nothing without an actor or a name.
    static void PlayVoice(const cGameActor* actor, const char* eventName);

    // The NPC logics' step before the physics, after the player AI's: until the logics are built, each
    // active NPC this machine drives runs the shared on-foot step, so that its pending hits are played.
    virtual void PrePhysicsUpdate(float dt);

    cAIInterface* GetLogicListener(int32_t index) const {
        return index >= 0 && index < NUM_LOGIC_LISTENERS ? mLogicListeners[index] : nullptr;
    }

private:
    cNPCLogicListener* mLogicListeners[NUM_LOGIC_LISTENERS] = {};
};
