// What the render fuzz targets share: one render object on the null device for the whole run.
#pragma once

#include "fuzz/fuzzsupport.h"
#include "library/renderlib/common/renderobject.h"

namespace fuzzsupport {

// Made at the first call, quietly; a run without it stops at once.
inline cSubmitRender& NullRenderObject() {
    static const bool created = [] {
        QuietStart();
        cSubmitRender::Instance().Clear();
        return CreateRenderObject();
    }();
    if (!created) __builtin_trap();
    return cSubmitRender::Instance();
}

}  // namespace fuzzsupport
