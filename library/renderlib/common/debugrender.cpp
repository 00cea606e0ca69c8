// The debug text drawer. Nothing is drawn until a render device exists, so text is dropped.
#include "library/renderlib/common/debugrender.h"

namespace {
bool gDebugTextDrawerExists = false;
}

bool CreateDebugTextDrawer() {
    gDebugTextDrawerExists = true;
    return true;
}

void DestroyDebugTextDrawer() { gDebugTextDrawerExists = false; }

bool DebugTextDrawerExists() { return gDebugTextDrawerExists; }

void DrawDebugText(float, float, const float*, float, const char*) {}
