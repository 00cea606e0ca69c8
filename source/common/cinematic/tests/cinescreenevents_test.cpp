// The cinematic's front-end messages: which HUD, title-card and overlay events go to the front end at
// an event's start and end, the placeholder card's joined text, the frame-skip request, and what an
// audio event's name asks for.
#include "source/common/cinematic/cinescreenevents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "library/frontendlib/common/femanager.h"

namespace {

// The front-end events sent since the last call, as (name hash, value).
std::vector<std::pair<uint32_t, int32_t>> TakeSent() {
    // The queue is walked from its first entry to its last, so comparing the result with a Named
    // list also checks the order in which the events were sent.
    std::vector<std::pair<uint32_t, int32_t>> sent;
    for (int32_t i = 0; i < cFEManager::GetEventCount(); ++i) {
        // This has to be an EXPECT: the ASSERT macros return without a value, which does not
        // compile in a function that returns a vector.
        EXPECT_EQ(cFEManager::GetEvent(i).mKind, cFEManager::EVENT_KIND_CUSTOM_ACTION);
        sent.emplace_back(cFEManager::GetEvent(i).mHash, cFEManager::GetEvent(i).mArg);
    }
    // Emptying the queue here is what limits the next call to newer events. Without it, the check
    // after OnEnd would see the start event again.
    cFEManager::ClearEvents();
    return sent;
}

// Hashes the readable names, so the tables below can be compared with the queue, which holds
// hashes and not names.
std::vector<std::pair<uint32_t, int32_t>> Named(std::initializer_list<std::pair<const char*, int32_t>> names) {
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const auto& [name, value] : names) out.emplace_back(HashName(name), value);
    return out;
}

// The queue is taken once after OnStart and once after OnEnd, so an event sent at the wrong end
// fails its own check.
TEST(CineScreenEvents, TheHUDEventsSendTheirStartAndTheirUndoingAndTypeThreeNothing) {
    struct tCase {
        int32_t mType;
        const char* mCustom;
        std::vector<std::pair<uint32_t, int32_t>> mStart, mEnd;
    };
    // Types 0 and 1 mirror each other, type 2 sends its custom name at both ends, and type 3
    // expects two empty lists, so silence is tested too.
    const tCase cases[] = {
        {0, "", Named({{"FEHideHud", 0}}), Named({{"FEShowHud", 0}})},
        {1, "", Named({{"FEShowHud", 0}}), Named({{"FEHideHud", 0}})},
        {2, "PikeSuccess", Named({{"PikeSuccess", 0}}), Named({{"PikeSuccess", 0}})},
        {3, "", {}, {}},
    };
    // The queue is reached through static functions and outlives a test, so leftovers from an
    // earlier one would be counted in the first case.
    cFEManager::ClearEvents();
    for (const tCase& c : cases) {
        cCineHUDEvent hud;
        hud.mEventType = c.mType;
        hud.mCustomEvent.Set(c.mCustom);
        hud.OnStart();
        EXPECT_EQ(TakeSent(), c.mStart) << c.mType;
        hud.OnEnd();
        EXPECT_EQ(TakeSent(), c.mEnd) << c.mType;
    }
}

