// sgraphwrite: the sample state graph, the generated graphs and the viewport layouts.
#include "tools/sgraphwrite/sgraphwrite.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/animation/animstatenames.h"

namespace sgraphwrite {

namespace {

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length > 0) text.append(line, static_cast<size_t>(length) < sizeof(line) ? length : sizeof(line) - 1);
}

// The graph's text is built state by state; the size directives, which must come first, are written
// from the counts once every object is known.
class cGraphText {
public:
    void Object(int32_t depth, const char* className, const std::string& name) {
        ++mCounts[className];
        Indent(depth);
        Append(mBody, "%s %s\n", className, name.c_str());
        Indent(depth);
        mBody += "{\n";
    }
    void Property(int32_t depth, const char* name, const std::string& value) {
        Indent(depth + 1);
        Append(mBody, "%s = \"%s\"\n", name, value.c_str());
    }
    void Close(int32_t depth) {
        Indent(depth);
        mBody += "}\n";
    }
    void Comment(int32_t depth, const std::string& text) {
        Indent(depth);
        Append(mBody, "// %s\n", text.c_str());
    }
    std::string Finish(const char* title) const {
        std::string text;
        Append(text, "// %s\n// Written by sgraphwrite.\n\n", title);
        for (const auto& [className, count] : mCounts) Append(text, "#%s %d\n", className.c_str(), count);
        text += "\n";
        return text + mBody;
    }

private:
    void Indent(int32_t depth) { mBody.append(static_cast<size_t>(depth), '\t'); }
    std::map<std::string, int32_t> mCounts;
    std::string mBody;
};

std::string Number(int32_t value) { return std::to_string(value); }
std::string Decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f", value);
    return text;
}

// The state classes: the few kinds of state the game uses besides the generic one.
const char* StateClass(int32_t state) {
    if (std::strcmp(ANIMSTATE_NAMES[state], "NullState") == 0) return "cNullState";
    if (std::strncmp(ANIMSTATE_NAMES[state], "RemoteControl", 13) == 0) return "cRemoteControlAnimState";
    if (std::strncmp(ANIMSTATE_NAMES[state], "Tallowin", 8) == 0) return "cTallowinState";
    return "cGenericAnimState";
}

// Names in the files are hashes written as signed numbers.
int32_t SignedHash(const std::string& text) { return static_cast<int32_t>(HashName(text.c_str())); }

struct tLink {
    const char* mFrom;
    const char* mTo;
    const char* mTransitioner;
    double mBlendSeconds;  // 0: no blender of its own
    const char* mBlender = "cGenericBlender";
};

