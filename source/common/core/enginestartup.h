// The engine layer's start-up and shutdown in their fixed orders, the job threads, and the build
// identity the game shows (the changelist from "cl.txt" and the build id line).
#pragma once

#include <cstddef>
#include <cstdint>

class cRatingSystem;

// False only when no primary heap could be had; the process then ends.
bool EngineStartup();
void EngineShutdown();

// The settings part of engine start-up: "master.ini" then "user.ini" (only while gFinal is off) into the
// configuration record and the system switches.
void LoadConfiguration();
// The corrections engine start-up makes to the configuration record once it is read.
void ApplyConfigurationFixUps();

// The memory nanny's region indices, -1 before start-up.
extern int32_t gNannyRegionPermanent;
extern int32_t gNannyRegionBackEnd;
extern int32_t gNannyRegionLevel;
extern int32_t gNannyRegionCinematic;

// Made by process start-up, destroyed by engine shutdown; null when it could not be made.
extern cRatingSystem* gRatingSystem;

// The primary heap: the largest block the standard heap grants, from the request down in 1 KB steps.
// The loop stops at the minimum, so a system that grants nothing ends the process instead of spinning.
constexpr size_t PRIMARY_HEAP_REQUEST = 0x16300000;
constexpr size_t PRIMARY_HEAP_STEP = 1024;
constexpr size_t PRIMARY_HEAP_MINIMUM = 0x4000000;
using tBlockAllocator = void* (*)(size_t size);
void* AcquirePrimaryHeapBlock(size_t request, size_t minimum, tBlockAllocator allocate, size_t* granted);

// Build identity.
constexpr int32_t CHANGELIST_TEXT_LENGTH = 256;
constexpr int32_t BUILD_ID_TEXT_LENGTH = 64;
extern char gChangelistText[CHANGELIST_TEXT_LENGTH];
extern int32_t gChangelistNumber;
extern uint8_t gChangelistRead;
extern char gBuildIdText[BUILD_ID_TEXT_LENGTH];
// False when the changelist number is rejected.
bool ReadChangelist();
// Takes the changelist text as it was read, so that it can be checked without a file.
bool SetChangelistText(const char* text, size_t length);
void BuildBuildIdText();

// Every step of start-up and shutdown, engine and process alike, is logged and reported here.
using tStartupTrace = void (*)(const char* phase, const char* step);
extern tStartupTrace gStartupTrace;
void TraceStartupStep(const char* phase, const char* step);