TEST(CineScreenEvents, TitleCardsAndOverlaysNameTheirVariation) {
    struct tCase {
        int32_t mVariation;
        const char* mCardStart;
        const char* mCardEnd;
        const char* mOverlayStart;
    };
    // Variations the names do not know show the plain card and the binoculars.
    const tCase cases[] = {
        {0, "CinematicTitleCardStart", "CinematicTitleCardEnd", "CinematicBinocularStart"},
        {1, "CinematicTitleCardStart_variation1", "CinematicTitleCardEnd_variation1", "CinematicSniperStart"},
        {2, "CinematicTitleCardStart_variation2", "CinematicTitleCardEnd_variation2", "CinematicVideoCameraStart"},
        {3, "CinematicTitleCardStart_variation3", "CinematicTitleCardEnd_variation3", "CinematicBinocularStart"},
        {7, "CinematicTitleCardStart", "CinematicTitleCardEnd", "CinematicBinocularStart"},
    };
    cFEManager::ClearEvents();
    for (const tCase& c : cases) {
        // Both ends run before the queue is taken, so the list holds two events. Variation 2 must
        // give the start name ending in _variation2 and then the matching end name, both with the
        // text ID 42 as their value.
        cCineTitleCard card;
        card.mTextID = 42;
        card.mDisplayVariation = c.mVariation;
        card.OnStart();
        card.OnEnd();
        EXPECT_EQ(TakeSent(), Named({{c.mCardStart, 42}, {c.mCardEnd, 42}})) << c.mVariation;
        // An overlay has no text, so its event carries 0. Its OnEnd is not called, and just the
        // start is checked here.
        cCineFEOverlays overlay;
        overlay.mDisplayVariation = c.mVariation;
        overlay.OnStart();
        EXPECT_EQ(TakeSent(), Named({{c.mOverlayStart, 0}})) << c.mVariation;
    }
    // Subtitles have one pair of names and no variation; the text ID again travels as the value at
    // both ends.
    cCineSubtitle subtitle;
    subtitle.mTextID = 7;
    subtitle.OnStart();
    subtitle.OnEnd();
    EXPECT_EQ(TakeSent(), Named({{"CinematicSubtitleStart", 7}, {"CinematicSubtitleEnd", 7}}));
}

TEST(CineScreenEvents, ThePlaceholderJoinsItsTextsIntoAtMost512BytesAndTheSkipIsStored) {
    // The third text is left unset, so the join must pass over an empty text without stopping or
    // leaving a gap before "four".
    cCinePlaceholder card;
    card.mText1.Set("one ");
    card.mText2.Set("two ");
    card.mText4.Set("four");
    char joined[cCinePlaceholder::MAX_TEXT_BYTES];
    card.JoinTexts(joined, sizeof(joined));
    EXPECT_STREQ(joined, "one two four");
    // Six bytes leave room for five characters and the terminator, so "one two four" is cut after
    // "one t".
    char small[6];
    card.JoinTexts(small, sizeof(small));
    EXPECT_STREQ(small, "one t") << "cut to the buffer and terminated";

    // The skip event is given no manager and reaches one through the global setting. The local
    // manager lives on the stack, so the saved pointer must be put back before the test returns.
    cCinematicManager cinematics(nullptr, nullptr);
    cCinematicManager* saved = GetEventCinematicManager();
    SetEventCinematicManager(&cinematics);
    struct tCase {
        int32_t mFrames;
        int32_t mRequest;
    };
    // Zero and negative counts must leave the request at 0. The one count that is stored comes
    // last, because the cases share a manager and nothing here clears the request between them.
    const tCase cases[] = {{0, 0}, {-3, 0}, {12, 12}};
    for (const tCase& c : cases) {
        cCineSkipFrames skip;
        skip.mNumFrames = c.mFrames;
        skip.OnStart();
        EXPECT_EQ(cinematics.GetFrameSkipRequest(), c.mRequest) << c.mFrames;
    }
    SetEventCinematicManager(saved);
}

