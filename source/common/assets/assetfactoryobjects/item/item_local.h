// What the item definitions ask of the game around them: the scene's theme manager, the player's
// progress record and who an actor is. Never included from outside this folder.
#pragma once

#include <cstdint>

class cGameActor;
class cThemeManager;
class cPlayerDataTracker;
class cScene;

namespace itemlocal {

// The game scene, or null before there is one.
cScene* GameScene();
// The game scene's theme manager, or null.
cThemeManager* ThemeManager();
// The player's progress record, or null.
const cPlayerDataTracker* PlayerDataTracker();
// A player actor of this machine (not the actor of a remote player of a network game).
bool IsLocalPlayer(const cGameActor* actor);
// Whether the actor wears outfit n of the clothing manager's outfit table.
bool IsWearingOutfit(const cGameActor* actor, int32_t outfit);
// Whether the player has coloured the card of that number.
bool IsComboCardColoured(int32_t cardIndex);

}  // namespace itemlocal
