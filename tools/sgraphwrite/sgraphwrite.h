// sgraphwrite: state-graph texts of our own for the sample data, the tests, the fuzz seeds and the
// reader's benchmark. Every graph defines all 891 states under their numbers, each class's objects
// announced by a size directive before the first of them.
#pragma once

#include <cstdint>
#include <string>

namespace sgraphwrite {

// The sample graph: the 891 states, a small walk and run cycle of animation references with foot
// falls and sounds, the transitioners and blenders between its states, and a random chooser.
std::string SampleStateGraph();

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
