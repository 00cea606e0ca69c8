// The bits of a prop's flag words, named once: the first (mFlag) and second (mFlag2) words of the
// instance record and the dynamic record's third word. Props and everything that reads their records
// take the names from here.
#pragma once

#include <cstdint>

struct tPropFlags {
    // mFlag
    static constexpr uint32_t FLAG_FADE_HELD = 0x1;  // the fade target is below 1
    static constexpr uint32_t FLAG_HIGHLIGHTED = 0x2;
    static constexpr uint32_t FLAG_NODE_ANIMATED = 0x4;    // the model's nodes turn procedurally
    static constexpr uint32_t FLAG_INSTANCE_READY = 0x8;   // set at the end of instantiation
    static constexpr uint32_t FLAG_ANIMATING = 0x10;       // a keyed model animation plays
    static constexpr uint32_t FLAG_ANIM_FLAG_KIND = 0x20;  // a kind 1 record matched the last play request
    static constexpr uint32_t FLAG_ANIM_PAUSED = 0x40;
    static constexpr uint32_t FLAG_KEPT_IN_SYNC = 0x1000000;      // every machine keeps the prop alike
    static constexpr uint32_t FLAG_INSTANCED_MODEL = 0x20000000;  // the instance is a cTransModel

    // mFlag2: the four resources of a loaded prop, then the states the environment manager keeps.
    static constexpr uint32_t FLAG2_MODEL_LOADED = 0x1;
    static constexpr uint32_t FLAG2_TEXTURE_SET_LOADED = 0x2;
    static constexpr uint32_t FLAG2_INSTANTIATED = 0x4;
    static constexpr uint32_t FLAG2_PHYSICS_CREATED = 0x8;
    static constexpr uint32_t FLAG2_READY = 0xF;
    static constexpr uint32_t FLAG2_IN_RANGE = 0x20000;
    static constexpr uint32_t FLAG2_INSTANCE_RENDER_TYPE = 0x40000;  // drawn by its model type's list
    static constexpr uint32_t FLAG2_ACTIVE = 0x80000;
    static constexpr uint32_t FLAG2_HIDDEN = 0x100000;
    static constexpr uint32_t FLAG2_WITHDRAWN = 0x2000000;
    static constexpr uint32_t FLAG2_PARENT_IS_ACTOR = 0x10000000;
    static constexpr uint32_t FLAG2_SUB_PHYSICS = 0x40000000;
    static constexpr uint32_t FLAG2_PHYSICS_ACTIVE = 0x80000000u;
    // The late frame step reads the second word so: a prop in the world gets one late update a
    // frame, after the physics step when bit 17 says the physics drives it, else as animated when
    // its second flag byte says so.
    static constexpr uint32_t FLAG2_LATE_UPDATE = FLAG2_ACTIVE;
    static constexpr uint32_t FLAG2_PHYSICS_DRIVEN = 0x20000;
    static constexpr uint32_t FLAG2_ANIMATED = 0x2000;

    // The dynamic record's third word.
    static constexpr uint32_t FLAG3_NO_FADE_IN = 0x1;
    static constexpr uint32_t FLAG3_INITIAL = 0x4;
    static constexpr uint32_t FLAG3_PHYSICS_EXISTS = 0x20;
    // Set while an actor's held prop keeps its collision; what an actor drives, rides, mans or
    // pushes goes without it, and so does a prop nobody holds.
    static constexpr uint32_t FLAG3_HELD_COLLISION = 0x2;
};
