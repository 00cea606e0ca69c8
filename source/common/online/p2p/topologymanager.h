// The topology manager: the session's topologies over the connection manager. Its least form until the
// topologies are built: made, started, ticked and stopped in the online object's order.
#pragma once

class cTopologyManager {
public:
    void Start() { mStarted = true; }
    void Stop() { mStarted = false; }
    bool IsStarted() const { return mStarted; }

private:
    bool mStarted = false;
};
