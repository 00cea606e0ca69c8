// The per-frame actor rules of the AI manager, as pure geometry: zombies moving into a body lose their
// speed along the contact normals, pushing actors shove the zombies in front of them aside, and
// survivors step out of the way of the players.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// A body the contact rule sees touching a zombie: its position and the normals of the contact points.
struct tZombieContact {
    static constexpr int32_t MAX_POINTS = 8;
    static constexpr int32_t KIND_RIGID = 7;  // only contacts of this kind slow a zombie
    int32_t mKind = KIND_RIGID;
    COORD3 mOtherPosition{0.0f, 0.0f, 0.0f};
    COORD3 mNormals[MAX_POINTS] = {};
    int32_t mPointCount = 0;
};

// The velocity of a zombie body at position moving with velocity into the contact: for each contact
// point while the body moves towards the other body, its component along the normal goes.
COORD3 ApplyZombieContact(const COORD3& position, const COORD3& velocity, const tZombieContact& contact);

// One actor that pushes zombies aside this frame.
struct tPusher {
    static constexpr float PLAYER_RADIUS_SQUARED = 0.7225f;
    static constexpr float WIDE_RADIUS_SQUARED = 5.5225f;  // NPCs of kind 9
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mRadiusSquared = PLAYER_RADIUS_SQUARED;
    float mHeading = 0.0f;  // radians from +z towards +x
    uint8_t mPushCheck = 1;
};

// Whether the pusher shoves a zombie at that position (near, level with it within 2 and in front),
// and the push: along the heading turned a quarter towards the side the zombie stands on, zero for
// a zombie straight ahead.
bool ComputePushAside(const COORD3& zombie, const tPusher& pusher, COORD3* push);

// What the survivor separation decides for one survivor and one player.
struct tSeparation {
    bool mRefilterProxy = false;  // the survivor's proxy re-evaluates its collision filter
    bool mPush = false;           // a push request is made
    COORD3 mPushVector{0.0f, 0.0f, 0.0f};
    bool mRequestReaction = false;  // reaction 29, with the angle below
    float mReactionAngle = 0.0f;
};
struct tSeparationInput {
    COORD3 mPlayer{0.0f, 0.0f, 0.0f};
    float mPlayerHeading = 0.0f;
    COORD3 mSurvivor{0.0f, 0.0f, 0.0f};
    bool mSurvivorInWideStates = false;  // the survivor's states that keep the players further off
    bool mPlayerInShoveStates = false;   // the player's states in which a close survivor flinches
    bool mSurvivorDown = false;
    bool mSurvivorNeverFlinches = false;  // "cast_zaverud"
};
tSeparation ComputeSurvivorSeparation(const tSeparationInput& input);