// The walk and run cycle of the sample graph, a weapon combo out of the combat idle and the cycle, the
// pick-up out of the idle and back, a boss's locomotion and the two remote-control states.
const tLink SAMPLE_LINKS[] = {
    {"CasualIdle", "IdleToWalk", "cImmediateTransitioner", 0.2},
    {"IdleToWalk", "Walk", "cGenericTransitioner", 0.0},
    {"Walk", "WalkToIdle", "cImmediateTransitioner", 0.15},
    {"WalkToIdle", "CasualIdle", "cGenericTransitioner", 0.0},
    {"CasualIdle", "IdleToRun", "cImmediateTransitioner", 0.2},
    {"IdleToRun", "Run", "cGenericTransitioner", 0.0},
    // A stand asked for during the start stops it where it is, as the walk's and the run's stops do:
    // else the start plays out into the run and carries the player metres past where he was to stand.
    {"IdleToRun", "CasualIdle", "cImmediateTransitioner", 0.15},
    {"Run", "RunToIdle", "cImmediateTransitioner", 0.15},
    {"RunToIdle", "CasualIdle", "cGenericTransitioner", 0.0},
    {"Walk", "Run", "cGenericFootTransitioner", 0.25},
    {"Run", "Walk", "cGenericFootTransitioner", 0.25},
    // The idle takes a swing through the combat idle at once: no one raises the flag a flag-held
    // transition waits for.
    {"CasualIdle", "CombatIdle", "cImmediateTransitioner", 0.2},
    {"CombatIdle", "AttackSequence", "cImmediateTransitioner", 0.1, "cWeaponActionBlender"},
    // A weapon's swing may start from the walk and run cycle too; not from its starts, so that the idle
    // still reaches the swing through the combat idle.
    {"Walk", "AttackSequence", "cImmediateTransitioner", 0.1, "cWeaponActionBlender"},
    {"WalkToIdle", "AttackSequence", "cImmediateTransitioner", 0.1, "cWeaponActionBlender"},
    {"Run", "AttackSequence", "cImmediateTransitioner", 0.1, "cWeaponActionBlender"},
    {"RunToIdle", "AttackSequence", "cImmediateTransitioner", 0.1, "cWeaponActionBlender"},
    {"AttackSequence", "CombatIdle", "cEventBasedTransitioner", 0.2},
    // A swing played to its end lets the player go back to the idle.
    {"AttackSequence", "CasualIdle", "cGenericTransitioner", 0.2},
    {"CombatIdle", "CasualIdle", "cGenericTransitioner", 0.2},
    {"CasualIdle", "Pickup", "cImmediateTransitioner", 0.2},
    {"Pickup", "CasualIdle", "cGenericTransitioner", 0.2},
    // The pivot turns the player on the spot, out of the idle or the run, and goes on to either. It
    // ends standing, so it starts a walk or a run as the idle does: the run logic asks a turn that has
    // played for the walk's start below run speed, the run's start above it.
    {"CasualIdle", "Pivot", "cImmediateTransitioner", 0.1},
    {"Run", "Pivot", "cImmediateTransitioner", 0.1},
    {"Pivot", "CasualIdle", "cGenericTransitioner", 0.1},
    {"Pivot", "IdleToWalk", "cImmediateTransitioner", 0.1},
    {"Pivot", "IdleToRun", "cImmediateTransitioner", 0.1},
    // The running jump (a vault): its rise, played to its end, goes into the air, and the air state to
    // the landing, which goes on to the idle or the run. The rise is entered only when asked for (the
    // default transition): a link into it from the idle or the run would tell the on-foot logic that a
    // running jump is on offer there, and an attack press would become a jump.
    {"RunJumpA", "RunJumpB", "cGenericTransitioner", 0.0},
    {"RunJumpB", "RunJumpC", "cGenericTransitioner", 0.1},
    {"RunJumpC", "CasualIdle", "cGenericTransitioner", 0.1},
    {"RunJumpC", "IdleToRun", "cImmediateTransitioner", 0.1},
    {"BastienLocomotion", "BastienMelee", "cImmediateTransitioner", 0.2, "cBossLocomotionBlender"},
    {"BastienMelee", "BastienLocomotion", "cGenericTransitioner", 0.2, "cBossLocomotionBlender"},
    // The boss's melee goes on to its clearout only once its one-shot transition flag is raised.
    {"BastienMelee", "BastienClearout", "cBoolTransitioner", 0.2},
    // The bare-handed attack's punch starts from the idle, the starts, the walk and run cycle, their
    // stops and the pivot, and, played to its end, goes back to the idle.
    {"CasualIdle", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"IdleToWalk", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"Walk", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"WalkToIdle", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"IdleToRun", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"Run", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"RunToIdle", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"Pivot", "LeftHaymaker", "cImmediateTransitioner", 0.1},
    {"LeftHaymaker", "CasualIdle", "cGenericTransitioner", 0.15},
    // A held weapon's swing asked for during the punch starts at once.
    {"LeftHaymaker", "AttackSequence", "cImmediateTransitioner", 0.1, "cWeaponActionBlender"},
    {"RemoteControlPing", "RemoteControlPong", "cRemoteControlAnimTransitioner", 0.0},
    {"RemoteControlPong", "RemoteControlPing", "cRemoteControlAnimTransitioner", 0.0},
};
// The combo's window: the attack may branch back to the idle while it plays, and the idle starts in
// step with it.
const char* const COMBO_EVENT = "ComboBranchOut";
const char* const FOOT_STATES[] = {"Walk", "Run"};
// The walk and run cycle's states: each plays its own animation (reference 0) through its chooser, as a
// state without a chooser plays nothing.
bool IsLocomotionState(const std::string& state) {
    for (const char* name : {"IdleToWalk", "Walk", "WalkToIdle", "IdleToRun", "Run", "RunToIdle"})
        if (state == name) return true;
    return false;
}

// The running jump's rise, air and landing: each plays its own animation once.
bool IsRunJumpState(const std::string& state) {
    return state == "RunJumpA" || state == "RunJumpB" || state == "RunJumpC";
}

// The survivors' run and the settle that ends it: the run carries a survivor by its root, and the
// settle's travel is what a survivor returning to its spot allows for.
bool IsSurvivorRunState(const std::string& state) { return state == "SRun" || state == "SRunToIdle"; }

// The states that play their own animation through a chooser of one entry: the walk and run cycle's,
// the survivors' run and settle, the attack sequence, whose swing window must play, and the hangman's
// noose windup.
bool IsHangmanNooseState(const std::string& state);
bool IsKCGunState(const std::string& state);
bool PlaysOwnAnimation(const std::string& state) {
    return IsLocomotionState(state) || IsSurvivorRunState(state) || state == "AttackSequence" || state == "LeftHaymaker" ||
           IsHangmanNooseState(state) || IsKCGunState(state) || IsRunJumpState(state);
}

