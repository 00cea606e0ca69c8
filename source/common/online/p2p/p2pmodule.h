// The session module: owner of the star topology and the session client. Its least form until the
// topologies are built: made and started after the session's send store, stopped first at shutdown.
#pragma once

class cP2PClient;

class cP2PModule {
public:
    void Start() { mStarted = true; }
    void Stop() { mStarted = false; }
    bool IsStarted() const { return mStarted; }
    // The session client the module owns; none until the topologies make it.
    cP2PClient* GetClient() const { return mClient; }
    void SetClient(cP2PClient* client) { mClient = client; }

private:
    bool mStarted = false;
    cP2PClient* mClient = nullptr;
};
