// The economy AI: the gameplay manager of the casino and mall microgames. It holds one handler per
// microgame kind and the booth being played for each, starts and ends games as booths are used,
// updates the running ones, routes named events from animations and screens to them, talks to the
// microgame HUD and keeps the microgame values of the player's record.
#pragma once

#include <cstdint>

#include "source/common/ai/aiinterface.h"
#include "source/common/ai/economyai/microgamehandlers.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cBroadcastEvent;
class cDynamicProp;
class cEnvironmentManager;
class cMicroGame;
class cMicroGameItem;
class cPlayerDataTracker;
class cScene;

class cEconomyAI : public cAIInterface {
public:
    // Slot k serves microgame kind k; slot 0 is never used.
    static constexpr int32_t NUM_SLOTS = 16;
    static constexpr int32_t KIND_MECHANICAL_BULL = 1;
    static constexpr int32_t KIND_GOLF_BOOTH = 3;
    static constexpr int32_t KIND_GYROSCOPE = 7;
    static constexpr int32_t KIND_SECOND_BULL = 15;
    // A starting player plays this state on its main (whole-body) controller, its upper-body and face
    // controllers these.
    static constexpr int32_t START_ANIM_STATE = 62;
    static constexpr int32_t START_CONTROLLER_STATES[2] = {216, 139};
    // The front end's event records go out with this kind.
    static constexpr int32_t HUD_EVENT_KIND = 3;
    // The message id of the microgames' prestige points.
    static constexpr int32_t PRESTIGE_MESSAGE_ID = 3127;
    // The gyroscope cage and ball live in the exterior level; its word in the save, -1 elsewhere.
    static constexpr int32_t GYROSCOPE_LEVEL = 29;
    // The hidden bit of the prop's first flags word; a prop withdrawn from the world is disabled.
    static constexpr uint32_t PROP_HIDDEN_BIT = 0x4000000;
    static constexpr uint32_t PROP_DISABLED_BIT = 0x2000000;  // the second word's withdrawn bit
    static constexpr int32_t NO_GYROSCOPE = -1;

    explicit cEconomyAI(cScene* scene) : mScene(scene) {}

    // Clears the slots and gives every kind with one its handler object, reset to how it was made.
    void Init() override;
    // Each running kind's handler, in kind order.
    void Update(float dt) override;
    // The gyroscope cage's instance id in the exterior level (-1 elsewhere); loaded, it hides that prop.
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    // A prop going away: every slot running it is cleared (the golf booth's screen closed first);
    // then the exterior level's gyroscope props are set by the player's gyroscope level.
    void OnNotify47(cProp* prop) override;
    // An exclusive cinematic ends every running microgame.
    void OnCinematicStart(const cCinematic* cinematic) override;
    // A booth switched on (the booth's prop) or off (none) for the actor: OnMicroGameUse.
    void OnActorUsesObject(cGameActor* actor, tAIWord prop, tAIWord kind) override;
    // The network game is set up: the gyroscope cage of the exterior level is hidden.
    void OnPlayerJoined(int32_t player) override;
    // The exterior level's gyroscope ball hidden or disabled shows the cage again.
    void OnNotify214(int32_t player) override;

    // ---- Dispatch ----
    // With a booth the actor starts its kind's game, without one it leaves it ("ShowMissionHud").
    void OnMicroGameUse(cGameActor* actor, cDynamicProp* prop, int32_t kind);
    // A named event for the running game of the kind (kind 1 reaches the second bull while it runs);
    // dropped for an idle kind and a kind without a handler.
    void SendToMicroGame(int32_t kind, uint32_t name, int32_t value);
    // Whether the kind's handler is busy; false without one.
    bool QueryMicroGame(int32_t kind) const;
    // "MicroGameHUD" with the screen value, then the named event with its value, for a local actor.
    void SendMicroGameHud(cGameActor* actor, int32_t screen, const char* name, int32_t value);
    // The kind's synchronisation broadcast reached this machine.
    void OnSync(int32_t kind, const cBroadcastEvent& event);
    // The running game of the kind is over, as its own rules end it.
    void FinishMicroGame(int32_t kind);
    // Every running game ends at once: its Finish, then the booth's own end for the handler's actor.
    void EndRunningMicroGames();

    // ---- Booths and slots ----
    static const cMicroGameItem* GetMicroGameItem(const cDynamicProp* prop);
    static cMicroGame* GetMicroGame(const cDynamicProp* prop);
    // The booth's kind, its item's "Type"; 0 without one.
    static int32_t GetMicroGameKind(const cDynamicProp* prop);
    static bool IsKindInTable(int32_t kind) { return kind > 0 && kind < NUM_SLOTS; }
    cMicroGameHandler* GetHandler(int32_t kind) const;
    // A test's own handler for a kind (see cMicroGameHandlers::Override), taken at the next Init.
    void OverrideHandler(int32_t kind, cMicroGameHandler* handler) { mHandlerObjects.Override(kind, handler); }
    const cGyroscopeHandler& GetGyroscope() const { return mHandlerObjects.GetGyroscope(); }
    // The prop being played for the kind; a prop that went away reads as none.
    cDynamicProp* GetRunningProp(int32_t kind) const;
    // The handlers record and clear their running props here; a kind outside the table or without a
    // handler touches no slot.
    void SetRunningProp(int32_t kind, cDynamicProp* prop);

    // ---- The microgame values of the player's record ----
    int32_t GetMicroGameValue(int32_t kind) const;
    // Sends MicroGameSetLevel to the peers, then stores the value when it lies in the kind's range.
    void SetMicroGameValue(int32_t kind, int32_t value);
    void AwardMicroGamePrestige(int32_t amount);
    // The gate sections the gate hack has closed so far, kept in the player's record.
    int32_t GetGateSectionCount() const;
    void SetGateSectionCount(int32_t count);

    // ---- The gyroscope props ----
    // The save word: the cage's instance id in the exterior level, else -1.
    int32_t GetGyroscopeSaveWord() const;
    // A loaded word: -1 changes nothing; an id the props resolve is hidden; any other is ignored.
    bool ApplyGyroscopeSaveWord(int32_t word);

    cScene* GetScene() const { return mScene; }

protected:
    // The level being played (the AI manager's level; 0 without one) and the props of the scene.
    virtual int32_t GetLevelId() const;
    virtual cEnvironmentManager* GetEnvironment() const;

private:
    struct tSlot {
        tPropHandle mRunning;
        cMicroGameHandler* mHandler = nullptr;
    };

    static cPlayerDataTracker* GetTracker();
    void SetGyroscopeProps();

    cScene* mScene;
    tSlot mSlots[NUM_SLOTS];
    cMicroGameHandlers mHandlerObjects;
};
