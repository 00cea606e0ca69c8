// The KC crank game, one of the scene's interface objects: the battle's winch. A player put on the
// crank presses OK alone again and again; the crank animation's speed warp follows how soon the next
// press is due. Any other press, a push of the stick, an interrupting state or another player on a
// crank takes the player off it.
#pragma once

#include <cstdint>

#include "source/common/ai/interface/buttongame.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"

constexpr int32_t KC_CRANK_OBJECT_INDEX = 6;

class cKCCrankGameInterface : public cButtonGameInterface, public cButtonMiniGame {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/interface/kccrankgameinterface";
    // A stick pushed further than this on either axis walks the player away.
    static constexpr float WALK_AWAY = 0.2f;
    static constexpr int32_t EVENT_GOOD_PRESS = 3;
    static constexpr int32_t EVENT_STOPPED = 4;
    // The expected button's value of OK, the only one.
    static constexpr int32_t BUTTON_OK = 0;

    explicit cKCCrankGameInterface(cScene* scene = nullptr) : cButtonGameInterface(scene, KC_CRANK_OBJECT_INDEX) {}
    ~cKCCrankGameInterface() override { if (mReadsOf >= 0) TakeOutButtonMiniGame(mReadsOf, this); }

    // Keeps the actor and puts it on the crank.
    void Start(cGameActor* actor);
    // The winding begins, with a live actor.
    void BeginCranking();
    // Takes the actor off the crank (warp 1, held object shown, script info cleared, the stop event).
    void End();
    int32_t Reset() override;
    void Update(float dt) override;

    // The player logic's reads: the seconds until the next press is due.
    float GetCountdown() const override;

    cGameActor* GetActor() const { return mActor.Get(); }
    bool IsCranking() const { return mCranking; }

    int32_t mExpectedButton = BUTTON_OK;
    float mLastPress = -1.0f;
    float mDeadline = -1.0f;
    bool mCranking = false;

private:
    void CheckInput(cGameActor& actor);
    // Another player than the actor is on a crank.
    bool IsOtherPlayerOnCrank(const cGameActor& actor) const;

    tActorHandle mActor;
    int32_t mReadsOf = -1;
};
