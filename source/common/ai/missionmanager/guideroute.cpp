// The guide route table and its search.
#include "source/common/ai/missionmanager/mission.h"

namespace {

// A table row: the level ids in walking order, then how many are set. The count is typed by hand
// and must match the list, because Init copies just that many.
struct tRouteLevels {
    int32_t mLevels[cGuideRoute::MAX_LEVELS];
    int32_t mCount;
};

// clang-format off
constexpr tRouteLevels ROUTES[] = {
    {{39, 29, 42}, 3},            {{36, 40, 39, 29}, 4},        {{39, 29}, 2},
    {{36, 40, 39, 1, 2, 42}, 6},  {{2, 29}, 2},                 {{34, 42, 29}, 3},
    {{2, 1, 29}, 3},              {{2, 42, 29}, 3},             {{2, 42, 34}, 3},
    {{38, 47, 29}, 3},            {{35, 29}, 2},                {{33, 29}, 2},
    {{28, 29}, 2},                {{43, 12, 6, 29}, 4},         {{38, 47, 28, 39, 40, 36}, 6},
    {{47, 46}, 2},                {{12, 46}, 2},                {{12, 47, 28, 46}, 4},
    {{6, 29}, 2},                 {{38, 47, 12, 6}, 4},         {{1, 46}, 2},
    {{29, 46}, 2},                {{42, 46}, 2},                {{39, 46}, 2},
    {{29, 6, 12, 30}, 4},         {{46, 30}, 2},                {{29, 37}, 2},
    {{28, 39, 1}, 3},             {{14, 18}, 2},
};
// clang-format on
constexpr int32_t NUM_ROUTES = static_cast<int32_t>(sizeof(ROUTES) / sizeof(ROUTES[0]));
// Init writes one slot per row with no bound test, so added rows need room in mRoutes too.
static_assert(NUM_ROUTES == 29, "the guide route table fills 29 routes");
static_assert(sizeof(cGuideRoute::tRoute) == 28, "a route record is six level ids and a count");

}  // namespace

// The count restarts at zero, so a second call rebuilds the table instead of appending to it.
void cGuideRoute::Init() {
    mCount = 0;
    for (const tRouteLevels& levels : ROUTES) {
        tRoute& route = mRoutes[mCount++];
        route = tRoute{};
        for (int32_t i = 0; i < levels.mCount; ++i) route.mLevels[i] = levels.mLevels[i];
        route.mCount = levels.mCount;
    }
}

// The first matching row wins, not the shortest, so row order matters: 2 to 29 gives {2, 29}
// before {2, 1, 29} is reached. out is untouched when nothing matches.
bool cGuideRoute::FindForward(int32_t from, int32_t to, tRoute& out) const {
    for (int32_t r = 0; r < mCount; ++r) {
        const tRoute& route = mRoutes[r];
        for (int32_t j = 0; j < route.mCount; ++j) {
            if (route.mLevels[j] != from) continue;
            for (int32_t k = j + 1; k < route.mCount; ++k) {
                if (route.mLevels[k] != to) continue;
                out = tRoute{};
                for (int32_t i = j; i <= k; ++i) out.mLevels[i - j] = route.mLevels[i];
                out.mCount = k - j + 1;
                return true;
            }
        }
    }
    return false;
}

// Rows are stored one way and walked both ways. From 29 to 36 no row runs forward, so 36, 40, 39,
// 29 is found and reversed to 29, 39, 40, 36. Equal levels give an empty route.
cGuideRoute::tRoute cGuideRoute::FindRoute(int32_t from, int32_t to) const {
    tRoute route;
    if (!IsArea(from) || !IsArea(to)) return route;
    if (FindForward(from, to, route)) return route;
    if (!FindForward(to, from, route)) return tRoute{};
    for (int32_t i = 0, j = route.mCount - 1; i < j; ++i, --j) {
        const int32_t level = route.mLevels[i];
        route.mLevels[i] = route.mLevels[j];
        route.mLevels[j] = level;
    }
    return route;
}
