// The clothing manager's steps beside the outfits: the fireball costume, the statistics walk that wears
// every outfit in turn and writes what each part takes, and the looter capture.
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "platform/files/files.h"
#include "platform/shell/shell.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/projectileclothing.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"

namespace {

// Indexed by mStatisticsPass, so the order here is the order in which the walk writes its files.
// The array must keep one name for each of the NUM_STATISTICS_PASSES passes.
constexpr const char* STATISTICS_FILES[cClothingManager::NUM_STATISTICS_PASSES] = {
    "clothing_stats.csv", "clothing_stats_textures.csv", "clothing_stats_vb.csv", "clothing_stats_control.csv"};

// The bytes a model slot holds: what its heap has in use and the model files of its pieces.
uint64_t SlotBytes(const tClothingModelSlot& slot) {
    // A slot without a heap of its own counts zero here and can still gain bytes from its pieces
    // below.
    uint64_t bytes = slot.mHeap > 0 ? cMemSystem::GetTotalUsed(slot.mHeap) : 0;
    // Bounded by the array size as well as by mNumPieces, so a larger count never reads past
    // mPieceData. Only piece data that cMemSystem owns is asked for its size; any other pointer
    // adds nothing.
    for (int32_t piece = 0; piece < slot.mNumPieces && piece < tClothingModelSlot::NUM_PIECES; ++piece)
        if (slot.mPieceData[piece] != nullptr && cMemSystem::OwnsAddress(slot.mPieceData[piece]))
            bytes += cMemSystem::GetRequestedSize(slot.mPieceData[piece]);
    return bytes;
}

}  // namespace

// ---- The fireball costume ----

void cClothingManager::UpdateFireballs(float seconds) {
    // Ticks the fireball of each player who wears the Vosk outfit, then checks whether it may stay
    // in the hand. Other players are left alone, even if they hold a prop of that name.
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        const cGameActor* actor = mPlayerActors[player];
        if (actor == nullptr || !IsWearingOutfit(actor, OUTFIT_VOSK)) continue;
        if (tProjectileClothing* fireball = GetProjectileClothing(player)) fireball->Update(seconds);
        // Runs even when the player has no projectile clothing object, since the held prop is
        // found through the actor and not through that object.
        DropIdleFireball(player);
    }
}

// Takes the fireball out of the player's hand unless the main animation is in the attack or charge
// state. It runs on every update while the outfit is worn, so each missing piece (scene, AI
// manager, actor, held prop) simply ends the call.
void cClothingManager::DropIdleFireball(int32_t player) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cGameActor* actor = scene != nullptr ? scene->GetPlayer(player) : nullptr;
    if (ai == nullptr || actor == nullptr) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // Hashed at compile time, so the check made on every update is one integer comparison instead
    // of a string comparison.
    static constexpr uint32_t FIREBALL_HASH = HashName(tProjectileClothing::FIREBALL);
    if (held == nullptr || held->mNameHash != FIREBALL_HASH) return;
    // The attack and its charge hold the fireball in the hand; anything else lets it go.
    const int32_t state = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    if (state == FIREBALL_ATTACK_STATE || state == FIREBALL_CHARGE_STATE) return;
    // The release is announced before the hit is reported, in the same order as in LooterCapture.
    // The last argument of OnPropHit is 1 here and 0 there, so the two pairs are not
    // interchangeable.
    ai->NotifyPropReleased(actor, held, 0);
    ai->GetHandlerServices().OnPropHit(actor, held, 0.0f, 0, 1);
    dbLog("[CLOTHING] Player %d lets the fireball go outside the attack (state %d)\n", player, state);
}

// Loads the fireball with its shots once the actor is known to wear the Vosk outfit; in any other
// case nothing changes.
void cClothingManager::ArmFireball(int32_t player) {
    const cGameActor* actor = player >= 0 && player < NUM_PLAYERS ? mPlayerActors[player] : nullptr;
    tProjectileClothing* fireball = GetProjectileClothing(player);
    if (actor == nullptr || fireball == nullptr || !IsWearingOutfit(actor, OUTFIT_VOSK)) return;
    // The name armed here is the one whose hash DropIdleFireball looks for in the hand. Both must
    // use the same constant, or the idle fireball would stay held.
    fireball->Arm(tProjectileClothing::FIREBALL, FIREBALL_SHOTS, tProjectileClothing::NO_TARGET_LIMIT, 1.0f, 1.0f);
    dbLog("[CLOTHING] Player slot %d wears the fireball costume: %s armed, %d shots\n", player, fireball->mProjectile,
          fireball->mShots);
}