// ---- The casual idle's feedback events ----
// A footstep sound over three frames (it plays in each of them), a hashed breath that plays half the
// time on its seeded chance, and a light camera shake, so that every run plays them.
void WriteSampleFeedbackEvents(cGraphText& graph) {
    graph.Object(2, "cAudioAnimEvent", "CasualIdle_Footstep");
    graph.Property(2, "Time", Number(1));
    graph.Property(2, "Duration", Number(2));
    graph.Property(2, "Type", "footstep");
    graph.Property(2, "AssetName", "SampleStep");
    graph.Property(2, "PlaybackPercentage", Number(100));
    graph.Close(2);
    graph.Object(2, "cHashAudioAnimEvent", "CasualIdle_Breath");
    graph.Property(2, "Time", Number(1));
    graph.Property(2, "Duration", Number(0));
    graph.Property(2, "Type", "vgasp");
    graph.Property(2, "AssetName", "SampleBreath");
    graph.Property(2, "PlaybackPercentage", Number(50));
    graph.Close(2);
    graph.Object(2, "cCameraShakeEvent", "CasualIdle_Shake");
    graph.Property(2, "Time", Number(2));
    graph.Property(2, "Duration", Number(0));
    graph.Property(2, "Light", "true");
    graph.Close(2);
}
// ---- End of the casual idle's feedback events ----

// A reference that plays its file once at 30 frames a second, left open for its events.
void OpenOneShotRef(cGraphText& graph, const std::string& name, const std::string& file) {
    graph.Object(1, "cAnimRef", name);
    graph.Property(1, "File", Number(SignedHash(file)));
    graph.Property(1, "DataRate", "30.0");
    graph.Property(1, "Looping", "false");
    graph.Property(1, "PhysicalStartSpeed", "STOP");
}

// A light blow of a hand (the right one unless named) over its frames; the kind names the attack's flag
// ("HandToHandAttack" or "WeaponAttack").
void WriteLightAttackWindow(cGraphText& graph, const std::string& name, int32_t time, int32_t duration,
                            const char* kind, const char* hand = "RightHand") {
    graph.Object(2, "cAttackEvent", name);
    graph.Property(2, "Time", Number(time));
    graph.Property(2, "Duration", Number(duration));
    graph.Property(2, "AttackName", "meleelight");
    graph.Property(2, "HitReactionName", "lightreaction1");
    graph.Property(2, hand, "true");
    graph.Property(2, kind, "true");
    graph.Close(2);
}

// ---- The casual idle's prop and combat events ----
// The idle's act window: its key and its length, the whole idle.
constexpr uint32_t IDLE_ACT_WINDOW_KEY = 428752543u;
constexpr int32_t IDLE_ACT_WINDOW_FRAMES = 1000;
// The idle every actor starts in plays its animation as its chooser's first choice (reference 0),
// once, with an attack window, a traffic cone's spawn, a release and a limb IK window, so that every run
// plays them on the actors it drives. The cone has no body, so the menu's crates still touch the ground
// first.
// False, writing nothing, for the other states.
bool WriteSampleEventRef(cGraphText& graph, const std::string& state) {
    if (state != "CasualIdle") return false;
    OpenOneShotRef(graph, "0", state + "_Anim.anm");
    // The window in which a standing actor may act on what it faces: without it the on-foot logic
    // turns an idle player to a target he already faces, press after press, and never uses it.
    graph.Object(2, "cAnimEvent", Number(static_cast<int32_t>(IDLE_ACT_WINDOW_KEY)));
    graph.Property(2, "Time", Number(0));
    graph.Property(2, "Duration", Number(IDLE_ACT_WINDOW_FRAMES));
    graph.Close(2);
    WriteLightAttackWindow(graph, "CasualIdle_Attack", 1, 3, "HandToHandAttack");
    graph.Object(2, "cSpawnDynamicPropEvent", "CasualIdle_SpawnCone");
    graph.Property(2, "Time", Number(2));
    graph.Property(2, "Duration", Number(0));
    graph.Property(2, "PropName", "SampleTrafficCone");
    graph.Close(2);
    graph.Object(2, "cReleaseEvent", "CasualIdle_Release");
    graph.Property(2, "Time", Number(3));
    graph.Property(2, "Duration", Number(0));
    graph.Close(2);
    // The hands reach with their limb IK while the attack window plays.
    graph.Object(2, "cIKEnableEvent", "CasualIdle_HandIK");
    graph.Property(2, "Time", Number(1));
    graph.Property(2, "Duration", Number(3));
    graph.Property(2, "EnableLeftHand", "true");
    graph.Property(2, "EnableRightHand", "true");
    graph.Close(2);
    WriteSampleFeedbackEvents(graph);
    graph.Close(1);
    return true;
}
// ---- End of the casual idle's events ----