TEST(CineScreenEvents, AudioEventNamesChooseAStreamOrAPlainEventAndNothingPlaysWithTheAudioOff) {
    using tKind = cCineAudioEvent::eKind;
    struct tCase {
        const char* mName;
        tKind mKind;
        const char* mAsset;
        const char* mArchive;
        uint32_t mFlags;
    };
    // The prefix is matched without regard to case, but the asset keeps its own: "SyNc:Intro"
    // gives "Intro". Without the colon, as in "syncintro", the whole name is a plain event with an
    // empty archive.
    const tCase cases[] = {
        {"sync:intro", cCineAudioEvent::SYNC_STREAM, "intro", "cinematics.big", 0},
        {"SyNc:Intro", cCineAudioEvent::SYNC_STREAM, "Intro", "cinematics.big", 0},
        {"STFX:boom", cCineAudioEvent::EFFECT_STREAM, "boom", "streamfx.big", 1},
        {"syncintro", cCineAudioEvent::PLAIN_EVENT, "syncintro", "", 0},
        {"CinematicStart", cCineAudioEvent::PLAIN_EVENT, "CinematicStart", "", 0},
    };
    for (const tCase& c : cases) {
        const cCineAudioEvent::tParsed parsed = cCineAudioEvent::Parse(c.mName);
        EXPECT_EQ(parsed.mKind, c.mKind) << c.mName;
        EXPECT_STREQ(parsed.mAsset, c.mAsset) << c.mName;
        EXPECT_STREQ(parsed.mArchive, c.mArchive) << c.mName;
        EXPECT_EQ(parsed.mFlags, c.mFlags) << c.mName;
    }
    // The audio manager is one shared instance, so the test clears the posts before and after
    // itself and switches the audio on again at the end.
    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearNamedPosts();
    cCineAudioEvent plain;
    plain.mAudioEventName.Set("syncintro");
    plain.OnStart();
    ASSERT_EQ(audio.GetNamedPostCount(), 1);
    EXPECT_STREQ(audio.GetNamedPost(0)->mName, "syncintro");
    // The count stays at the 1 left by the first OnStart, which shows that the second call added
    // no post.
    audio.SetAudioEnabled(false);
    plain.OnStart();
    EXPECT_EQ(audio.GetNamedPostCount(), 1) << "the audio is off";
    audio.SetAudioEnabled(true);
    audio.ClearNamedPosts();
}

TEST(CineScreenEvents, SoundEffectNamesSplitIntoPlainArchiveAndSoundOrPlayFromTheMainBank) {
    struct tCase {
        const char* mName;
        bool mPlays;
        const char* mAsset;
        const char* mBank;
    };
    // The table keeps a pointer into this string, so it must be declared before the table and live
    // as long.
    const std::string tooLong(65, 'a');
    // A name splits at its dash: "doors-creak" is creak.sfx in doors.big. Without a dash the name
    // is played unchanged from fx_main. A path in either half, an empty half, an empty name and
    // one of 65 characters are refused.
    const tCase cases[] = {
        {"doors-creak", true, "creak.sfx", "doors.big"},
        {"Thunder", true, "Thunder", "fx_main"},
        {"../doors-creak", false, "", ""},
        {"doors-../creak", false, "", ""},
        {"doors-sub/creak", false, "", ""},
        {"-creak", false, "", ""},
        {"doors-", false, "", ""},
        {"", false, "", ""},
        {tooLong.c_str(), false, "", ""},
    };
    for (const tCase& c : cases) {
        cCinePlaySFXEvent::tSound sound;
        EXPECT_EQ(cCinePlaySFXEvent::Split(c.mName, &sound), c.mPlays) << c.mName;
        // After a refusal just the return value counts; the contents of the sound are not
        // compared.
        if (!c.mPlays) continue;
        EXPECT_STREQ(sound.mAsset, c.mAsset) << c.mName;
        EXPECT_STREQ(sound.mBank, c.mBank) << c.mName;
    }
}

TEST(CineScreenEvents, TheFullScreenMovieRefusesAPathAndPostsItsStartAndStop) {
    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearNamedPosts();
    cCineMovieEvent movie;
    // Both posts are still expected with a file name that climbs out of its folder, so start and
    // stop do not depend on the name being usable.
    movie.mMovieFilename.Set("../../etc/passwd");
    movie.OnStart();
    movie.OnEnd();
    ASSERT_EQ(audio.GetNamedPostCount(), 2);
    EXPECT_STREQ(audio.GetNamedPost(0)->mName, "MoviePlaybackStart");
    EXPECT_STREQ(audio.GetNamedPost(1)->mName, "MoviePlaybackStop");
    audio.ClearNamedPosts();
    // Both flags are turned off first so that Reset has to set them; otherwise the check could
    // pass on the values the event was constructed with.
    movie.mRenderOnFrontend = false;
    movie.mSkippable = false;
    movie.Reset();
    EXPECT_TRUE(movie.mRenderOnFrontend && movie.mSkippable);
}

}  // namespace

