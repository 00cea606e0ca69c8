// The fixed animation-state sets: the program's words for what an actor is doing (idle, running, in a
// hit reaction, airborne ...). Each set is a bitset over the 892 ids 0 to 891 (891 ANIMSTATE_MAX, no
// state), built at compile time; the state-graph data relies on these ids.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace animstatesets {

// Packs sets of animation-state ids into bit arrays at compile time, so asking whether a state
// belongs to a group costs a range check, a shift and a mask. The constants are built from listed
// ids, inclusive ranges and other sets through Range, With, Without and operator|, which work on
// copies and leave their inputs unchanged. A set built from another takes that one's ids, so the
// source set has to be defined first. After the sets come the NPC action codes and the 32-bit
// event hashes that queries look for.
constexpr int32_t NUM_IDS = 892;
// This is the last id in range and so an ordinary bit that a set can hold. By contrast -1 is out
// of range and belongs to no set, so the two are not interchangeable as a mark for a missing
// state.
constexpr int32_t NO_STATE = 891;

// A set of state ids; ids outside 0..891 are never members.
class tAnimStateSet {
public:
    // Rounds up to whole 64-bit words: (892 + 63) / 64 = 14, which gives 896 bits. The four spare
    // bits stay zero because Add refuses ids from 892 up.
    static constexpr int32_t WORDS = (NUM_IDS + 63) / 64;

    constexpr tAnimStateSet() = default;
    // The listed ids; ranges come through Range and AddRange.
    constexpr tAnimStateSet(std::initializer_list<int32_t> ids) {
        // Going through Add means that a duplicate in the list changes nothing and that an id out
        // of range is dropped without a compile error.
        for (int32_t id : ids) Add(id);
    }
    constexpr bool Contains(int32_t id) const {
        // The range test has to come first, since a negative or too large id would index outside
        // mWords. Id 130 reads word 130 >> 6 = 2 and there bit 130 & 63 = 2.
        return id >= 0 && id < NUM_IDS && (mWords[id >> 6] >> (id & 63) & 1u) != 0;
    }
    constexpr tAnimStateSet& Add(int32_t id) {
        // The one is 64 bits wide before the shift, because a plain int cannot be shifted by up to
        // 63 places.
        if (id >= 0 && id < NUM_IDS) mWords[id >> 6] |= uint64_t{1} << (id & 63);
        return *this;
    }
    constexpr tAnimStateSet& Remove(int32_t id) {
        // Removing an id that is not a member leaves the set as it was.
        if (id >= 0 && id < NUM_IDS) mWords[id >> 6] &= ~(uint64_t{1} << (id & 63));
        return *this;
    }
    // first..last, both included.
    constexpr tAnimStateSet& AddRange(int32_t first, int32_t last) {
        // A first greater than last adds nothing, and Add skips whatever part of the range lies
        // outside the valid ids.
        for (int32_t id = first; id <= last; ++id) Add(id);
        return *this;
    }
    constexpr tAnimStateSet operator|(const tAnimStateSet& other) const {
        // Joins into a copy, so both operands keep their contents.
        tAnimStateSet out = *this;
        for (int32_t i = 0; i < WORDS; ++i) out.mWords[i] |= other.mWords[i];
        return out;
    }
    constexpr int32_t Count() const {
        int32_t count = 0;
        // Walks the ids through Contains, so NO_STATE counts like any other member. SET_491 gives
        // 4 + 3 + 2 = 9.
        for (int32_t id = 0; id < NUM_IDS; ++id) count += Contains(id) ? 1 : 0;
        return count;
    }

private:
    // Bit id % 64 of word id / 64 stands for the id. The zero initializer makes a default set
    // empty, and constant expressions could not read the words without it.
    uint64_t mWords[WORDS] = {};
};

// AddRange returns a reference to the temporary set; returning by value copies it out before the
// temporary ends.
constexpr tAnimStateSet Range(int32_t first, int32_t last) { return tAnimStateSet{}.AddRange(first, last); }
// The set comes in by value, so a named constant can be extended without being altered.
constexpr tAnimStateSet With(tAnimStateSet set, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) set.Add(id);
    return set;
}
constexpr tAnimStateSet Without(tAnimStateSet set, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) set.Remove(id);
    return set;
}

