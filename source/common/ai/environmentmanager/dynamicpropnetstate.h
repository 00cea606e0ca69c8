// A dynamic prop's network and save state: what its owner sends of its motion, how the other
// machines take it (snapped when far off, else steered), and the persistent record saves keep.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/onlineai/propnetstate.h"

class cDynamicProp;
class cEnvironmentManager;

// The sending and steering figures of the game.
constexpr float NET_LINEAR_VELOCITY_CHANGE_SQ = 0.1f;
constexpr float NET_ANGULAR_VELOCITY_CHANGE_SQ = 0.2f;
constexpr float NET_HEADING_DRIFT = 0.5235988f;  // 30 degrees
constexpr float NET_POSITION_DRIFT_SQ = 0.04f;
constexpr float NET_AT_REST_SQ = 0.1f;
// Room for a game object's own fields after the prop state (a vehicle's driver input).
constexpr int32_t NET_UNIT_EXTRA_CAPACITY = 16;
constexpr int32_t NET_UNIT_CAPACITY =
    tPropNetHeader::WIRE_SIZE + cPropNetState::FULL_WIRE_SIZE + NET_UNIT_EXTRA_CAPACITY;

// Serialize's flags byte.
constexpr uint8_t PROP_SAVE_DURABILITY = 0x1;
constexpr uint8_t PROP_SAVE_USES = 0x2;
constexpr uint8_t PROP_SAVE_LINK = 0x4;
constexpr uint8_t PROP_SAVE_MONEY = 0x8;
constexpr uint8_t PROP_SAVE_DAMAGED = 0x10;
constexpr uint8_t PROP_SAVE_INTERACTIVE = 0x20;

// What the prop's network steps ask of the rest of the game.
class cPropNetServices {
public:
    virtual ~cPropNetServices() = default;
    // The online AI's send of one prop state: the header and the state as they travel, the net kind
    // and the net size.
    virtual bool SendPropState(const uint8_t*, int32_t, int32_t, int32_t) { return false; }
    // The level's camera.
    virtual COORD3 GetLevelCameraPosition() { return COORD3(0.0f, 0.0f, 0.0f); }
    // The local player's blocking state, in which no received state is applied.
    virtual bool IsLocalPlayerBlocked() { return false; }
};
void SetPropNetServices(cPropNetServices* services);
cPropNetServices& GetPropNetServices();

// The network code's receive of one prop unit from the peer the connection names: the header, then
// the prop's state. A unit for no prop here, of another net kind, malformed, or speaking for another
// player is logged and dropped; a good one waits in the prop's receive buffer for SendNetState.
bool ReceivePropNetUnit(cEnvironmentManager& environment, const uint8_t* unit, int32_t length, int32_t senderUser);
