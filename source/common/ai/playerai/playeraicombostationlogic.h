// The combo station logic: the player logic for working at a combo station. It reserves the station the
// actor targets, waits for the station's answer, lays and takes items by the station's kind, starts the
// combination animation once the station is the actor's, and walks the actor back in front of the
// station it works at. It holds no state: the reservation under way lives on the status info, the use
// press on the on-foot logic's memory, the reservation itself on the station.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cBroadcastEvent;
class cComboStation;
class cDynamicProp;
class cGameActor;
class cPlayerAIOnFootLogic;
struct tActorCommand;

class cPlayerAIComboStationLogic : public cPlayerAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraicombostationlogic";
    static constexpr int32_t LINE_RELEASE = 93;
    static constexpr int32_t LINE_RESERVE = 230;
    // A use press counts this long; a pending reservation presses again every frame.
    static constexpr float USE_PRESS_SECONDS = 0.1f;
    static constexpr float UNSET_PRESS = -999.0f;
    // A workbench cannot be used from more than half a foot above its stand position.
    static constexpr float STAND_HEIGHT_LIMIT = 0.15240185f;
    // The approach stands three feet out from the stand position, away from the station.
    static constexpr float APPROACH_DISTANCE = 0.914411f;
    static constexpr int32_t ANIM_USE = 460;
    static constexpr int32_t ANIM_USE_HOLDING = 471;
    // The notice of a recipe's last ingredient, with its value.
    static constexpr int32_t AV_EVENT_RECIPE_COMPLETE = 113;
    static constexpr float RECIPE_COMPLETE_VALUE = 17.0f;
    static constexpr uint32_t EVENT_BUSY_RELEASE = 0xe66014adu;
    // The request's flag bits: bit 0 its first flag, bit 2 the face flag (the heading is used).
    static constexpr uint32_t REQUEST_FLAGS = 0x1u | 0x4u;
    enum : int32_t { ACTION_USE = 3, ACTION_WATCH = 39 };
    // The station's access states as this logic reads them.
    enum : int32_t { STATION_FREE = 0, STATION_REQUESTED = 1, STATION_READY = 2 };

    cPlayerAIComboStationLogic(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

    // The on-foot logic whose use press, turn and put-down steps this logic shares; the player AI sets it.
    void SetOnFootLogic(cPlayerAIOnFootLogic* onFoot) { mOnFoot = onFoot; }

    // Whether the actor may use a combo station now.
    bool CanUseComboStation(cGameActor& actor);
    bool HandleComboStationUse(cGameActor& actor, tActorCommand& command);
    bool HandleComboStationApproach(cGameActor& actor, tActorCommand& command);

    // The combo station behaviour of a prop; none for a prop without one.
    static cComboStation* StationOf(const cDynamicProp* prop);
    // Where the approach stands for a station whose origin and stand position are given.
    static COORD3 ApproachPoint(const COORD3& origin, const COORD3& stand);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    virtual bool IsActionPressed(const cGameActor& actor, int32_t action, bool consume);
    virtual float Now() const;
    // The status info's two release flags are not kept yet (the on-foot step's release notices do not
    // raise them either): until they are, neither is set.
    virtual bool HasReleaseFlag(const cGameActor& actor);
    virtual cDynamicProp* GetInteractionTarget(const cGameActor& actor);
    virtual cDynamicProp* GetHeldProp(const cGameActor& actor);
    virtual bool HasFreeInventorySlot(cGameActor& actor);
    virtual void DropCurrentItem(cGameActor& actor);
    // The inventory's take-out byte.
    virtual void SetInventoryTakeOut(cGameActor& actor);
    // The AI manager's take-item notice (actor, prop, 0) has no listener among the built managers; it is
    // logged until one takes it.
    virtual void NotifyTakeItem(cGameActor& actor, cDynamicProp* prop);
    // AV event 113 with the value 17.0 through the AV manager's hub.
    virtual void PostRecipeComplete(cGameActor& actor);
    virtual void Refuse(cComboStation& station, cGameActor& actor);
    virtual void Send(cGameActor& actor, cBroadcastEvent& event, int32_t line);

private:
    float& UsePressTime(const cGameActor& actor);
    // The stations a prop answers to: the one behind the interaction target.
    bool Accepts(const cComboStation& station, cDynamicProp* prop) const;
    void SendStationEvent(cGameActor& actor, cDynamicProp* station, int32_t action, int32_t line);
    bool StartCombining(cGameActor& actor, tActorCommand& command, cComboStation& station, cDynamicProp& target,
                        bool completing);

    cPlayerAIOnFootLogic* mOnFoot = nullptr;
    // The use press of an actor without a player index (the on-foot memory keeps the players').
    float mSpareUsePress = UNSET_PRESS;
};