// ---- Set queries (named by the query that tests them) ----
inline constexpr tAnimStateSet SET_224{224, 225, 644, 645, 646, 647, 648, 649, 744, 745, 746};
inline constexpr tAnimStateSet SET_646{224, 225, 646};
inline constexpr tAnimStateSet SET_611{611, 612};
inline constexpr tAnimStateSet SET_604{595, 596, 603, 604, 606, 608};
inline constexpr tAnimStateSet SET_605{605, 609, 610};
inline constexpr tAnimStateSet SET_595{595, 596, 597, 603, 607};
inline constexpr tAnimStateSet SET_467{467, 468, 469, 723};
inline constexpr tAnimStateSet SET_491 = With(Range(491, 494) | Range(524, 526), {798, 799});
// Idle: no state counts as idle.
inline constexpr tAnimStateSet SET_37{37,  62,  63,  64,  65,  66,  75,  76,  77,  131, 193,     291,
                                      293, 294, 295, 309, 310, 319, 320, 324, 325, 326, 327,     385,
                                      418, 453, 602, 616, 617, 619, 621, 677, 678, 680, 682,     704,
                                      725, 731, 733, 735, 739, 740, 741, 742, 812, 814, NO_STATE};
// Takes over NO_STATE from SET_37, so a test on this set also passes when no state is playing.
inline constexpr tAnimStateSet SET_37_EXT = With(SET_37, {301, 808, 809});
inline constexpr tAnimStateSet SET_752{152, 752, 882};
inline constexpr tAnimStateSet SET_152{152, 190, 250, 375};
inline constexpr tAnimStateSet SET_686{686, 687, 688, 690, 692, 693, 694, 695, 696, 697, 698};
inline constexpr tAnimStateSet SET_137{137, 667};
inline constexpr tAnimStateSet SET_138{138, 669, 866, 867};
inline constexpr tAnimStateSet SET_803{803, 804};
inline constexpr tAnimStateSet SET_298{298, 299, 300, 636, 637, 638, 651, 656, 657, 683, 726, 730};
// Equals SET_298 without 298, 299, 300 and 683. The ids are written out, not derived, so an id
// added to the wider set does not arrive here by itself.
inline constexpr tAnimStateSet SET_636{636, 637, 638, 651, 656, 657, 726, 730};
// Equals SET_636 without 637 and 638, again as a list of its own.
inline constexpr tAnimStateSet SET_636_B{636, 651, 656, 657, 726, 730};
inline constexpr tAnimStateSet SET_650{650, 651, 726};
inline constexpr tAnimStateSet SET_302{302, 871, 877};
inline constexpr tAnimStateSet SET_652{652, 653, 654, 731, 737, 748, 749, 750, 872, 873, 874, 875};
inline constexpr tAnimStateSet TURN_WHILE_MOVING{298, 299, 300, 302, 303, 636, 647, 650,
                                                 651, 656, 657, 726, 730, 871, 877, 878};
// Turning while moving also in these while the run jump's turn window is open.
inline constexpr tAnimStateSet TURN_WHILE_MOVING_EVENT{642, 643};
// Shares ten ids with SET_652 but has 651 and 726 where that one has 731 and 737.
inline constexpr tAnimStateSet SET_651{651, 652, 653, 654, 726, 748, 749, 750, 872, 873, 874, 875};
inline constexpr tAnimStateSet SET_754 = Range(754, 769);
inline constexpr tAnimStateSet SET_41{41, 52, 257, 261, 274, 279, 285};
inline constexpr tAnimStateSet SET_31{31, 78, 233, 663};
inline constexpr tAnimStateSet SET_249{249, 674};
inline constexpr tAnimStateSet SET_376{376, 377, 380, 381, 382};
// These are the two ids that SET_376 leaves out of 376 to 382. SET_156 and SET_21_CURRENT take
// that run whole.
inline constexpr tAnimStateSet SET_376_LANDING{378, 379};
inline constexpr tAnimStateSet SET_306{306, 307};
inline constexpr tAnimStateSet SET_173{173, 672};
// 378 and 379 are in the range as well as in the list; setting a bit twice has no effect.
inline constexpr tAnimStateSet SET_156 = With(Range(376, 382), {156, 173, 249, 378, 379, 490, 507, 674, 593, 594});
inline constexpr tAnimStateSet SET_49{49, 244, 293, 680};
// The upper-body controller's shooting states, which count for the shooting sets too.
inline constexpr tAnimStateSet UPPER_BODY_SHOOTING{858, 861};
// Holds the ids of SET_49 except 244, so it is the narrower of the two.
inline constexpr tAnimStateSet SET_49_EXT{49, 293, 680};
// 762 to 769 is the upper half of SET_754, so those eight states pass both tests.
inline constexpr tAnimStateSet SET_291 = With(Range(762, 769), {291, 678, 679, 682});
// Overlaps SET_291 only in 291 and 678; neither set contains the other.
inline constexpr tAnimStateSet SET_291_EXT{291, 293, 678, 680};
inline constexpr tAnimStateSet SET_123{32, 123};
inline constexpr tAnimStateSet SET_316{316, 639};
inline constexpr tAnimStateSet SET_386{386, 387, 629, 630};
inline constexpr tAnimStateSet SET_53{53, 247, 805, 810};
inline constexpr tAnimStateSet SET_46{46, 229, 238, 258, 275, 282, 283};
inline constexpr tAnimStateSet SET_229{229, 258, 275};
// The hit reactions tested on the given state, and those tested on the current state.
inline constexpr tAnimStateSet SET_21{21, 33, 36, 149, 156, 249, 286, 287, 670, 674, 675};
inline constexpr tAnimStateSet SET_21_CURRENT = With(Range(376, 382), {593, 594, 306, 307});
inline constexpr tAnimStateSet SET_235{33, 149, 235, 259, 277, 670};
// Equals SET_235 plus 78 and 383.
inline constexpr tAnimStateSet SET_33{33, 78, 149, 235, 259, 277, 383, 670};
inline constexpr tAnimStateSet SET_661{69, 661};
inline constexpr tAnimStateSet SET_62{62,  65,  298, 302, 309, 467, 468, 613, 636, 637,
                                      638, 647, 652, 677, 723, 748, 871, 872, 874};
