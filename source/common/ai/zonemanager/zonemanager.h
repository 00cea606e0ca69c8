// The zone manager's list of recent streaming messages: what ran out or went wrong while the world
// streamed, kept for the on-screen display until the level unloads.
#pragma once

#include <cstdint>

class cZoneManager {
public:
    static constexpr int32_t MAX_LOAD_LOG_NAMES = 4;
    static constexpr int32_t LOAD_LOG_NAME_SIZE = 128;

    // Keeps the first four messages (each up to its 127th character) and drops the rest until the list
    // is emptied; nothing is kept while gFinal silences logging.
    static void PushLoadLogName(const char* text);
    static void ClearLoadLogNames();
    static int32_t GetLoadLogNameCount() { return sLoadLogNameCount; }
    static const char* GetLoadLogName(int32_t index);

private:
    static inline char sLoadLogNames[MAX_LOAD_LOG_NAMES][LOAD_LOG_NAME_SIZE] = {};
    static inline int32_t sLoadLogNameCount = 0;
};
