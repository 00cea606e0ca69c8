// The ride-pushable logic: a survivor rides on the cart-like pushable its leader pushes. Asked to, it
// gets on (when it stands near the pushable and the way to the ride point is clear) or off (once it
// sits in the ride state), and otherwise keeps riding. Getting on and off are announced to every peer,
// whose pushable code seats and unseats the rider.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cDynamicProp;
class cPhysicsObject;

class cNPCAIRidePushableLogic : public cNPCAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/npc/assignments/npcairidepushablelogic";
    static constexpr int32_t LINE_MOUNT = 107;
    static constexpr int32_t LINE_DISMOUNT = 146;
    // "AttachPushableToPlayer" and the values it carries here.
    static constexpr int32_t EVENT_ATTACH_PUSHABLE = 20;
    static constexpr int32_t ATTACH_MOUNT = 3;
    static constexpr int32_t ATTACH_DISMOUNT = 4;
    // Where a rider sits, in the pushable's own frame.
    static constexpr COORD3 RIDE_POINT{0.0f, -0.2f, 1.5f};
    // How far from the pushable, along the ground, a survivor may get on.
    static constexpr float MOUNT_RANGE_SQUARED = 9.0f;
    static constexpr int32_t STATE_RIDING = 729;

    using cNPCAIStandInLogic::cNPCAIStandInLogic;

    bool Mount(cGameActor* actor, tActorCommand* command);
    bool Dismount(cGameActor* actor, tActorCommand* command);
    bool KeepRiding(cGameActor* actor, tActorCommand* command);

    void SetSender(tAILogicContext::tSend send) { mContext.mSend = send; }
    // The ride point of a pushable: RIDE_POINT through its world matrix.
    static COORD3 GetRidePoint(const cDynamicProp& pushable);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;
    // Whether someone already rides the pushable: a zombie on it, or another actor.
    virtual bool IsOccupied(const cDynamicProp& pushable, const cGameActor& asking) const;
    // The actor's proxy swept between the points (raised 0.1) meets nothing but the ignored object.
    virtual bool IsPathFree(const COORD3& from, const COORD3& to, cGameActor& actor, const cPhysicsObject* ignored);

private:
    void SendAttach(cGameActor& actor, cDynamicProp& pushable, int32_t value, int32_t line);
};
