// sgraphwrite: state-graph texts of our own for the sample data, the tests, the fuzz seeds and the
// reader's benchmark. Every graph defines all 891 states under their numbers, each class's objects
// announced by a size directive before the first of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sgraphwrite {

// The sample graph: the 891 states, a small walk and run cycle of animation references with foot
// falls and sounds, the transitioners and blenders between its states, and a random chooser.
std::string SampleStateGraph();

// The actor graph of the actor tests: the 891 states; one looping animation reference numbered 1 (its
// file "<state>_Anim.anm") in each of the states below, and an immediate transitioner from each of them to every other
// of its group, so that a request reaches any state of the group at the next update. The groups: the main controller's
// CasualIdle 62, SIdle 677, GiveObject 179, Kick 375, Pivot 467, AttackSequence 27, HeavyWeaponAttack 251,
// LightWeaponAttack 388, SDead 663 and Dead 78; the facial controller's F_Ambient 139, F_ChildAmbient 140,
// F_Dead 141, F_FightFace 143, F_LargeSkeleton 144, F_LongCloak 145, F_Tiger 148 and FF_Ambient 151; the
// hand controller's H_ChildIdle 205, H_Deviant 206, H_FistPose 207, H_FrontStruggle 209, H_HoldProp 215,
// H_Idle 216, HF_Idle 253 and HKC_Idle 288.
std::string ActorStateGraph();
// The state groups of the actor graph, and the animation file names (hashed "<state>_Anim.anm") its
// references play, in state order of the groups.
extern const int32_t ACTOR_GRAPH_MAIN_STATES[10];
extern const int32_t ACTOR_GRAPH_FACIAL_STATES[8];
extern const int32_t ACTOR_GRAPH_HAND_STATES[8];
std::vector<std::string> ActorGraphAnimationFiles();

// A graph for measuring the reader and the transition table: every state with this many animation
// references, each with this many events, this many transitioners (the first to the next state, the
// others spread over the graph) and one blender, every object with a few properties and this many
// tuning values besides.
struct tGraphShape {
    int32_t mAnimRefsPerState = 7;
    int32_t mEventsPerAnimRef = 2;
    int32_t mTuningValues = 0;
    int32_t mTransitionersPerState = 1;
};
std::string GeneratedStateGraph(const tGraphShape& shape);

// "viewport.txt": the seven layouts of the main view, by the names the render view asks for.
std::string SampleViewports();

// "sample <folder>" writes "sgraph.txt" and "viewport.txt" into the folder; 0 on success.
int Run(int argc, char** argv);

}  // namespace sgraphwrite
