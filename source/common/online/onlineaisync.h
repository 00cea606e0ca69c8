// The online AI synchroniser: the actors whose registration has finished, which a co-op session keeps
// in step on every machine. Nothing travels until the session layer carries it; the synchroniser counts
// the actors it was given and logs each change.
#pragma once

#include <cstdint>

class cGameActor;

class cOnlineAISync {
public:
    static constexpr int32_t MAX_ACTORS = 32;

    // An actor became visible in the world; a second add of the same actor counts once.
    void AddActor(cGameActor* actor);  // neutral until online sessions (nothing is sent)
    // The actor's registration is gone; the flag goes with the removal message. False when it was not added.
    bool RemoveActor(cGameActor* actor, int32_t flag);  // neutral until online sessions (nothing is sent)
    bool HasActor(const cGameActor* actor) const;
    void Clear();

private:
    cGameActor* mActors[MAX_ACTORS] = {};
    int32_t mNumActors = 0;
    int32_t mNumAdds = 0;
    int32_t mNumRemoves = 0;
};