// ---- The attack sequence's swing ----
// A held weapon's action plays the attack sequence: its attack window (frames 1 to 4, the arm's
// swing) sweeps the weapon in the right hand through what stands at the actor's front right.
const char* const SWING_START_EVENT = "AttackSequence_Start";
// The turn warpers' window event, which opens at the start of the player's pivot.
constexpr uint32_t TURN_WINDOW_KEY = 0x4c0a0cfau;
// The bare-handed punch's start and its attack window: the left hand, from its sweep in from the side
// to its reach straight ahead (frames 2 to 7).
const char* const PUNCH_START_EVENT = "LeftHaymaker_Start";
// The chef's melee plays the same punch, with its own window: his blow reaches the player in front.
void WriteSamplePunchWindow(cGraphText& graph, const std::string& name) {
    if (name == "BastienMelee_Anim") {
        WriteLightAttackWindow(graph, "BastienMelee_Punch", 2, 5, "HandToHandAttack", "LeftHand");
        return;
    }
    if (name != "LeftHaymaker_Anim") return;
    graph.Object(2, "cAnimEvent", PUNCH_START_EVENT);
    graph.Property(2, "Time", Number(0));
    graph.Property(2, "Duration", Number(0));
    graph.Close(2);
    WriteLightAttackWindow(graph, "LeftHaymaker_Punch", 2, 5, "HandToHandAttack", "LeftHand");
}
void WriteSampleSwingWindow(cGraphText& graph, const std::string& name) {
    WriteSamplePunchWindow(graph, name);
    if (name != "AttackSequence_Anim") return;
    graph.Object(2, "cAnimEvent", SWING_START_EVENT);
    graph.Property(2, "Time", Number(0));
    graph.Property(2, "Duration", Number(0));
    graph.Close(2);
    WriteLightAttackWindow(graph, "AttackSequence_Swing", 1, 3, "WeaponAttack");
}
// ---- End of the attack sequence's swing ----

void WriteTuning(cGraphText& graph, int32_t depth, int32_t values) {
    for (int32_t i = 0; i < values; ++i) graph.Property(depth, ("Tuning" + Number(i)).c_str(), Decimal(0.125 * i));
}

void WriteAnimRef(cGraphText& graph, const std::string& name, int32_t events, bool footFalls, int32_t tuning,
                  const char* window = nullptr, const std::string& refName = std::string()) {
    graph.Object(1, "cAnimRef", refName.empty() ? name : refName);
    graph.Property(1, "File", Number(SignedHash(name + ".anm")));
    graph.Property(1, "DataRate", "30.0");
    graph.Property(1, "Looping", footFalls ? "true" : "false");
    graph.Property(1, "PhysicalStartSpeed", footFalls ? "WALK" : "STOP");
    WriteTuning(graph, 1, tuning);
    for (int32_t i = 0; i < events; ++i) {
        const bool step = footFalls || i % 2 == 0;
        graph.Object(2, step ? "cFootFallEvent" : "cAudioAnimEvent", name + (step ? "_Step" : "_Sound") + Number(i));
        graph.Property(2, "Time", Number(4 + 8 * i));
        graph.Property(2, "Duration", Number(2));
        graph.Property(2, step ? "Foot" : "Sound", step ? Number(i % 2) : Number(SignedHash(name + "_sfx")));
        WriteTuning(graph, 2, tuning);
        graph.Close(2);
        // The walk and run cycles' foot falls are heard: each a footstep of one frame, which the
        // audio-visual manager also turns into a player's print.
        if (footFalls) {
            graph.Object(2, "cAudioAnimEvent", name + "_Footstep" + Number(i));
            graph.Property(2, "Time", Number(4 + 8 * i));
            graph.Property(2, "Duration", Number(0));
            graph.Property(2, "Type", "footstep");
            graph.Property(2, "AssetName", "SampleStep");
            graph.Property(2, "PlaybackPercentage", Number(100));
            graph.Close(2);
        }
    }
    if (window != nullptr) {
        graph.Object(2, "cAnimEvent", window);
        graph.Property(2, "Time", Number(6));
        graph.Property(2, "Duration", Number(10));
        graph.Close(2);
    }
    WriteSampleSwingWindow(graph, name);
    graph.Close(1);
}

// ---- The zombies' swing ----
// The zombies' state holds the reference of the swing their attacks play ("zombie_attack" in their
// bank), with its blow: an attack window of one frame, 0.4 s into the 0.8 s swing. Nothing for the
// other states.
void WriteSampleZombieSwing(cGraphText& graph, const std::string& state) {
    if (state != "Zombie") return;
    OpenOneShotRef(graph, "zombie_attack", "zombie_attack");
    WriteLightAttackWindow(graph, "Zombie_Blow", 12, 0, "HandToHandAttack");
    graph.Close(1);
}
// ---- End of the zombies' swing ----

