// The hat trick minigame: a hundred warehouse zombies wait behind a cage that lifts at play; the players
// throw props onto their heads, and every zombie wearing one of the local player's props is tagged. A
// press of one of the two arena buttons kills the tagged zombies one after another for points that grow
// faster than their count; a hat remover from the four dispensers knocks a prop off a zombie. Each
// machine keeps the tags of its own player. What the hat trick asks of the arena goes through the hat
// trick world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

class cProp;
class cZombieInfo;

// What the hat trick needs of the arena. Zombies are named by their index in the zombie manager's array
// and props by their instance ids, -1 for none.
class cHatTrickWorld {
public:
    // What a dispenser does for a player.
    enum eDispense : int32_t { DISPENSE_FULL = 0, DISPENSE_REFUSED = 1, DISPENSE_GIVEN = 2 };
    virtual ~cHatTrickWorld() = default;
    // The hundred zombies of the warehouse, on this machine.
    virtual void CreateZombies(cScene* scene, const char* warehouse, int32_t count) = 0;
    // The player's minigame value becomes 1.0.
    virtual void MarkPlayer(cScene* scene, int32_t player) = 0;
    // The prop "cage", held fixed: false without one, else its position.
    virtual bool FindCage(cScene* scene, COORD3* position) = 0;
    virtual void PlaceCage(cScene* scene, const COORD3& position) = 0;
    // The locator "button_press%d" (1 or 2): false without one.
    virtual bool FindButton(cScene* scene, int32_t button, COORD3* position) = 0;
    // The dispensers "RCBucketDrillDispenser%d" mark every model part.
    virtual int32_t PrepareDispensers(cScene* scene) = 0;
    virtual int32_t PropId(const cProp* prop) = 0;
    // The prop is a hat remover ("HatRemoverBlue").
    virtual bool IsHatRemover(cScene* scene, int32_t propId) = 0;
    // The prop's owner player, -1 for none.
    virtual int32_t PropOwner(int32_t propId) = 0;
    // The prop is pushed off what it stuck to.
    virtual void KnockOff(cScene* scene, int32_t propId, float strength) = 0;
    // The zombie's head, 1.2192148 above it; false without the zombie.
    virtual bool GetHead(cScene* scene, int32_t zombie, COORD3* position) = 0;
    // The zombie's activation value 100.0 and its delayed activation with the prop.
    virtual void ActivateZombie(cScene* scene, int32_t zombie, int32_t propId) = 0;
    virtual void ClearZombieMarker(cScene* scene, int32_t zombie) = 0;
    // The zombie is of the class "HeadacheZombie".
    virtual bool IsHeadacheZombie(const cZombieInfo* zombie) = 0;
    // Every hat remover's weapon fire state cleared (and hidden).
    virtual void ClearRemovers(cScene* scene, bool hide) = 0;
    // The local player's action 62 is cleared.
    virtual void ClearButtonAction(cScene* scene) = 0;
    // "HatRemoverBlue" for the actor at the position, unless his inventory is full or he holds one.
    virtual eDispense Dispense(cScene* scene, cGameActor* actor, const COORD3& position, bool alreadyDispensed) = 0;
    // The player of an actor, -1 for none.
    virtual int32_t PlayerOf(const cGameActor* actor) = 0;
    // The prop the actor holds is hidden, or shown again.
    virtual void HideHeldProp(cScene* scene, cGameActor* actor, bool hidden) = 0;
    // Every prop of the leaving player is knocked off what it is stuck to.
    virtual void ReleasePlayersProps(cScene* scene, int32_t player) = 0;
};
void SetHatTrickWorld(cHatTrickWorld* world);
cHatTrickWorld* GetHatTrickWorld();

