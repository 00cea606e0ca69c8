// The test harness's connection: a listener on the loopback address only, polled once a frame, that
// hands each received line to the test interpreter and sends its replies back, one per line.
#pragma once

#include <cstdint>

#include "library/systemlib/common/timer.h"
#include "source/common/core/customtestmanager.h"

constexpr int32_t HARNESS_BUFFER_SIZE = CUSTOM_TEST_LINE_SIZE;
// A client that sends no complete line for this long is idle: dropped if it has never sent one, and
// otherwise replaced by a connection that is waiting (a harness that has spoken may be waiting for a
// reply the game sends later, so it keeps the channel while nobody else wants it).
constexpr int32_t HARNESS_IDLE_SECONDS = 5;
// Connections made while one is served wait here rather than for the system's retry of a refused one.
constexpr int32_t HARNESS_BACKLOG = 16;

class cHarnessChannel {
public:
    cHarnessChannel() = default;
    ~cHarnessChannel();
    cHarnessChannel(const cHarnessChannel&) = delete;
    cHarnessChannel& operator=(const cHarnessChannel&) = delete;

    // Listens on 127.0.0.1 at the port (0: one of the system's choosing); false when it cannot.
    bool Open(uint16_t port, cCustomTestManager& manager);
    void Close();
    uint16_t GetPort() const { return mPort; }
    // Accepts the harness (one at a time) and runs every complete line it has sent. Never blocks.
    void Poll();

private:
    static void Reply(const char* message, void* context);
    void Adopt(int32_t client);
    void ReceiveLines();
    void Drop();

    int32_t mListener = -1;
    int32_t mClient = -1;
    uint16_t mPort = 0;
    cCustomTestManager* mManager = nullptr;
    char mBuffer[HARNESS_BUFFER_SIZE] = {};
    int32_t mUsed = 0;
    tTicks mLastLine = 0;     // when the client connected or last ended a line
    bool mHeardLine = false;  // the client has ended at least one line
};