// ---- The hangman's noose windup ----
// His club-to-noose swap plays once, with the window in which the club leaves his hand; his twirl plays
// once with the rope's link (one frame, so that it links once) and then its in-use window, so that his windup swings the noose. Each is its
// chooser's one choice (reference 0). The windows are named by the hashes his logic waits on.
bool IsHangmanNooseState(const std::string& state) {
    return state == "HangmanClubToNoose" || state == "HangmanNooseTwirl";
}
void WriteSampleHangmanNoose(cGraphText& graph, const std::string& state) {
    if (!IsHangmanNooseState(state)) return;
    constexpr uint32_t NOOSE_TAKEN_KEY = 0x75d42df7u;
    constexpr uint32_t ROPE_LINKED_KEY = 0xb06e94acu;
    constexpr uint32_t ROPE_IN_USE_KEY = 0x50717cbbu;
    const auto window = [&graph](uint32_t key, int32_t time, int32_t duration) {
        graph.Object(2, "cAnimEvent", Number(static_cast<int32_t>(key)));
        graph.Property(2, "Time", Number(time));
        graph.Property(2, "Duration", Number(duration));
        graph.Close(2);
    };
    OpenOneShotRef(graph, "0", state + "_Anim.anm");
    if (state == "HangmanClubToNoose") {
        window(NOOSE_TAKEN_KEY, 2, 4);
    } else {
        window(ROPE_LINKED_KEY, 1, 0);
        window(ROPE_IN_USE_KEY, 3, 2);
    }
    graph.Close(1);
}
// ---- End of the hangman's noose windup ----

// ---- KC's gun ----
// His holster and draw each play once, with the window in which the gun leaves or reaches his hand; his
// logic hides or shows the gun on it. Each is its chooser's one choice (reference 0).
bool IsKCGunState(const std::string& state) { return state == "KCHolsterGun" || state == "KCUnholsterGun"; }
void WriteSampleKCGun(cGraphText& graph, const std::string& state) {
    if (!IsKCGunState(state)) return;
    constexpr uint32_t GUN_AWAY_KEY = 0xbbce023du;
    constexpr uint32_t GUN_IN_HAND_KEY = 0x9d97e1feu;
    OpenOneShotRef(graph, "0", state + "_Anim.anm");
    graph.Object(2, "cAnimEvent",
                 Number(static_cast<int32_t>(state == "KCHolsterGun" ? GUN_AWAY_KEY : GUN_IN_HAND_KEY)));
    graph.Property(2, "Time", Number(2));
    graph.Property(2, "Duration", Number(4));
    graph.Close(2);
    graph.Close(1);
}
// ---- End of KC's gun ----

// ---- The survivors' idle's and the player's pivot's warpers ----
// The survivors' idle turns a survivor to its desired heading over its first 20 frames, and plays at a
// speed of its own, so that survivors idling side by side drift apart; the player's pivot turns the
// player to its desired heading. The animation is the chooser's first choice (reference 0). Nothing for
// the other states.
void WriteSampleWarpers(cGraphText& graph, const std::string& state) {
    if (state == "Pivot") {
        // The player's pivot turns it to the heading its run asked for over its first 8 frames.
        OpenOneShotRef(graph, "0", state + "_Anim.anm");
        graph.Object(2, "cTurnWarperSyncEvent", Number(static_cast<int32_t>(TURN_WINDOW_KEY)));
        graph.Property(2, "Time", Number(0));
        graph.Property(2, "Duration", Number(8));
        graph.Close(2);
        graph.Close(1);
        graph.Object(1, "cRandomChooser", state + "Choice");
        graph.Close(1);
        graph.Object(1, "cTurnWarper", state + "Turn");
        graph.Close(1);
        return;
    }
    if (state != "SIdle") return;
    OpenOneShotRef(graph, "0", state + "_Anim.anm");
    graph.Object(2, "cTurnWarperSyncEvent", Number(static_cast<int32_t>(TURN_WINDOW_KEY)));
    graph.Property(2, "Time", Number(0));
    graph.Property(2, "Duration", Number(20));
    graph.Close(2);
    graph.Close(1);
    graph.Object(1, "cRandomChooser", state + "Choice");
    graph.Close(1);
    graph.Object(1, "cDesyncTimeWarper", state + "Desync");
    graph.Close(1);
    graph.Object(1, "cTurnWarper", state + "Turn");
    graph.Close(1);
}
// ---- End of the survivors' idle's and the player's pivot's warpers ----

// ---- The survivors' idle's pose warpers ----
// A survivor idling turns its head towards what it looks at.
void WriteSamplePoseWarpers(cGraphText& graph, const std::string& state) {
    if (state != "SIdle") return;
    graph.Object(1, "cSurvivorHeadTrackingPoseWarper", state + "Head");
    graph.Close(1);
}
// ---- End of the survivors' idle's pose warpers ----