class cMiniGameHatTrick : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 4;
    static constexpr int32_t NUM_TAGS = 60;
    static constexpr int32_t NUM_REMOVERS = 4;
    static constexpr int32_t POPULATION = 100;
    static constexpr float SEQUENCE_SECONDS = 2.5f;
    static constexpr float MAX_INTERVAL = 0.3f;
    static constexpr float CAGE_SPEED = 2.0f;
    static constexpr float CAGE_HEIGHT = 12.0f;
    static constexpr float BUTTON_CAMERA_SECONDS = 4.0f;
    static constexpr int32_t CAMERA_REQUEST = 25;
    static constexpr int32_t NO_CAMERA_REQUEST = -1;
    static constexpr float KNOCK_STRENGTH = 3.0f;
    static constexpr float FOCUS_DISTANCE = 5.0f;
    static constexpr float MIN_FOCUS_RADIUS = 4.0f;

    struct tTag {
        int32_t mZombie = -1;
        int32_t mProp = -1;
        uint8_t mFlag = 1;
    };
    struct tRemover {
        int32_t mZombie = -1;
        int32_t mProp = -1;
    };

    cMiniGameHatTrick(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashHatTrick"); }
    int32_t GetTitleStringId() const override { return 13010; }
    float GetScaleFactor() const override { return 0.2f; }
    bool UsesHudCounter() const override { return true; }
    const char* GetDispenserPropName(int32_t) const override { return "HatRemoverBlue"; }
    void SetExtraTime() override { mExtraTime = 6.0f; }
    void Reset() override;
    void Setup() override;
    void Cleanup() override {}
    void StartPlay() override;
    void TimeUp() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    void UpdateZombieClearing() override;
    bool OnHit(tHitInfo& hit) override;
    void OnPropStuckToZombie(cGameActor* thrower, cProp* prop, cZombieInfo* zombie) override;
    void OnPropDetachedFromZombie(cProp* prop, cZombieInfo* zombie) override;
    void OnPropHitZombie(cGameActor*, cZombieInfo* zombie, cProp* prop, int32_t, float strength, tAIWord) override;
    void OnZombieKilled(cGameActor* killer, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) override;
    void OnZombieCreated(cZombieInfo* zombie) override;
    void OnPlayerLeaving(int32_t player) override;
    void OnPropThrown(tAIWord actor, tAIWord prop) override;
    void OnDispenserUsed(cGameActor* actor, tAIWord position, tAIWord, tAIWord) override;
    void OnPropThrownEvent(tAIWord prop, tAIWord) override;
    // A grappled player's held prop hides until the grapple ends.
    void OnZombieGrappleStart(cGameActor* actor, cZombieInfo*, int32_t) override;
    void OnZombieGrappleEnd(cGameActor* actor, int32_t) override;

    // The local player pressed a button (1 or 2; anything else is no arena button).
    void OnButtonPressed(cGameActor* actor, int32_t button);
    // The arena button (1 or 2) nearer (horizontally) to the actor; 0 without buttons.
    int32_t NearerButton(const COORD3& position) const;
    // A thrown hat remover's prop takes the first free remover entry; -1 with none free.
    int32_t OnRemoverThrown(int32_t propId);
    int32_t GetTagZombie(int32_t i) const { return i >= 0 && i < NUM_TAGS ? mTags[i].mZombie : -1; }
    int32_t GetTagProp(int32_t i) const { return i >= 0 && i < NUM_TAGS ? mTags[i].mProp : -1; }
    int32_t GetTargetValue(int32_t i) const override { return GetTagZombie(i); }
    int32_t CountTags() const;
    int32_t GetPendingPoints() const { return mPendingHatPoints; }
    void ClearPendingPoints() { mPendingHatPoints = 0; }
    void RemoveTagsOfZombie(int32_t zombie);
    void RemoveTagsOfProp(int32_t propId);
    // The points of a sequence of n tagged zombies, and its base interval.
    static int32_t PointsFor(int32_t tags);
    static float BaseIntervalFor(int32_t tags);
    // The button locator nearer (horizontally) to the player.
    void GetObjectPosition(COORD3* out, int32_t player) const override;

    uint8_t mDispensed[NUM_PLAYERS] = {};
    int32_t mCameraRequest = NO_CAMERA_REQUEST;
    float mButtonCameraTimer = -1.0f;
    tTag mTags[NUM_TAGS];
    tRemover mRemovers[NUM_REMOVERS];
    COORD3 mFocusPoint;
    float mFocusRadius = 0.0f;
    int32_t mPendingHatPoints = 0;
    bool mHasButton[2] = {};
    COORD3 mButtons[2];
    bool mHasCage = false;
    COORD3 mCagePosition;
    float mCageRise = 0.0f;
    uint8_t mCageLifting = 0;
    uint8_t mSequenceRunning = 0;
    int32_t mNextTag = 0;
    float mElapsed = 0.0f;
    float mInterval = 0.0f;
    float mBaseInterval = 0.0f;
    float mSequenceTime = 0.0f;
    uint8_t mClearingStarted = 0;

private:
    void UpdateSequence();
    void EndButtonCamera();
    void ComputeFocus();
    void AddTag(int32_t zombie, int32_t propId);
    int32_t LocalPlayer() const;
};
