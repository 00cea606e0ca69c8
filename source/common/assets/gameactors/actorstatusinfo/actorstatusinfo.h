// What any actor is doing and holding: the part of an actor's status that every kind of actor keeps.
#pragma once

class cGameActor;

class cActorStatusInfo {
public:
    virtual ~cActorStatusInfo() = default;

    cGameActor* mParent = nullptr;
};
