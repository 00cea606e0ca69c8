// The NPC state stream of co-op play: the host describes every live NPC as the broadcast events that
// would create it again (its spawn, its loading and its attachments) followed by its NPC part's
// state; a joining machine replays the events only locally and takes the state back. Every byte a
// reader sees comes from a peer: the counts are bounded, the values checked, and a part state is
// applied only once it was read whole.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/core/serializeguard.h"

class cBroadcastEvent;
class cGameActor;
class cScene;

constexpr int32_t NPC_STREAM_MAX_NPCS = 10;         // the NPC slots
constexpr int32_t NPC_STREAM_MAX_ATTACHMENTS = 25;  // the status's attachment entries
constexpr int32_t NPC_STREAM_SPAWN_VALUE = 14;      // the behaviour the replayed spawn asks for
constexpr int32_t NPC_STREAM_NO_PARTY_TARGET = 4;
constexpr int32_t NPC_STREAM_HELD_PROPS = 8;
constexpr int32_t NPC_STREAM_NO_STATE = 891;
constexpr uint32_t NPC_PART_STATE_BYTES = 110;  // without the script request
constexpr uint32_t NPC_SCRIPT_REQUEST_BYTES = 35;

// One NPC part's state as it travels, field by field in the stream's order.
struct tNPCPartState {
    int32_t mPartyTarget = NPC_STREAM_NO_PARTY_TARGET;  // the followed player 0..3, 4 for none
    int32_t mActivity = 0;
    uint8_t mFollowing = 0;
    uint8_t mPartyMarked = 0;
    // The unnamed flags, values and points around the named ones. The NPC status info keeps none of
    // them yet: they travel as zeros and a reader drops them.
    uint8_t mFlag0 = 0;
    int32_t mValue0 = 0;
    uint8_t mFlag1 = 0;
    int32_t mValue1 = 0;
    uint8_t mFlag2 = 0;
    COORD3 mPoints[3] = {COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f)};
    int32_t mValue2 = 0;
    uint8_t mFlags3[3] = {};
    int32_t mValue3 = 0;
    uint8_t mFlag4 = 0;
    int32_t mValue4 = 0;
    float mHealth = 0.0f;
    int32_t mHeldProps[NPC_STREAM_HELD_PROPS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The pending script request, carried only when it names a state and request bit 4 and nothing
    // the other machine could not resolve (no target, held object, value or bit 9).
    uint8_t mHasRequest = 0;
    int32_t mRequestState = NPC_STREAM_NO_STATE;
    int32_t mRequestSecondState = NPC_STREAM_NO_STATE;
    uint8_t mRequestBit4 = 0;
    COORD3 mRequestPosition{0.0f, 0.0f, 0.0f};
    float mRequestHeading = 0.0f;
    uint8_t mRequestBit0 = 0;
    uint8_t mRequestBit1 = 0;
    uint8_t mRequestBit2 = 0;
    int32_t mRequestAfterHeading = 0;
    uint8_t mRequestBit3 = 0;
    uint8_t mRequestBit5 = 0;
    uint8_t mRequestBit6 = 0;
};

// The state in the stream's direction. A reader refuses a non-finite float (health, points,
// request position and heading), takes a party index outside 0..4 as none and a request state
// outside 0..891 as none; false at the first failed read.
bool SerialiseNPCPartState(cSerializeStream& stream, uint32_t& cursor, tNPCPartState& state);
// The writer's state of an NPC; the reader's applied to one: the request cleared first and filled
// when carried, the held ids that name a prop appended once (at most eight), the party target and
// the health last.
void CaptureNPCPartState(cScene* scene, cGameActor& npc, tNPCPartState& state);

// What the stream needs of the world. The defaults ask the scene; tests hand in their own.
class cNPCStreamWorld {
public:
    explicit cNPCStreamWorld(cScene* scene) : mScene(scene) {}
    virtual ~cNPCStreamWorld() = default;
    cScene* GetScene() const { return mScene; }
    // A read event, routed Local-only, runs here through the broadcast manager.
    virtual void Dispatch(cBroadcastEvent& event, int32_t line);
    // The actor manager's NPC of that name, loaded or not.
    virtual cGameActor* FindNPCByName(const char* name);
    // Whether the environment manager knows a prop of that instance id.
    virtual bool PropExists(int32_t id);
    // Whether the NPC's character is still loading for the player: the session's sync tracker, which
    // keeps what each machine has loaded, answers this.
    virtual bool IsLoadingFor(const cGameActor&, int32_t) { return false; }  // neutral until online sessions

protected:
    cScene* mScene;
};

void ApplyNPCPartState(cNPCStreamWorld& world, cGameActor& npc, const tNPCPartState& state);

// The whole stream in its direction: the count, then per live NPC its spawn, its loading byte (and
// event), its attachment count and events and its part state. True when every step succeeded; a
// reader stops at its first failure and writes nothing past the record it was reading.
bool SerialiseNPCStateStream(cNPCStreamWorld& world, cSerializeStream& stream, uint32_t& cursor);
