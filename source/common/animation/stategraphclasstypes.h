// The object type of each class of the state-graph class table, for code that makes or sizes a class's
// objects outside the table's arrays: it follows the table when a class gets its own type.
#pragma once

#include <cstdint>

#include "source/common/animation/actiontreatment.h"
#include "source/common/animation/animblenders.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animtransitioners.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/viewportshape.h"

template <int32_t CLASS>
struct tStateGraphClassType;
#define STATE_GRAPH_CLASS_TYPE(name, lookup, category, type) \
    template <>                                              \
    struct tStateGraphClassType<CLASS_##name> {              \
        using tType = type;                                  \
    };
STATE_GRAPH_CLASSES(STATE_GRAPH_CLASS_TYPE)
#undef STATE_GRAPH_CLASS_TYPE