// ---- The sample states' choosers ----
// The casual idle picks by the actor's outfit: its last chooser, which the state keeps, is a category
// chooser whose outfit entry (1, every actor's at the start) leads to the group after it, where a
// linear chooser over the run speed leads on to an empty group, so that the state plays its own first
// animation (reference 0); the default entry (0) names that animation directly. The survivors' idle
// picks its animation by a per-NPC random draw, the boss's locomotion by his chosen locomotion
// definition. Nothing for the other states.
void WriteSampleChoosers(cGraphText& graph, const std::string& state) {
    const auto entry = [&](const char* kind, const std::string& name, int32_t anim, const std::string& value) {
        graph.Object(2, kind, name);
        graph.Property(2, "Anim", Number(anim));
        graph.Property(2, "Value", value);
        graph.Close(2);
    };
    if (state == "CasualIdle") {
        graph.Object(1, "cCategoryChooser", state + "ByOutfit");
        graph.Property(1, "ChooserType", "CLOTHING");
        entry("cChooserEntryInt", state + "Default", 0, "0");
        entry("cChooserEntryInt", state + "Outfit", 1, "1");
        graph.Close(1);
        graph.Object(1, "cAnimGroup", "1");
        graph.Object(2, "cLinearChooser", state + "BySpeed");
        graph.Property(2, "ChooserType", "RUNSPEED");
        graph.Object(3, "cChooserEntryFloat", state + "Standing");
        graph.Property(3, "Anim", Number(2));
        graph.Property(3, "Value", Decimal(0.0));
        graph.Close(3);
        graph.Close(2);
        graph.Object(2, "cAnimGroup", "2");
        graph.Close(2);
        graph.Close(1);
    } else if (PlaysOwnAnimation(state)) {
        // One entry, drawn per NPC so that no random stream is spent: the state's own animation.
        graph.Object(1, "cRandomChooser", state + "Only");
        graph.Property(1, "Dice", "PERNPC");
        entry("cChooserEntryFloat", state + "Cycle", 0, Decimal(1.0));
        graph.Close(1);
    } else if (state == "BastienLocomotion") {
        // The boss's locomotion plays by the id of the definition his mover chooses; the sample bank
        // has one animation for the state, which every id of the chef's five definitions names.
        graph.Object(1, "cCategoryChooser", state + "ByLocoDef");
        graph.Property(1, "ChooserType", "BOSSLOCOMOTION");
        for (int32_t id = 0; id < 5; ++id) entry("cChooserEntryInt", state + "LocoDef" + Number(id), 0, Number(id));
        graph.Close(1);
    } else if (state == "SIdle") {
        graph.Object(1, "cRandomChooser", state + "PerNPC");
        graph.Property(1, "Dice", "PERNPC");
        entry("cChooserEntryFloat", state + "Stand", 0, Decimal(1.0));
        graph.Close(1);
    }
}
// ---- End of the sample states' choosers ----

}  // namespace