// ---- The statistics walk ----

const char* cClothingManager::GetStatisticsFileName(int32_t pass) {
    return pass >= 0 && pass < NUM_STATISTICS_PASSES ? STATISTICS_FILES[pass] : nullptr;
}

// Steps to the next outfit to wear; a negative index starts at 0. Examples: 105 gives 107, 123
// gives 125 and 143 gives 148. There is no upper limit here: 190 gives 191, which the caller takes
// as the end of the pass. A full pass therefore wears 185 of the 191 indices.
int32_t cClothingManager::NextStatisticsOutfit(int32_t outfit) {
    int32_t next = outfit < 0 ? 0 : outfit + 1;
    // The unused index 106 and 124, and the packs' four unnamed outfits, are not worn.
    if (next == 106 || next == 124) ++next;
    if (next >= 144 && next <= 147) next = 148;
    return next;
}

// Writes one row for player slot 0: the outfit name, then the bytes of each part in part order.
void cClothingManager::WriteStatisticsLine(int32_t outfit) {
    if (mStatisticsFile == nullptr) return;
    const char* name = mOutfits.GetName(outfit);
    std::fprintf(mStatisticsFile, "%s,", name != nullptr ? name : "");
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        const int32_t slot = mCurrentModelSlots[0][part];
        // Several parts can resolve to one shared model slot. Its bytes go only to the part that
        // loaded it, so they are not counted twice: if parts 3 and 5 share a slot loaded by part
        // 3, column 3 gets the bytes and column 5 gets 0.
        const uint64_t bytes = slot >= 0 && slot < NUM_CLOTHING_MODEL_SLOTS && mModelSlots[0][slot].mLoadedPart == part
                                   ? SlotBytes(mModelSlots[0][slot])
                                   : 0;
        // The cast matches %llu on platforms where uint64_t is unsigned long. The last cell is
        // followed by a comma too.
        std::fprintf(mStatisticsFile, "%llu,", static_cast<unsigned long long>(bytes));
    }
    std::fputc('\n', mStatisticsFile);
    // Line by line: a walk cut short keeps what it measured.
    std::fflush(mStatisticsFile);
}

// Closes the file of the current pass and prepares the next one. The file must be open, which
// StepStatisticsWalk ensures before it calls this.
void cClothingManager::EndStatisticsPass() {
    std::fclose(mStatisticsFile);
    mStatisticsFile = nullptr;
    mStatisticsOutfit = -1;
    mStatisticsFrames = 0;
    dbLog("[CLOTHING] Statistics walk: pass %d written to %s\n", mStatisticsPass, STATISTICS_FILES[mStatisticsPass]);
    // With passes left, the null file pointer makes the next step open the following file. After
    // the last one the pass number returns to 0, so a later walk starts from the beginning.
    if (++mStatisticsPass >= NUM_STATISTICS_PASSES) {
        mStatisticsPass = 0;
        sStatisticsWalk = false;
        cMemoryNanny::SetEnabled(true);
        dbLog("[CLOTHING] Statistics walk: done, the memory budget checks are on again\n");
    }
    // Done after each pass, not just the last, so player slot 0 does not stay in the final outfit
    // of the table.
    ApplyOutfit(0, OUTFIT_DEFAULT_UNDER, false);
}

