// The props' join stream: the host writes the trigger volumes, the props with their holders and
// states, a checksum of those states and the id queues of players 0 and 1; a joining machine reads
// it back, recreating everything through the same events, dispatched only locally. A reader stops
// at the first failed read.
#pragma once

#include <cstdint>

#include "source/common/core/serializeguard.h"

class cBroadcastEvent;
class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cMissionAction;
class cPropInstanceIds;
class cScene;
class cTriggerVolumeCreationBroadcastEvent;
class cTriggerVolumeProp;
class cZombieInfo;

// A writing stream that keeps nothing but the sum of the sign-extended buffer hash of every block.
class cPropStateChecksum : public cSerializeStream {
public:
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t flags) override;
    uint64_t mHash = 0;
};

constexpr int32_t MAX_JOIN_VOLUMES = 75;   // the trigger volume slots
constexpr int32_t MAX_JOIN_PROPS = 2048;   // the dynamic prop slots
constexpr int32_t JOIN_QUEUE_PLAYERS = 2;  // only players 0 and 1 travel
constexpr uint32_t JOIN_QUEUE_BYTES = 12 + 4 * 170;

// A count through the stream; a reading stream refuses one outside 0..maximum.
bool SerialiseJoinCount(cSerializeStream& stream, uint32_t& cursor, int32_t& count, int32_t maximum);
// The checksum, low word first. A reader compares it with the one it computed: a mismatch asserts
// "Error in prop serialization." and answers false.
bool SerialiseJoinChecksum(cSerializeStream& stream, uint32_t& cursor, uint64_t computed);
// The queues of players 0 and 1: front index, back index, next raw id, then the 170 ring entries. A
// reader applies a player's queue only when all of it was read and every value fits.
bool SerialiseJoinQueues(cPropInstanceIds& ids, cSerializeStream& stream, uint32_t& cursor);

// One broadcast event through the stream: its type and length (4 bytes each), then its header byte
// and fields as they travel. A reader refuses another type, a length above 256 and fields that run
// past their bytes.
constexpr uint32_t JOIN_EVENT_BYTES = 256;
bool SerialiseJoinEvent(cSerializeStream& stream, uint32_t& cursor, cScene* scene, cBroadcastEvent& event);

// The creation flags a prop travels with.
constexpr uint32_t JOIN_CREATION_FLAG_1 = 0x2;         // FLAG bit 1
constexpr uint32_t JOIN_CREATION_LINKED_HIDDEN = 0x4;  // FLAG bit 26, or the prop's own 0x200 flag
constexpr uint32_t JOIN_CREATION_ATTACHED = 0x8;       // the attachment test or the game object's flag
constexpr uint32_t JOIN_CREATION_LAUNCHED = 0x4000;    // FLAG bit 24
constexpr uint32_t JOIN_CREATION_MOMENTUM = 0x10000;   // FLAG2 bit 27
constexpr int32_t JOIN_OP_CODE_CARRIED_DEVICE = 2;     // "VardoWalkieTalkie" and "fe_watch"

// What the stream needs of the world beyond the manager's slots. The defaults ask the scene and the
// environment manager; what belongs to subsystems not built yet answers neutral. Tests hand in their own.
class cPropJoinWorld {
public:
    explicit cPropJoinWorld(cEnvironmentManager& environment) : mEnvironment(environment) {}
    virtual ~cPropJoinWorld() = default;
    cEnvironmentManager& GetEnvironment() { return mEnvironment; }
    virtual cScene* GetScene();
    // Debris props are rebuilt by every machine on its own.
    virtual bool IsDebris(const cDynamicProp& prop);
    // The mission trigger that owns the volume (a mission volume made at run time), through the scene's
    // mission objects; none for any other volume.
    virtual cMissionAction* GetMissionAction(const cTriggerVolumeProp& volume);
    // The creation event of a volume with a mission action: its name, display name, centre, radii
    // and option flags; the zombie and box blocks where the definition has them.
    virtual void BuildVolumeCreation(const cTriggerVolumeProp& volume, cMissionAction* action,
                                     cTriggerVolumeCreationBroadcastEvent& event);
    // The flags the prop's own state and game object add: 0x8 when the prop is held or attached or its
    // game object was made attached. (0x4 for "its own 0x200 flag" waits for the Parts to say which
    // word of the prop holds that flag; FLAG bit 26 gives 0x4 already.)
    virtual uint32_t GetExtraCreationFlags(const cDynamicProp& prop);
    // The category its player weapon breaks into; -1 for none and for a prop of any other kind.
    virtual int32_t GetBreakableSpawnCategory(const cDynamicProp& prop);
    // The sub type kept with the prop's streamed prop definition; false for a prop that streams under
    // none.
    virtual bool GetStreamedSubType(const cDynamicProp& prop, int32_t& subType);
    // Who holds the prop: the zombie its game object names, else the actor it hangs on.
    virtual cZombieInfo* GetHolderZombie(const cDynamicProp& prop);
    virtual cGameActor* GetHolderActor(const cDynamicProp& prop);
    // A read event, routed Local-only, runs here.
    virtual void Dispatch(cBroadcastEvent& event, int32_t line);
    // Between props the reader lets other threads run and keeps the session alive.
    virtual void Yield();

protected:
    cEnvironmentManager& mEnvironment;
};

// The host's props that travel: any but the shared owner's, those marked local (FLAG2 bits 21 and
// 25) and debris.
bool IsJoinSerialisable(cPropJoinWorld& world, const cDynamicProp& prop);

// The whole stream in the stream's direction; flags go to the props' own state serialisation. True
// when every step succeeded: a reader stops at the first failure, and a checksum that does not match
// the states read asserts "Error in prop serialization." and answers false.
bool SerialisePropJoinStream(cPropJoinWorld& world, cSerializeStream& stream, uint32_t& cursor, uint32_t flags);
