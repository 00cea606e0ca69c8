// The services the scene drives each frame announce their calls here, so that the order they run in
// can be observed (the frame-order tests install a recorder; nothing is recorded otherwise).
#pragma once

using tServiceCallHook = void (*)(const char* name);
extern tServiceCallHook gServiceCallHook;

inline void TraceServiceCall(const char* name) {
    if (gServiceCallHook) gServiceCallHook(name);
}