std::string SampleStateGraph() {
    cGraphText graph;
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        const std::string name = ANIMSTATE_NAMES[state];
        graph.Object(0, StateClass(state), Number(state));
        graph.Comment(1, name);
        bool cycle = false;
        for (const tLink& link : SAMPLE_LINKS) cycle = cycle || name == link.mFrom;
        if (cycle) {
            bool foot = false;
            for (const char* footState : FOOT_STATES) foot = foot || name == footState;
            const bool combo = name == "AttackSequence" || name == "CombatIdle";
            // The pivot's animation is its warpers' reference.
            if (name != "Pivot" && !WriteSampleEventRef(graph, name))
                WriteAnimRef(graph, name + "_Anim", foot ? 2 : 0, foot, 0, combo ? COMBO_EVENT : nullptr,
                             PlaysOwnAnimation(name) ? "0" : "");
            for (const tLink& link : SAMPLE_LINKS) {
                if (name != link.mFrom) continue;
                const std::string transitioner = link.mTransitioner;
                graph.Object(1, link.mTransitioner, name + "To" + link.mTo);
                graph.Property(1, "Dest", Number(FindAnimStateNoCase(link.mTo)));
                if (transitioner == "cEventBasedTransitioner") {
                    graph.Property(1, "Event", Number(SignedHash(COMBO_EVENT)));
                    graph.Property(1, "DestinationEvent", Number(SignedHash(COMBO_EVENT)));
                    graph.Property(1, "SyncWithDest", "true");
                } else if (std::string(link.mTo) == "AttackSequence" || std::string(link.mTo) == "LeftHaymaker") {
                    // A swing or a punch starts at its beginning, whatever time its workspace held before.
                    graph.Property(1, "SyncWithDest", "false");
                    graph.Property(1, "UseDestEvent", "true");
                    graph.Property(1, "DestEvent", Number(SignedHash(std::string(link.mTo) == "AttackSequence"
                                                                         ? SWING_START_EVENT
                                                                         : PUNCH_START_EVENT)));
                } else if (std::string(link.mTo) == "Pivot") {
                    // A pivot starts at its beginning, where its turn window opens: its workspace may
                    // still hold the end of the pivot before, and a pivot begun there would not turn.
                    graph.Property(1, "SyncWithDest", "false");
                    graph.Property(1, "UseDestEvent", "true");
                    graph.Property(1, "DestEvent", Number(static_cast<int32_t>(TURN_WINDOW_KEY)));
                } else if (transitioner == "cImmediateTransitioner" || transitioner == "cBoolTransitioner") {
                    graph.Property(1, "SyncWithDest", "false");
                    graph.Property(1, "UseDestEvent", "false");
                }
                graph.Close(1);
                if (link.mBlendSeconds <= 0.0) continue;
                const std::string blender = link.mBlender;
                graph.Object(1, link.mBlender, name + "Blend" + link.mTo);
                graph.Property(1, "Dest", Number(FindAnimStateNoCase(link.mTo)));
                if (blender == "cGenericBlender") {
                    graph.Property(1, "Duration", Decimal(link.mBlendSeconds));
                } else if (blender == "cBossLocomotionBlender") {
                    for (const char* set : {"IdleIdle", "IdlePivot", "PivotIdle", "RunRun", "IdleRun", "RunIdle"})
                        graph.Property(1, (std::string(set) + "Duration").c_str(), Decimal(link.mBlendSeconds));
                }
                graph.Close(1);
            }
        }
        // The run loops; the settle plays once.
        if (IsSurvivorRunState(name)) WriteAnimRef(graph, name + "_Anim", 0, name == "SRun", 0, nullptr, "0");
        WriteSampleWarpers(graph, name);
        WriteSamplePoseWarpers(graph, name);
        WriteSampleZombieSwing(graph, name);
        WriteSampleHangmanNoose(graph, name);
        WriteSampleKCGun(graph, name);
        if (name == "CasualIdle") {
            // Walking on into a run is how the idle reaches the run, not through the idle-to-run start.
            graph.Object(1, "cTransitionHint", "CasualIdleRunByWalking");
            graph.Property(1, "Dest", Number(FindAnimStateNoCase("Run")));
            graph.Property(1, "Next", Number(FindAnimStateNoCase("IdleToWalk")));
            graph.Close(1);
        }
        if (name == "RunJumpB") {
            // The fall logic asks for the air state for as long as the jump lasts: asked for itself, it
            // lands once its animation has played.
            graph.Object(1, "cTransitionHint", "RunJumpBLands");
            graph.Property(1, "Dest", Number(FindAnimStateNoCase("RunJumpB")));
            graph.Property(1, "Next", Number(FindAnimStateNoCase("RunJumpC")));
            graph.Close(1);
        }
        if (name == "TallowinBegin") {
            // It writes no destination: it leads to state 0.
            graph.Object(1, "cTallowinTransitioner", name + "ToFirst");
            graph.Close(1);
        }
        if (name == "CasualIdle") {
            // The idle picks one of two fidgets.
            graph.Object(1, "cRandomChooser", "CasualIdleFidgets");
            for (int32_t i = 0; i < 2; ++i) {
                graph.Object(2, "cChooserEntryFloat", "CasualIdleFidget" + Number(i));
                graph.Property(2, "Value", Decimal(0.5 + 0.25 * i));
                graph.Close(2);
            }
            graph.Close(1);
        }
        WriteSampleChoosers(graph, name);
        graph.Close(0);
    }
    return graph.Finish("The sample state graph: every animation state, and a walk and run cycle.");
}

const int32_t ACTOR_GRAPH_MAIN_STATES[10] = {62, 677, 179, 375, 467, 27, 251, 388, 663, 78};
const int32_t ACTOR_GRAPH_FACIAL_STATES[8] = {139, 140, 141, 143, 144, 145, 148, 151};
const int32_t ACTOR_GRAPH_HAND_STATES[8] = {205, 206, 207, 209, 215, 216, 253, 288};

namespace {

struct tStateGroup {
    const int32_t* mStates;
    int32_t mCount;
};
const tStateGroup ACTOR_GRAPH_GROUPS[] = {
    {ACTOR_GRAPH_MAIN_STATES, 10}, {ACTOR_GRAPH_FACIAL_STATES, 8}, {ACTOR_GRAPH_HAND_STATES, 8}};

const tStateGroup* ActorGroupOf(int32_t state) {
    for (const tStateGroup& group : ACTOR_GRAPH_GROUPS)
        for (int32_t i = 0; i < group.mCount; ++i)
            if (group.mStates[i] == state) return &group;
    return nullptr;
}

}  // namespace