// Swaps 613 for 725. The other eighteen ids follow SET_62 when that list changes.
inline constexpr tAnimStateSet SET_62_ALT = With(Without(SET_62, {613}), {725});
inline constexpr tAnimStateSet SET_158{158, 160, 161};
// Differs from SET_158 only by 159.
inline constexpr tAnimStateSet SET_158_TO_161 = Range(158, 161);
inline constexpr tAnimStateSet SET_157{157, 317, 640, 641, 770};
inline constexpr tAnimStateSet SET_640{640, 641};
inline constexpr tAnimStateSet SET_746{648, 746};
inline constexpr tAnimStateSet SET_162{162, 318, 642, 643};
// Equals SET_157 plus 158 and 160. It is no subset of AIRBORNE, which lacks 157 and 770, so a
// state can count as falling without counting as airborne.
inline constexpr tAnimStateSet FALLING{157, 158, 160, 317, 640, 641, 770};
inline constexpr tAnimStateSet AIRBORNE{158, 160, 306, 307, 308, 316, 317, 318, 639, 640, 641, 642, 643, 690, 693};
// Each id here is also in AIRBORNE; this is its narrower form, without 306 to 308, 316 to 318, 690
// and 693.
inline constexpr tAnimStateSet AIRBORNE_RUN_JUMP = With(Range(639, 643), {158, 160});
// Falling and airborne also in these while the fall window event is active.
inline constexpr tAnimStateSet FALL_WINDOW{161, 746, 648};
inline constexpr tAnimStateSet SET_305{305, 461, 878};
inline constexpr tAnimStateSet SET_27{27, 67, 122};
inline constexpr tAnimStateSet SET_23{23, 24, 25, 26, 116, 117, 118, 119, 120, 724, 813};
inline constexpr tAnimStateSet SET_74{74, 438};
inline constexpr tAnimStateSet SET_593{593, 594};
inline constexpr tAnimStateSet SPECIAL_ATTACK{28,  128, 152, 153, 188, 222, 223, 290,
                                              375, 386, 387, 629, 630, 635, 681, 752};
// Contains SET_27 and SET_650 whole, and SET_23 apart from 724.
inline constexpr tAnimStateSet SET_22 =
    With(Range(22, 27) | Range(115, 120), {67, 122, 223, 251, 388, 650, 651, 722, 726, 797, 813, 880});
inline constexpr tAnimStateSet COMBO_FINISHER_GIVEN{65, 152, 159, 173, 188, 375, 386, 461, 629};
// The states that hold a zombie, and the hold states of the item and pickup checks.
inline constexpr tAnimStateSet HOLDING_ZOMBIE = SET_305;
inline constexpr tAnimStateSet HOLD_STATES{305, 461, 878, 816};
inline constexpr tAnimStateSet CAN_START_PIVOT =
    With(Range(62, 66) | Range(652, 654) | Range(748, 750) | Range(808, 810) | Range(872, 875),
         {27,  28,  69,  121, 136, 153, 161, 190, 222, 250, 286, 287, 301, 309, 310, 313, 318,
          375, 387, 458, 493, 526, 613, 630, 642, 643, 675, 677, 752, 799, 805, 880, 881});
// Gives 137, 138, 667, 669, 866 and 867.
inline constexpr tAnimStateSet ENTERING_OR_EXITING_VEHICLE = SET_137 | SET_138;
inline constexpr tAnimStateSet SIT_WITH_EVENT{663, 670, 675, 725};
// The previous main workspace's states that stop aiming.
inline constexpr tAnimStateSet AIM_BLOCKING_PREVIOUS{69, 123, 161, 173, 318};
inline constexpr tAnimStateSet AIM_AFTER_STRAFE_RUN{636, 652, 871, 874};

