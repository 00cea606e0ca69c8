// The fireworks game: its beats, judging and HUD track.
#include "source/common/ai/interface/divagames/divafireworks.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// The notes' buttons, fixed by every reset.
constexpr int32_t NOTE_BUTTONS[cDivaFireworksGameInterface::NUM_NOTES] = {4, 4, 0, 4, 2, 4, 0, 2, 3, 2};

// The field order is the HUD record's: Send copies each lane into the event in this order, so the
// two must change together.
void SetLane(int32_t (&lane)[4], int32_t state, int32_t index, int32_t button, int32_t position) {
    lane[0] = state;
    lane[1] = index;
    lane[2] = button;
    lane[3] = position;
}

}  // namespace

// A null actor leaves a running game untouched. Otherwise Reset has to come first, as it clears
// the actor handle and the notes that are filled in below.
void cDivaFireworksGameInterface::Start(cGameActor* actor, float speed) {
    if (actor == nullptr) return;
    // The negated test also refuses a speed that is not a number. Speed divides the beat spacing
    // below, so it must be positive and finite.
    if (!(speed > 0.0f) || !std::isfinite(speed)) {
        const float initial = gDivaBossTuning.mDivaFireworksInitSpeed;
        // The live tuning value gets the same check; if it is unusable too, the default of a
        // freshly built tuning is taken.
        const float taken = initial > 0.0f && std::isfinite(initial) ? initial : tDivaBossTuning().mDivaFireworksInitSpeed;
        dbLog("[BUTTONGAME] diva fireworks: speed %g refused, taking %g\n", static_cast<double>(speed),
              static_cast<double>(taken));
        speed = taken;
    }
    Reset();
    mActor = tActorHandle::Of(actor);
    mStartTime = Now();
    mSpeed = speed;
    const tDivaBossTuning& tuning = gDivaBossTuning;
    for (int32_t i = 0; i < NUM_NOTES; ++i) {
        tNote& note = mNotes[i];
        // Speed shortens the spacing but not the intro. With an intro of 2 s, a half beat of 0.5 s
        // and speed 2, note 4 is due 2 + 4 * 0.5 / 2 = 3 s after the start.
        note.mBeat = mStartTime + tuning.mDivaFireworksIntroTime +
                     static_cast<float>(i) * tuning.mDivaFireworksHalfBeatTime / speed;
        // The open times move while the game runs, the judge times stay fixed: a note can accept a
        // press long before that press would count as right.
        note.mOpenStart = note.mJudgeStart = note.mBeat - tuning.mDivaFireworksWindowHalfWidth;
        note.mOpenEnd = note.mJudgeEnd = note.mBeat + tuning.mDivaFireworksWindowHalfWidth;
    }
    dbLog("[BUTTONGAME] diva fireworks: start, player %d, speed %.2f\n", actor->GetPlayerIndex(),
          static_cast<double>(speed));
}

// A negative mEndTime means the game is not over, and -1 in mLastJudged means that no note has
// been entered. The constructor calls this too, so the buttons are set before the first Start.
int32_t cDivaFireworksGameInterface::Reset() {
    mActor.Clear();
    mStartTime = 0.0f;
    mEndTime = -1.0f;
    mSpeed = 1.0f;
    mIndex = mHits = mFails = 0;
    mLastJudged = -1;
    mLastInput = INPUT_UNREAD;
    for (int32_t i = 0; i < NUM_NOTES; ++i) {
        mNotes[i] = tNote();
        mNotes[i].mButton = NOTE_BUTTONS[i];
    }
    return 0;
}

int32_t cDivaFireworksGameInterface::ReadInput(const cGameActor& actor) {
    // Every button is read, so a press held back by another is still consumed this frame.
    const bool down[4] = {IsPressed(actor, PLAYERBUTTON_MINIGAME_A), IsPressed(actor, PLAYERBUTTON_MINIGAME_B),
                          IsPressed(actor, PLAYERBUTTON_MINIGAME_X), IsPressed(actor, PLAYERBUTTON_MINIGAME_Y)};
    int32_t input = INPUT_NONE;
    for (int32_t button = 0; button < 4; ++button) {
        if (!down[button]) continue;
        // A second press in the same frame gives INPUT_SEVERAL, which equals no button and so
        // cannot match a note.
        if (input != INPUT_NONE) return INPUT_SEVERAL;
        input = button;
    }
    return input;
}

