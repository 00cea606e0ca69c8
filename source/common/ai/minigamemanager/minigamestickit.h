// The stick-it minigame: forty zombies come out of a cage that lifts at play; the players throw sticky
// props at them. A prop that sticks takes its thrower's colour and scores; the thrower's third prop on
// one zombie is a tri-colour, a prop onto another player's pair breaks his combo. Every machine plays
// the sounds; only the thrower's machine scores. No hit does damage while play runs. What stick-it asks
// of the arena goes through the stick-it world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

class cProp;
class cZombieInfo;

// What stick-it needs of the arena and its props.
class cStickItWorld {
public:
    virtual ~cStickItWorld() = default;
    virtual void CreateZombies(cScene* scene, const char* warehouse, int32_t count) = 0;
    // The prop "cage", made to stay fixed: false without one, else its position.
    virtual bool FindCage(cScene* scene, COORD3* position) = 0;
    virtual void PlaceCage(cScene* scene, const COORD3& position) = 0;
    // The zombie is of the class "StickItZombie".
    virtual bool IsStickItZombie(cScene* scene, const cZombieInfo* zombie) = 0;
    // The prop shows the texture set. (It rides on the zombie already: the attach that reports the stick
    // gives it the portable prop's attached physics.)
    virtual void ShowTextureSet(cProp* prop, int32_t textureSet) = 0;
    // The thrower of the prop the zombie carries at the attachment point, the given prop left out; null
    // for no prop or no thrower.
    virtual const cGameActor* ThrowerAt(cScene* scene, cZombieInfo* zombie, int32_t point, const cProp* except) = 0;
    // The actor's player index, -1 for one that is no player.
    virtual int32_t PlayerOf(const cGameActor* actor) = 0;
    // The actor is controlled on this machine.
    virtual bool IsLocal(cScene* scene, const cGameActor* actor) = 0;
};
void SetStickItWorld(cStickItWorld* world);
cStickItWorld* GetStickItWorld();

class cMiniGameStickIt : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 10;
    static constexpr int32_t POPULATION = 40;
    static constexpr int32_t TRACKER_VALUE = 4;
    static constexpr float CAGE_SPEED = 2.0f;
    static constexpr float CAGE_HEIGHT = 12.0f;
    static constexpr int32_t POINTS_STICK = 400;
    static constexpr int32_t POINTS_TRI_COLOUR = 1500;
    static constexpr int32_t POINTS_COMBO_BREAKER = 1000;
    static constexpr int32_t CUE_TRI_COLOUR = 86;
    static constexpr int32_t CUE_COMBO_BREAKER = 87;
    // The attachment points read, in order.
    static constexpr int32_t POINT_FIRST = 15;
    static constexpr int32_t POINT_SECOND = 3;
    static constexpr int32_t POINT_THIRD = 11;
    // What a stuck prop made.
    enum eStick : int32_t { STICK_NONE = 0, STICK_PLAIN = 1, STICK_TRI_COLOUR = 2, STICK_COMBO_BREAKER = 3 };

    cMiniGameStickIt(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashStickIt"); }
    int32_t GetTitleStringId() const override { return 13059; }
    void SetExtraTime() override { mExtraTime = 1.0f; }
    int32_t PickZombieBodyType() override;
    int32_t GetActorColour(const cGameActor* actor, int32_t value) const override;
    void Reset() override;
    void Setup() override;
    void Cleanup() override {}
    void StartPlay() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    bool OnHit(tHitInfo& hit) override;
    void OnPropStuckToZombie(cGameActor* thrower, cProp* prop, cZombieInfo* zombie) override;
    void OnZombieCreated(cZombieInfo* zombie) override;

    // What the last stuck prop made, and the zombies of the stick-it class seen made.
    eStick GetLastStick() const { return mLastStick; }
    int32_t GetStickItZombiesCreated() const { return mStickItZombies; }

    uint8_t mCageLifting = 0;
    bool mHasCage = false;
    COORD3 mCagePosition;
    float mCageRise = 0.0f;

private:
    eStick mLastStick = STICK_NONE;
    int32_t mStickItZombies = 0;
};
