// The session module: owner of the star topology and the session client. Its least form until the
// topologies are built: made and started after the session's send store, stopped first at shutdown.
#pragma once

class cP2PModule {
public:
    void Start() { mStarted = true; }
    void Stop() { mStarted = false; }
    bool IsStarted() const { return mStarted; }

private:
    bool mStarted = false;
};
