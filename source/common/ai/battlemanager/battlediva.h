// The battle of the players against the diva (index 4). She sings a song hanging from a wire while each
// player plays her button games: the host schedules five fireworks games for its player, the games'
// results count as wins and losses per player, hits and misses light the stage, and the battle ends when
// the song is over or a player has lost or won enough. The stage camera is fixed while the games run.
#pragma once

#include <cstdint>
#include <memory>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleRope;
struct cNPCAIDivaStateData;

class cBattleDiva : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 4;
    static constexpr const char* BOSS_NAME = "boss_diva";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_ENTRIES = 5;
    // The schedule's third fireworks game is the special one.
    static constexpr int32_t SPECIAL_ENTRY = 2;
    enum eGame : int32_t { GAME_FREE = 0, GAME_ICE = 1, GAME_FIREWORKS = 2, GAME_WIRE = 3 };
    // The "DivaMinigame" codes the battle reads.
    enum eCode : int32_t {
        CODE_START = 2,
        CODE_GOOD = 3,
        CODE_FAILED = 4,
        CODE_FINISHED = 5,
        CODE_WON = 6,
        CODE_LOST = 7,
        CODE_HIT_FIRST = 8,
        CODE_HIT_LAST = 12,
        CODE_MISS_FIRST = 13,
        CODE_MISS_LAST = 17,
        CODE_SPECIAL_ON = 18,
        CODE_SPECIAL_OFF = 19,
        CODE_FINISHED_TOO = 20,
    };
    // The diva logic's flag bytes the battle writes, in the record's order.
    enum eModeByte : int32_t { BYTE_SPECIAL = 0, BYTE_MISS = 1, BYTE_WIRE = 2, BYTE_BOW = 3 };
    // The stage's effect nodes: boss kind 18, by node type; the lists in this order.
    static constexpr int32_t EFFECT_NODE_KIND = 18;
    static constexpr int32_t NUM_NODE_LISTS = 5;
    static constexpr int32_t NODE_TYPES[NUM_NODE_LISTS] = {0, 1, 2, 4, 5};
    static constexpr int32_t NODE_CAPACITY[NUM_NODE_LISTS] = {2, 2, 2, 2, 4};
    static constexpr int32_t MAX_NODES = 4;
    static constexpr int32_t EFFECT_ICE_WON = 286;
    static constexpr int32_t EFFECT_SUCCESS = 290;
    static constexpr int32_t EFFECT_FAIL = 291;
    static constexpr int32_t AV_STAGE_ON = 74;
    static constexpr int32_t AV_STAGE_OFF = 78;
    // The held object's attach values while the battle runs and after it.
    static constexpr int32_t ATTACH_HIDE = 9;
    static constexpr int32_t ATTACH_SHOW = 10;
    // The wire: its top end's rest, its shape and the bottom's offset from the diva.
    static constexpr COORD3 WIRE_TOP{-57.5f, 5.0f, -131.6f};
    static constexpr float WIRE_LENGTH = 3.5f;
    static constexpr int32_t WIRE_SEGMENTS = 35;
    static constexpr float WIRE_SEGMENT_VALUE = 0.1f;
    static constexpr float WIRE_STIFFNESS = 0.05f;
    static constexpr float WIRE_TOP_FOLLOW = 0.05f;
    static constexpr float WIRE_STEP_SCALE = 0.8f;
    static constexpr float WIRE_BOTTOM_OFFSET = 0.05f;
    static constexpr float WIRE_BOTTOM_ANGLE = -2.3425f;
    static constexpr COORD3 CAMERA_EYE{-46.972f, 1.753f, -132.958f};
    static constexpr COORD3 CAMERA_TARGET{-47.945f, 1.553f, -132.846f};
    static constexpr COORD3 BOSS_OFFSET{0.0f, 0.75f, 0.0f};
    static constexpr float BOSS_HEADING = 0.5f;

    struct tScheduleEntry {
        int32_t mGame = GAME_FREE;
        float mStart = 0.0f;
        bool mDone = false;
        bool mSpecial = false;
    };

    explicit cBattleDiva(cScene* scene);
    explicit cBattleDiva(const tBattleRecord& record);
    ~cBattleDiva() override;

    bool UsesBattleCamera() override { return true; }
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    void RegisterBosses() override;
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    void OnReady() override;
    void OnEnd() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float value) override;
    void OnSuspend() override;
    int32_t GetPlayersOutcome() override;
    float GetEndDelay() override { return 3.0f; }

    // The diva games' events: ice, wire and fireworks.
    void OnDivaMinigameAction0(tAIWord actor, tAIWord code) override;
    void OnDivaMinigameAction2(tAIWord actor, tAIWord code) override;
    void OnDivaMinigameAction1(tAIWord actor, tAIWord code) override;

    // The five fireworks games of the player, from `now`; the first free entries are taken.
    void BuildSchedule(int32_t player, float now);
    // The player index of a scene player, -1 for any other actor (none, an NPC, a peer's stray word).
    int32_t PlayerIndexOf(const cGameActor* actor) const;
    // The diva logic's flag bytes and offset, null without the diva or her record.
    cNPCAIDivaStateData* DivaRecord() const;
    cBattleRope* GetWire() const { return mWire.get(); }
    int32_t NodeCount(int32_t list) const { return mNodeCounts[list]; }

    int32_t mLosses[NUM_PLAYERS] = {};
    int32_t mWins[NUM_PLAYERS] = {};
    bool mCameraFree = true;
    float mFireworksSpeed = 0.0f;
    std::unique_ptr<cBattleRope> mWire;
    COORD3 mWireTop{0.0f, 0.0f, 0.0f};
    // Filled by RegisterBosses from the battle's loaded boss nodes, forgotten when the battle ends or is
    // suspended.
    cLevelBossNode* mNodes[NUM_NODE_LISTS][MAX_NODES] = {};
    int32_t mNodeCounts[NUM_NODE_LISTS] = {};
    tScheduleEntry mSchedule[NUM_PLAYERS][NUM_ENTRIES];
    // The HUD's boss-show flag as the battle last set it: the boss-battle HUD keeps some of its widgets
    // off the stage while it is set.
    bool mBossShow = false;
    bool IsBossShow() const { return mBossShow; }
    // What the battle keeps for the local player and the diva's logic beyond her flag bytes: the player
    // is in the battle, the result of its last diva game (0 won, 1 lost, -1 none), and where the diva
    // hangs from her position.
    bool mLocalInBattle = false;
    int32_t mLocalResult = -1;
    COORD3 mBossOffset{0.0f, 0.0f, 0.0f};
    // The wire's steps since the battle was ready, and the count last logged.
    int32_t mWireSteps = 0;

protected:
    void ResetBattle() override;
    // The seams the tests script: sounds by name, the AV events, an effect at a point, the host test,
    // the HUD's boss-show flag.
    virtual void PlaySound(const char* name);
    virtual void PostAV(int32_t id);
    virtual void SpawnEffectAt(int32_t effect, const COORD3& point);
    virtual bool IsHostOrOffline() const;
    virtual void SetBossShow(bool on);

private:
    void HandleCommon(cGameActor* actor, int32_t code);
    void PlayStageEffects(int32_t code);
    void PlayEffectAtNodes(int32_t effect, int32_t list);
    void SetModeByte(int32_t which, bool value);
    void FrameCamera(cGameActor* actor);
    void SendAttach(int32_t value);
    // The node lists point into the scene's loaded boss nodes, which go with the battle's data.
    void ForgetNodes();
    void DestroyWire();
    cGameActor* LocalPlayer() const;
};