std::vector<std::string> ActorGraphAnimationFiles() {
    std::vector<std::string> files;
    for (const tStateGroup& group : ACTOR_GRAPH_GROUPS)
        for (int32_t i = 0; i < group.mCount; ++i)
            files.push_back(std::string(ANIMSTATE_NAMES[group.mStates[i]]) + "_Anim.anm");
    return files;
}

std::string ActorStateGraph() {
    cGraphText graph;
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        const std::string name = ANIMSTATE_NAMES[state];
        graph.Object(0, StateClass(state), Number(state));
        graph.Comment(1, name);
        if (const tStateGroup* group = ActorGroupOf(state)) {
            // Numbered 1, the animation a state's chooser names first.
            graph.Object(1, "cAnimRef", "1");
            graph.Property(1, "File", Number(SignedHash(name + "_Anim.anm")));
            graph.Property(1, "DataRate", "30.0");
            graph.Property(1, "Looping", "true");
            graph.Close(1);
            for (int32_t i = 0; i < group->mCount; ++i) {
                const int32_t to = group->mStates[i];
                if (to == state) continue;
                graph.Object(1, "cImmediateTransitioner", name + "To" + ANIMSTATE_NAMES[to]);
                graph.Property(1, "Dest", Number(to));
                graph.Property(1, "SyncWithDest", "false");
                graph.Property(1, "UseDestEvent", "false");
                graph.Close(1);
            }
        }
        graph.Close(0);
    }
    return graph.Finish("The actor graph: every animation state, and the actor tests' three groups of states.");
}

std::string GeneratedStateGraph(const tGraphShape& shape) {
    cGraphText graph;
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        const std::string name = ANIMSTATE_NAMES[state];
        graph.Object(0, StateClass(state), Number(state));
        graph.Comment(1, name);
        for (int32_t i = 0; i < shape.mAnimRefsPerState; ++i)
            WriteAnimRef(graph, name + "_Anim" + Number(i), shape.mEventsPerAnimRef, false, shape.mTuningValues);
        const int32_t next = (state + 1) % ANIMSTATE_MAX;
        for (int32_t i = 0; i < shape.mTransitionersPerState; ++i) {
            graph.Object(1, "cGenericTransitioner", name + "ToNext" + (i > 0 ? Number(i) : ""));
            graph.Property(1, "Dest", Number((next + 97 * i) % ANIMSTATE_MAX));
            graph.Property(1, "UseDestEvent", "false");
            WriteTuning(graph, 1, shape.mTuningValues);
            graph.Close(1);
        }
        graph.Object(1, "cGenericBlender", name + "BlendNext");
        graph.Property(1, "Dest", Number(next));
        graph.Property(1, "Duration", Decimal(0.2));
        WriteTuning(graph, 1, shape.mTuningValues);
        graph.Close(1);
        graph.Close(0);
    }
    return graph.Finish("A generated state graph.");
}

std::string SampleViewports() {
    struct tLayout {
        const char* mName;
        double mY;
        double mHeight;
        double mAspect;
    };
    // A letterboxed layout shows a 16:9 band across a narrower screen.
    const double wide = 16.0 / 9.0;
    const tLayout layouts[] = {
        {"MainView_16x9", 0.0, 1.0, wide},
        {"MainView_16x10", 0.0, 1.0, 1.6},
        {"MainView_4x3", 0.0, 1.0, 4.0 / 3.0},
        {"MainView_5x4", 0.0, 1.0, 1.25},
        {"MainView_16x10_16x9_Letterbox", (1.0 - 1.6 / wide) / 2.0, 1.6 / wide, wide},
        {"MainView_4x3_16x9_Letterbox", (1.0 - (4.0 / 3.0) / wide) / 2.0, (4.0 / 3.0) / wide, wide},
        {"MainView_5x4_16x9_Letterbox", (1.0 - 1.25 / wide) / 2.0, 1.25 / wide, wide},
    };
    std::string text = "// The screen layouts of the main view, one per display shape.\n// Written by sgraphwrite.\n\n";
    for (const tLayout& layout : layouts) {
        Append(text, "cViewportShape %s\n{\n", layout.mName);
        Append(text, "\tX = \"0.0\"\n\tY = \"%.6f\"\n\tWidth = \"1.0\"\n\tHeight = \"%.6f\"\n\tAspect = \"%.6f\"\n}\n",
               layout.mY, layout.mHeight, layout.mAspect);
    }
    return text;
}

int Run(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
        std::fprintf(stderr, "usage: sgraphwrite sample <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::pair<const char*, std::string> files[] = {{"sgraph.txt", SampleStateGraph()},
                                                         {"viewport.txt", SampleViewports()}};
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "sgraphwrite: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace sgraphwrite
