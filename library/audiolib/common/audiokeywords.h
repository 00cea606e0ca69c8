// The keyword hashes every object of the sound behaviour compares message kinds and keys against:
// HashName of fixed texts, computed at compile time. A message whose kind is "Load", "Unload",
// "Activate" or "Deactivate" is a state message; any other kind is an event.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"

// One row feeds both the hash constants and the TEXTS list below, so a keyword is added or removed
// in one place and the two cannot drift apart. The first column becomes a constant's name and has
// to be unique; the second is the text that is hashed. Changing a text changes its hash, so
// whoever sends that message or key must change with it, while renaming the first column touches
// only the code that uses the constant.
#define AUDIO_KEYWORDS(X)                           \
    X(LOAD_ACTION, "LoadAction")                    \
    X(PLAY, "Play")                                 \
    X(CONTEXT_PROPERTY_NAME, "ContextPropertyName") \
    X(CONTEXT_INSTANCE, "ContextInstance")          \
    X(ENTER, "enter")                               \
    X(EXIT, "exit")                                 \
    X(PULSE, "pulse")                               \
    X(ACTION, "action")                             \
    X(STARTED, "started")                           \
    X(FINISHED, "finished")                         \
    X(ACTIVATE, "Activate")                         \
    X(DEACTIVATE, "Deactivate")                     \
    X(LOAD, "Load")                                 \
    X(UNLOAD, "Unload")                             \
    X(ANY, "*")                                     \
    X(CONTEXT_UPDATE, "ContextUpdate")              \
    X(POSITION, "Position")                         \
    X(VELOCITY, "Velocity")                         \
    X(FRONT, "Front")                               \
    X(TOP, "Top")                                   \
    X(OUTPUT_SCALER, "OutputScaler")                \
    X(SCENE_REF, "SceneRef")                        \
    X(EMITTER, "Emitter")                           \
    X(GET_VALUE, "GetValue")                        \
    X(MIXER, "Mixer")                               \
    X(SCENE_GRAPH, "SceneGraph")                    \
    X(SG_CACHE, "SGCache")                          \
    X(LEGACY_HANDLER, "LegacyHandler")              \
    X(TIME, "Time")                                 \
    X(ACTIVE, "Active")                             \
    X(VOLUME, "Volume")                             \
    X(AMPLITUDE, "Amplitude")                       \
    X(PITCH, "Pitch")                               \
    X(BLEND, "Blend")                               \
    X(MASTER_VOLUME, "MasterVolume")                \
    X(MUTE, "Mute")                                 \
    X(SOLO, "Solo")                                 \
    X(PRIORITY, "Priority")                         \
    X(INSTANCES, "Instances")                       \
    X(UNBOUNDED_GENERIC, "UnboundedGeneric")        \
    X(DISTANCE, "Distance")                         \
    X(EFFECTIVE_RADIUS, "EffectiveRadius")          \
    X(CHANNEL_RADIUS, "ChannelRadius")              \
    X(INNER_RADIUS, "InnerRadius")                  \
    X(REVERB_RATIO, "ReverbRatio")                  \
    X(FILTER_SCALER, "FilterScaler")                \
    X(SOURCE_FILTER_RATIO, "SourceFilterRatio")     \
    X(PAN_2D_LR, "2DPanLR")                         \
    X(PAN_2D_FB, "2DPanFB")                         \
    X(PAN_2D_CENTER_PERCENT, "2DPanCenterPercent")  \
    X(PAN_2D_LFE_LEVEL, "2DPanLFELevel")            \
    X(PAN_2D_BLEND, "2DPanBlend")                   \
    X(DELAY, "Delay")                               \
    X(FADE_OUT_AND_STOP, "FadeOutAndStop")          \
    X(AUDIO_MANAGER, "AudioManager")                \
    X(LOAD_MIX, "LoadMix")                          \
    X(KEY_ON_MIX, "KeyOnMix")                       \
    X(KEY_OFF_MIX, "KeyOffMix")                     \
    X(FLUSH_ALL, "FlushAll")                        \
    X(SET_USER_VOLUME, "SetUserVolume")             \
    X(PAUSE_CATEGORIES, "PauseCategories")          \
    X(TELME_BROADCAST_STATE, "TelmeBroadcastState")

namespace AudioKeyword {
// A row such as X(PLAY, "Play") becomes a constant PLAY holding HashName("Play"). Being constexpr,
// the hashes can serve as case labels and in other constant expressions.
#define AUDIO_KEYWORD_CONSTANT(name, text) constexpr uint32_t name = HashName(text);
// The constants come before IsStateMessage, which uses four of them.
AUDIO_KEYWORDS(AUDIO_KEYWORD_CONSTANT)
#undef AUDIO_KEYWORD_CONSTANT

// The texts in table order, for lists and checks.
#define AUDIO_KEYWORD_TEXT(name, text) text,
constexpr const char* TEXTS[] = {AUDIO_KEYWORDS(AUDIO_KEYWORD_TEXT)};
#undef AUDIO_KEYWORD_TEXT
// Taken from the array itself, so it follows the table when rows come or go. Valid indexes into
// TEXTS run from 0 to COUNT - 1.
constexpr int32_t COUNT = static_cast<int32_t>(sizeof(TEXTS) / sizeof(TEXTS[0]));

// Only these four exact hashes count. "LoadAction" and "LoadMix" begin with the same word but hash
// to other values, so they are events. A new kind of state message has to be added here as well as
// to the table, or it will be taken for an event.
constexpr bool IsStateMessage(uint32_t kind) {
    return kind == LOAD || kind == UNLOAD || kind == ACTIVATE || kind == DEACTIVATE;
}
}  // namespace AudioKeyword