// Advances the walk by at most one stage per call: open the file, count a frame, or write a row
// and change the outfit. Nothing moves while a load is in flight, so the frames are counted only
// with the models in place.
void cClothingManager::StepStatisticsWalk() {
    if (!sStatisticsWalk || mLoadsInFlight > 0) return;
    if (mStatisticsFile == nullptr) {
        // The outfits the walk wears overrun the budgets the checks hold the heaps to.
        if (mStatisticsPass == 0) cMemoryNanny::SetEnabled(false);
        shell::CreateFolder(STATISTICS_FOLDER);
        char path[64];
        std::snprintf(path, sizeof(path), "%s/%s", STATISTICS_FOLDER, STATISTICS_FILES[mStatisticsPass]);
        mStatisticsFile = files::OpenStream(path, "w");
        // A failed open undoes the whole walk, including the budget checks that pass 0 switched
        // off, because EndStatisticsPass will not run to restore them.
        if (mStatisticsFile == nullptr) {
            dbLog("[CLOTHING] Statistics walk: %s cannot be written; the walk stops\n", path);
            sStatisticsWalk = false;
            mStatisticsPass = 0;
            cMemoryNanny::SetEnabled(true);
            return;
        }
        std::fputs(STATISTICS_HEADER, mStatisticsFile);
        // With -1 the first change of outfit writes no row and wears outfit 0; the row for 0
        // follows at the next change, just before outfit 1 is put on.
        mStatisticsOutfit = -1;
        mStatisticsFrames = 0;
        return;
    }
    if (++mStatisticsFrames < STATISTICS_FRAMES_PER_OUTFIT) return;
    mStatisticsFrames = 0;
    // The outfit worn since the last step has loaded (no load is in flight): its line.
    if (mStatisticsOutfit >= 0) WriteStatisticsLine(mStatisticsOutfit);
    const int32_t next = NextStatisticsOutfit(mStatisticsOutfit);
    // Tested after the row is written, so the last outfit, 190, is still measured before the pass
    // closes.
    if (next >= cClothingTable::NUM_OUTFITS) {
        EndStatisticsPass();
        return;
    }
    mStatisticsOutfit = next;
    dbLog("[CLOTHING] Statistics walk: pass %d wears outfit %d\n", mStatisticsPass, next);
    ApplyOutfit(0, next, false);
}

// ---- The looter capture ----

bool cClothingManager::LooterCapture() {
    // Puts the local player into a fixed state: moved to the locator, wearing the naked outfit,
    // items dropped and health set. It returns false only before anything has been changed; a
    // missing locator or an empty inventory still ends in true.
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (ai == nullptr || local == nullptr) return false;
    // The camera lets go of the player before he is moved.
    if (cCameraDirector* camera = scene->GetCameraDirector()) camera->OnCameraReset();
    const cEnvironmentManager* environment = ai->GetEnvironmentManager();
    static constexpr uint32_t TELEPORT_HASH = HashName(LOOTER_TELEPORT);
    const tWorldObjectEntry* locator = environment != nullptr ? environment->FindWorldLocator(TELEPORT_HASH) : nullptr;
    if (locator != nullptr)
        local->GetController().Warp(locator->mPosition, local->GetHeading());
    else
        dbLog("[CLOTHING] Looter capture: no locator \"%s\" in this level; the player stays\n", LOOTER_TELEPORT);
    const int32_t player = GetPlayerSlotOfActor(local);
    if (!IsWearingOutfit(local, OUTFIT_NAKED)) {
        // The request is stored along with the direct change, so that the requested outfit and the
        // worn one agree.
        mRequestedOutfits[player] = OUTFIT_NAKED;
        ApplyOutfit(player, OUTFIT_NAKED, true);
    }
    // Each drop takes the item out of the inventory, so the first slot holds the next one each time.
    int32_t dropped = 0;
    cInventoryManager* inventory = ai->GetInventoryManager();
    // The number of tries is fixed. Once the first slot is empty the remaining rounds do nothing,
    // and dropped counts only the items really let go.
    for (int32_t i = 0; i < LOOTER_CAPTURE_DROPS && inventory != nullptr; ++i) {
        cDynamicProp* item = inventory->GetInventoryItem(local, 0);
        if (item == nullptr) continue;
        ai->NotifyPropReleased(local, item, 0);
        ai->GetHandlerServices().OnPropHit(local, item, 0.0f, 0, 0);
        ++dropped;
    }
    cHumanStatusInfo& status = local->GetStatusInfo();
    status.mInventory.mSwitchAnim[0] = false;
    status.mInventory.mSwitchAnim[1] = false;
    status.SetHealth(LOOTER_CAPTURE_HEALTH);
    const COORD3 at = local->GetPosition();
    dbLog(
        "[CLOTHING] Looter capture: player slot %d at (%.2f, %.2f, %.2f), requested outfit %d, %d items dropped, "
        "health %.0f\n",
        player, at.x, at.y, at.z, mRequestedOutfits[player], dropped, status.GetHealth());
    return true;
}