int32_t cDivaFireworksGameInterface::TrackPosition(const tNote& note, float now) const {
    // One unit lasts the lead time / (speed * 90). With a lead of 2 s at speed 1, a beat 1 s away
    // is at 45; at speed 2 it is at 90. Past the beat the result is negative.
    const float units = (note.mBeat - now) / (gDivaBossTuning.mDivaFireworksButtonLeadTime / (mSpeed * TRACK_UNITS));
    // A lead that is no number, or further than any track, stays off it.
    if (!(std::fabs(units) < 1e6f)) return units < 0.0f ? -1000000 : 1000000;
    return static_cast<int32_t>(std::lround(units));
}

void cDivaFireworksGameInterface::Update(float dt) {
    cInterface::Update(dt);
    if (IsPaused()) return;
    cGameActor* actor = LiveActor();
    if (actor == nullptr) return;
    const tDivaBossTuning& tuning = gDivaBossTuning;
    const float now = Now();
    if (mEndTime < 0.0f) {
        // Presses are read before any note is looked at, so those made while no note is playable
        // are consumed and do not carry over to a later note.
        const int32_t input = ReadInput(*actor);
        // Rests are passed over at once, without waiting for their beat: with the fixed buttons,
        // notes 0 and 1 go in the first running frame. The last note is excluded, so the loop
        // cannot run off the array.
        while (mIndex < NUM_NOTES - 1 && mNotes[mIndex].mButton == BUTTON_REST) {
            mNotes[mIndex].mOpenEnd = mNotes[mIndex].mOpenStart;
            ++mIndex;
            mLastJudged = -1;
        }
        if (mIndex < NUM_NOTES) {
            tNote& note = mNotes[mIndex];
            // The open start is pulled back to now, so in practice the track position decides when
            // the note opens: from 85 units before its beat.
            note.mOpenStart = std::min(note.mOpenStart, now);
            const bool playable = TrackPosition(note, now) + TRACK_DUE_POSITION <= TRACK_PLAYABLE;
            const bool inWindow = playable && now >= note.mOpenStart && now <= note.mOpenEnd;
            // The first frame in the window just marks the note as entered and sets the input to
            // none; a press read in that same frame is not judged. From the next frame on a press
            // goes to Judge.
            if (inWindow && mLastJudged != mIndex) {
                mLastInput = INPUT_NONE;
                mLastJudged = mIndex;
            } else if (inWindow && input != INPUT_NONE) {
                Judge(note, input, now);
            } else if (!inWindow && mLastJudged == mIndex && now > note.mOpenEnd) {
                // Its window passed without a press.
                note.mJudgedInput = mLastInput;
                // Without a press mLastInput is still INPUT_NONE. That has the same value as
                // BUTTON_REST, so a rest left alone would be no miss.
                if (!note.mHit && !note.mMissed && note.mJudgedInput != note.mButton) {
                    note.mMissed = true;
                    ++mFails;
                    SendMissCodes(note, note.mJudgedInput);
                }
                ++mIndex;
            }
        }
        // This must run before mEndTime is set, since SendTrack sends nothing once the game is
        // over; the last note's outcome would never be shown.
        SendTrack();
        if (mIndex >= NUM_NOTES) {
            mEndTime = now;
            // The limit itself loses: with a maximum of 3, two fails win and three lose.
            const bool won = mFails < tuning.mDivaFireworksMaxFails || tuning.mDivaAlwaysWinMinigame;
            SendCode(ACTION, won ? DIVA_CODE_WON : DIVA_CODE_LOST, __LINE__);
            dbLog("[BUTTONGAME] diva fireworks: %s, player %d, hits %d, fails %d\n", won ? "won" : "lost",
                  actor->GetPlayerIndex(), mHits, mFails);
        }
        return;
    }
    // Until the battle resets the game, which is its acknowledgement.
    if (now - mEndTime > tuning.mDivaFireworksReactionTime) SendCode(ACTION, DIVA_CODE_FINISHED, __LINE__);
}