// Every fixed set above, for tools that walk them (the bench, the tests).
inline constexpr const tAnimStateSet* ALL_SETS[] = {
    &SET_224,
    &SET_646,
    &SET_611,
    &SET_604,
    &SET_605,
    &SET_595,
    &SET_467,
    &SET_491,
    &SET_37,
    &SET_37_EXT,
    &SET_752,
    &SET_152,
    &SET_686,
    &SET_137,
    &SET_138,
    &SET_803,
    &SET_298,
    &SET_636,
    &SET_636_B,
    &SET_650,
    &SET_302,
    &SET_652,
    &TURN_WHILE_MOVING,
    &SET_651,
    &SET_754,
    &SET_41,
    &SET_31,
    &SET_249,
    &SET_376,
    &SET_306,
    &SET_173,
    &SET_156,
    &SET_49,
    &SET_291,
    &SET_291_EXT,
    &SET_123,
    &SET_316,
    &SET_386,
    &SET_53,
    &SET_46,
    &SET_229,
    &SET_21,
    &SET_235,
    &SET_33,
    &SET_661,
    &SET_62,
    &SET_62_ALT,
    &SET_158,
    &SET_158_TO_161,
    &SET_157,
    &SET_640,
    &SET_746,
    &SET_162,
    &FALLING,
    &AIRBORNE,
    &AIRBORNE_RUN_JUMP,
    &SET_305,
    &SET_27,
    &SET_23,
    &SET_74,
    &SET_593,
    &SPECIAL_ATTACK,
    &SET_22,
    &CAN_START_PIVOT,
};

// ---- The NPC animation action status (26 values) ----
enum eNPCActionStatus : int32_t {
    // Values count up from 0 in the order written, so inserting a code in the middle renumbers
    // those after it.
    NPC_ACTION_NONE,
    NPC_ACTION_IDLE,
    NPC_ACTION_RUN,
    NPC_ACTION_LOCOMOTION,
    NPC_ACTION_MELEE,
    NPC_ACTION_DODGE,
    NPC_ACTION_CHARGE,
    NPC_ACTION_HITREACTION,
    NPC_ACTION_DEAD,
    NPC_ACTION_SHOOT,
    NPC_ACTION_SHOOTIDLE,
    NPC_ACTION_TAUNT,
    NPC_ACTION_CLEAROUT,
    NPC_ACTION_THROW,
    NPC_ACTION_BLOCK,
    NPC_ACTION_RELOAD,
    NPC_ACTION_PIVOT,
    NPC_ACTION_VULNERABLE,
    NPC_ACTION_VULNERABLE_HITREACT,
    NPC_ACTION_TRANSITION,
    NPC_ACTION_SCRIPTED,
    NPC_ACTION_WINDUP,
    NPC_ACTION_RELENT,
    NPC_ACTION_JUMP,
    NPC_ACTION_JUMPLOOP,
    NPC_ACTION_JUMPLANDING,
    // Has to stay last: its value, 26, is the number of codes before it.
    NUM_NPC_ACTION_STATUS
};

// ---- Event name hashes the queries look for ----
inline constexpr uint32_t EVENT_TURN_WHILE_RUN_JUMP = 0x70585f99u;
inline constexpr uint32_t EVENT_FALL_WINDOW = 0xa53d10d3u;
inline constexpr uint32_t EVENT_FREEFALL_ATTACK_END = 0xc156d99au;
inline constexpr uint32_t EVENT_FREEFALL_ATTACK_LAND = 0x61c00aa3u;
// This name and the five after it spell out their own value, so name and number have to change
// together.
inline constexpr uint32_t EVENT_0x86a1844b = 0x86a1844bu;
inline constexpr uint32_t EVENT_0x13896072 = 0x13896072u;
inline constexpr uint32_t EVENT_0x569d3993 = 0x569d3993u;
inline constexpr uint32_t EVENT_0x4d0ad4c9 = 0x4d0ad4c9u;
inline constexpr uint32_t EVENT_0x0aa4fba6 = 0x0aa4fba6u;
inline constexpr uint32_t EVENT_0xdb77fe17 = 0xdb77fe17u;
inline constexpr uint32_t EVENT_SIT_WINDOW = 0x9e9789fau;
inline constexpr uint32_t EVENT_AIM_ALLOWED = 0xa4662b7bu;
inline constexpr uint32_t EVENT_AIM_BLOCKED_UPPER_BODY = 0x2462df6eu;
inline constexpr uint32_t EVENT_GETUP_HITTABLE = 0xe66014adu;

}  // namespace animstatesets
