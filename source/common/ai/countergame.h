// The counter game of a boss battle: one of the battle button games among the scene's player-interface
// objects. Its ten entries scroll along a HUD track towards the moment each button is due; the track
// goes to the HUD as AV event 76.
#pragma once

#include <cstdint>

#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/playerinterface.h"

class cCounterGame : public cInterface {
public:
    static constexpr int32_t NUM_ENTRIES = 10;
    static constexpr int32_t NUM_ROWS = tAVCounterTrackEvent::NUM_ROWS;
    // Track units per second of lead at speed 1, and where an entry sits when due.
    static constexpr float TRACK_UNITS_PER_SECOND = 36.0f;
    static constexpr int32_t TRACK_DUE_POSITION = 10;
    static constexpr int32_t TRACK_END = 100;
    // The button value that is no button of the player's to judge.
    static constexpr int32_t NO_JUDGED_BUTTON = 4;
    enum eRowState : int32_t { ROW_PLAIN = 0, ROW_HIGHLIGHTED = 1, ROW_ABOUT_TO_PASS = 2, ROW_PASSED = 3 };

    // One prompt of the game: when its button is due, the button asked and the one given, its window,
    // and what the battle marked on it.
    struct tEntry {
        float mTime = 0.0f;
        int32_t mValue = 0;
        int32_t mExpectedValue = 0;
        float mWindowStart = 0.0f;
        float mWindowEnd = 0.0f;
        bool mActive = false;
        bool mDone = false;
        bool mJudged = false;
        bool mFirstMark = false;
        bool mSecondMark = false;
        // Shown on the HUD by a sent track; the show flag lets a passed entry show again.
        bool mShown = false;
        bool mShowFlag = false;
    };
    using tRows = int32_t[NUM_ROWS][4];

    cCounterGame(cScene* scene, int32_t index) : cInterface(index), mScene(scene) {}

    // The five rows from the ten entries, entry i in row i mod 5: nothing while paused or at a negative
    // speed; an entry further than the track's end leaves its row as it was.
    void FillTrackRows(tRows& rows) const;
    // While active with a current entry: the rows with the previous entry judged passed or missed
    // and the current one highlighted, sent in mode 0.
    void SendTrack();
    // Mode 1, every row empty with its own index.
    void ClearTrack();

    tEntry mEntries[NUM_ENTRIES];
    int32_t mCurrent = 0;
    bool mGameActive = false;
    float mSpeed = 1.0f;
    float mPauseTimer = 0.0f;

protected:
    // The scene's clock, and the HUD's AV manager the record goes to.
    virtual float Now() const;
    virtual void PostTrack(const tAVCounterTrackEvent& event);

private:
    void Send(int32_t mode, const tRows& rows);
    cScene* mScene;
};
