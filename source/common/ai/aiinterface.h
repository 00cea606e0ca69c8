// The base of every gameplay manager: the AI manager forwards its frame hooks and its notifications
// to each registered manager in list order; every operation defaults to doing nothing.
#pragma once

class cGameActor;

class cAIInterface {
public:
    virtual ~cAIInterface() = default;
    virtual void Init() {}
    virtual void Update(float) {}
    virtual void PostActorUpdate(float) {}
    virtual void PostPhysicsUpdate(float) {}
    virtual void ThirdSceneHook(float) {}
    virtual void LateUpdate(float) {}
    virtual void OnLevelShutdown() {}
    virtual void OnEndOfLevel() {}
    virtual void ForgetActor(cGameActor*) {}
    virtual void OnObjectRemoved(void*) {}
};