void cDivaFireworksGameInterface::Judge(tNote& note, int32_t input, float now) {
    mLastInput = input;
    note.mJudgedInput = input;
    // The press is held against the fixed judge window, so the right button pressed too early is a
    // miss, and the note is used up by it.
    const bool right = note.mHit || (input == note.mButton && now >= note.mJudgeStart && now <= note.mJudgeEnd) ||
                       gDivaBossTuning.mDivaFireworksAlwaysSucceed;
    if (right) {
        note.mHit = true;
        // A hit counts as reported at once, so FillTrackLanes draws its lane as done; a miss stays
        // unreported until SendTrack has shown it.
        note.mReported = true;
        PlaySound("HudCorrectButtonDiva");
        // The remainder turns button 4, the rest, into offset 0 and A to Y into 1 to 4: a hit on X
        // (2) sends 8 + 3 = 11.
        SendCode(ACTION, CODE_HIT_REST + (note.mButton + 1) % 5, __LINE__);
        ++mHits;
    } else {
        note.mMissed = true;
        PlaySound("HudWrongButtonDiva");
        SendMissCodes(note, input);
        ++mFails;
    }
    // Closes this note and opens the next one from now, though the next still has to come within
    // the playable part of the track.
    note.mOpenEnd = note.mOpenStart;
    if (mIndex + 1 < NUM_NOTES) {
        tNote& next = mNotes[mIndex + 1];
        next.mOpenStart = std::min(next.mOpenStart, now);
    }
    mLastJudged = mIndex;
    ++mIndex;
}

// Two codes go out: first the button that was wanted, then what was played. X wanted and A pressed
// gives 16, then 14; X wanted and nothing pressed gives 16, then 13; several buttons give 4 as the
// second.
void cDivaFireworksGameInterface::SendMissCodes(const tNote& note, int32_t input) {
    // A rest's code comes first, then the buttons' in order A, B, X, Y.
    SendCode(ACTION, CODE_MISS_REST + (note.mButton + 1) % 5, __LINE__);
    const int32_t second =
        input == INPUT_SEVERAL ? DIVA_CODE_WINDOW_FAILED : input >= 0 && input < 4 ? CODE_MISS_REST + 1 + input : CODE_MISS_REST;
    SendCode(ACTION, second, __LINE__);
}

void cDivaFireworksGameInterface::FillTrackLanes(tLanes& lanes, float now) const {
    for (int32_t i = 0; i < NUM_NOTES; ++i) {
        const tNote& note = mNotes[i];
        const int32_t position = TrackPosition(note, now) + TRACK_DUE_POSITION;
        // Notes i and i + 5 share a lane. The loop runs upwards, so the later note takes the lane
        // over as soon as it comes within the track's end.
        int32_t(&lane)[4] = lanes[i % NUM_LANES];
        if (position < 0 || note.mReported)
            SetLane(lane, LANE_DONE, i, note.mButton, 0);
        else if (position <= TRACK_END)
            SetLane(lane,
                    note.mButton == BUTTON_REST ? LANE_DONE
                    : note.mMissed              ? LANE_MISSED
                    : note.mHit                 ? LANE_HIT
                                                : LANE_PENDING,
                    i, note.mButton, position);
    }
}

void cDivaFireworksGameInterface::SendTrack() {
    if (mActor.Get() == nullptr || mEndTime >= 0.0f) return;
    tLanes lanes;
    // Every lane needs a value first, because FillTrackLanes skips notes that are still too far
    // away.
    for (int32_t i = 0; i < NUM_LANES; ++i) SetLane(lanes[i], LANE_DONE, i, 0, 0);
    FillTrackLanes(lanes, Now());
    const int32_t left = mIndex - 1;
    if (left >= 0 && left < NUM_NOTES) {
        tNote& note = mNotes[left];
        // Written after the fill so that it wins: a fresh miss is shown once at position 0, even
        // over note left + 5 in the same lane. Marking it reported then lets the lane go to done
        // in the next frame.
        if (note.mButton != BUTTON_REST && !note.mReported) {
            SetLane(lanes[left % NUM_LANES], note.mHit ? LANE_DONE : LANE_MISSED, left, note.mButton, 0);
            if (note.mMissed) note.mReported = true;
        }
    }
    Send(0, lanes);
}

// Unlike SendTrack this checks neither the actor nor the end time, so it also works once the game
// is over or reset.
void cDivaFireworksGameInterface::ClearTrack() {
    tLanes lanes;
    for (int32_t i = 0; i < NUM_LANES; ++i) SetLane(lanes[i], LANE_DONE, i, 0, 0);
    Send(1, lanes);
}

void cDivaFireworksGameInterface::Send(int32_t lead, const tLanes& lanes) {
    int32_t values[tAVCounterTrackEvent::NUM_VALUES];
    values[0] = lead;
    // Lanes are laid out one after another behind the lead value: the button of lane 2 lands in
    // values[1 + 2 * 4 + 2], which is values[11].
    for (int32_t i = 0; i < NUM_LANES * 4; ++i) values[1 + i] = lanes[i / 4][i % 4];
    tAVCounterTrackEvent event;
    event.Set(values);
    PostAV(event);
}
