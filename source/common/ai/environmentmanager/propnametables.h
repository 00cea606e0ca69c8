// The name tables built before the game starts: the item kinds that code all over the game names by
// number, the models whose texture coordinates animate, and the single names that gameplay code
// compares props with. Props carry the name hash of their item definition, so every "is this a
// baseball bat?" is one comparison against a hash worked out here by the compiler.
#pragma once

#include <array>
#include <cstdint>

#include "library/systemlib/common/hash.h"

// Valid kind numbers run from 0 to 369, the last being "FlamingTennisBall". This count sizes the
// hash table and bounds the scans and range checks, so appending a row means raising it to 371;
// the assertion below the table stops the build until both agree.
constexpr int32_t ITEM_KIND_COUNT = 370;
// Valid indexes run from 0 to 49. It is a numbering of its own, unrelated to the item kinds, even
// for names such as "Chair_1" that stand in both lists.
constexpr int32_t UV_ANIMATED_MODEL_COUNT = 50;

// The debug menu lists items under these categories; the same word is the item kind's flag word.
enum : uint32_t {
    // Rows of the item list name a category by its suffix alone: BLUNT there is pasted into
    // ITEM_CATEGORY_BLUNT. Renaming one of these constants therefore breaks the rows using it, and
    // a new suffix needs a constant here before the table compiles.
    ITEM_CATEGORY_BLUNT = 0x1,
    ITEM_CATEGORY_BLADED = 0x2,
    ITEM_CATEGORY_LARGE = 0x4,
    ITEM_CATEGORY_FIREARM = 0x8,
    // From here on the bit number and the position in ITEM_CATEGORY_BITS differ, because 0x10 is
    // skipped: this is bit 5 but entry 4. Take the bit from the array instead of shifting 1 by a
    // list position.
    ITEM_CATEGORY_EXPLOSIVE = 0x20,
    ITEM_CATEGORY_SPRAY = 0x40,
    ITEM_CATEGORY_FOOD = 0x80,
    ITEM_CATEGORY_TOY = 0x100,
    // Holds gloves and hats as well as masks. "BoxingGloves" and "MMAGloves" thus get no weapon
    // bit, while "MMAGloves_spiked" is listed under COMBO and gets it.
    ITEM_CATEGORY_MASK = 0x200,
    ITEM_CATEGORY_FURNITURE = 0x400,
    // Does not cover everything with wheels: "ChainsawBike" and "WheelchairTank" are COMBO rows,
    // so a test of this bit misses them, and they carry the weapon bit that rows of this category
    // lack.
    ITEM_CATEGORY_VEHICLE = 0x800,
    // A row has a single category, so a combo item does not also carry the kind of weapon it
    // resembles: "SpikedBat" has this bit but not ITEM_CATEGORY_BLUNT.
    ITEM_CATEGORY_COMBO = 0x1000,
    // Keeps minigame versions apart from the ordinary items: "ElkHorn" is BLUNT and counts as a
    // weapon, "MinigameElkHornBlue" does not.
    ITEM_CATEGORY_MINIGAME = 0x2000,
    // Listing an item here takes the weapon bit from it: "BassGuitar" under BLUNT is a weapon,
    // "DLC_BassGuitar" is not.
    ITEM_CATEGORY_REWARD = 0x4000,
    ITEM_CATEGORY_OTHER = 0x8000,
    // The weapons: what the automated player's co-op weapon pass spawns, one after another. The
    // debug menu's sixteenth list holds them in kind order.
    ITEM_CATEGORY_WEAPON = 0x10000,
};
// The category bits in the order the debug menu builds its lists (bit 0x10 is not used).
inline constexpr uint32_t ITEM_CATEGORY_BITS[16] = {0x1,   0x2,   0x4,   0x8,    0x20,   0x40,   0x80,   0x100,
                                                    0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000};

// One row of the kind table. The row's position is its kind number, which is not stored in it, so
// a pointer to a row tells the number only by its offset from gItemKinds.
struct tItemKind {
    // Points at a string literal, so it stays valid for the whole run and must not be freed or
    // written to.
    const char* mName;
    // One category bit, plus ITEM_CATEGORY_WEAPON where KindFlags grants it: "BaseballBat" holds
    // 0x10001, "Baseball" only 0x1. Test it with a mask; comparing the whole word with a category
    // fails for each weapon.
    uint32_t mCategories;
};

// The item kinds in kind-number order. Rows are only ever appended: numbers are the contract.
// Two names occur twice ("Arrow" at 227 and 354, "Arrow_explosive" at 296 and 355); lookups by hash
// stop at the first.
// clang-format off
#define ITEM_KIND_LIST(X) \
    X("BaseballBat", BLUNT) \
    X("BaseballBat_Metal", BLUNT) \
    X("Baseball", BLUNT) \
    X("Broadsword", BLADED) \
    X("BroomHandle", BLUNT) \
    X("Bucket", LARGE) \
    X("CardboardBox", LARGE) \
    X("CashRegister", LARGE) \
    X("CroupierStick", BLUNT) \
    X("FireAxe", BLADED) \
    X("Lance", BLADED) \
    X("Mannequin_Female", FURNITURE) \
    X("Mannequin_Male", FURNITURE) \
    X("MeatCleaver", BLADED) \
    X("MicStand", FURNITURE) \
    X("ElkHorn", BLUNT) \
    X("NightStick", BLUNT) \
    X("Paddle", BLUNT) \
    X("Painting", FURNITURE) \
    X("Pan", BLUNT) \
    X("Pan_heat", BLUNT) \
    X("PitchFork", BLADED) \
    X("PonyOnStick", TOY) \
    X("Pylon", LARGE) \
    X("PushBroom", BLUNT) \
    X("RomanCandle", EXPLOSIVE) \
    X("RouletteWheel", LARGE) \
    X("Suitcase", LARGE) \
    X("Spear", BLADED) \
    X("ElectricGuitar", BLUNT) \
    X("ServingTray", FOOD) \
    X("LeafRake", BLUNT) \
    X("Battery", EXPLOSIVE) \
    X("SpoolWire", LARGE) \
    X("HandBag", LARGE) \
    X("ChefKnife", BLADED) \
    X("QueenBeeJar", OTHER) \
    X("GiantStuffedBear", TOY) \
    X("GiantStuffedBear_dmg", TOY) \
    X("GiantStuffedRabbit", TOY) \
    X("GiantStuffedRabbit_dmg", TOY) \
    X("WaterGun", SPRAY) \
    X("CookingOil", FOOD) \
    X("MotorOil", FOOD) \
    X("FireCracker", EXPLOSIVE) \
    X("FireCrackers", EXPLOSIVE) \
    X("MiningPick", BLADED) \
    X("PowerDrill", BLADED) \
    X("Gems", OTHER) \
    X("HockeyStick", BLUNT) \
    X("GarbageCan_1", LARGE) \
    X("GarbageCan_2", LARGE) \
    X("GarbageCan_3", LARGE) \
    X("GarbageCan_4", LARGE) \
    X("Pallet", LARGE) \
    X("TwoByFour", BLUNT) \
    X("Hanger", BLUNT) \
    X("HunkOfMeat", FOOD) \
    X("Scissors", BLADED) \
    X("SmallSuitcase", LARGE) \
    X("NewspaperBox", LARGE) \
    X("DonkeyLamp", FURNITURE) \
    X("SawBlade", BLADED) \
    X("Crowbar", BLUNT) \
    X("SandwichBoard", FURNITURE) \
    X("ProtesterSign", FURNITURE) \
    X("LizardMask", MASK) \
    X("Generator", LARGE) \
    X("GasBarrel", EXPLOSIVE) \
    X("Football", TOY) \
    X("Drum", LARGE) \
    X("BowlingBall", TOY) \
    X("Barrel_Large", LARGE) \
    X("Barrel_Large_dmg", LARGE) \
    X("Plates", FOOD) \
    X("Ketchup", FOOD) \
    X("Mustard", FOOD) \
    X("LawnDart", TOY) \
    X("AdBoard", FURNITURE) \
    X("ComputerCase", LARGE) \
    X("LeadPipe", BLUNT) \
    X("GumballMachine", LARGE) \
    X("Spraypaint", SPRAY) \
    X("Spraypaint Red", SPRAY) \
    X("Spraypaint Blue", SPRAY) \
    X("Spraypaint Green", SPRAY) \
    X("Spraypaint USA", SPRAY) \
    X("Spraypaint Purple", SPRAY) \
    X("GolfClub", BLUNT) \
    X("Tomahawk", BLADED) \
    X("BoxingGloves", MASK) \
    X("PaintCan", SPRAY) \
    X("Keg", FOOD) \
    X("Swordfish", BLADED) \
    X("Dumbbell", BLUNT) \
    X("BeachBall", TOY) \
    X("MedicineBall", TOY) \
    X("SledgeHammer", BLUNT) \
    X("CoglingMask", MASK) \
    X("WaterCooler", LARGE) \
    X("WaterBottle", FOOD) \
    X("GiantStuffedDonkey", TOY) \
    X("GiantStuffedDonkey_dmg", TOY) \
    X("GiantStuffedElephant", TOY) \
    X("GiantStuffedElephant_dmg", TOY) \
    X("GiantStuffedBull", TOY) \
    X("GiantStuffedBull_dmg", TOY) \
    X("MusicDiscs", TOY) \
    X("VinylRecords", TOY) \
    X("Crutch", BLUNT) \
    X("Chainsaw", BLADED) \
    X("Mailbox", LARGE) \
    X("FunnyPainting", FURNITURE) \
    X("BagofMarbles", TOY) \
    X("SoccerBall", TOY) \
    X("Keyboard", LARGE) \
    X("Parasol", FURNITURE) \
    X("Quellix", OTHER) \
    X("WheelChair", VEHICLE) \
    X("Chair_1", FURNITURE) \
    X("Chair_2", FURNITURE) \
    X("Chair_3", FURNITURE) \
    X("Chair_4", FURNITURE) \
    X("Chair_5", FURNITURE) \
    X("Chair_6", FURNITURE) \
    X("Chair_7", FURNITURE) \
    X("Chair_8", FURNITURE) \
    X("Chair_9", FURNITURE) \
    X("Chair_10", FURNITURE) \
    X("AirHorn", FIREARM) \
    X("PitchForkShotgun", COMBO) \
    X("PortableLawnMower", COMBO) \
    X("TeddyBearSentryGun", COMBO) \
    X("StickyBomb", COMBO) \
    X("JunkArt", FURNITURE) \
    X("PeaceArt", FURNITURE) \
    X("Combo_BucketDrill", COMBO) \
    X("Combo_Oarsaw", COMBO) \
    X("Combo_PropaneTankNails", COMBO) \
    X("ToyDoll", TOY) \
    X("FlameThrower", COMBO) \
    X("LongBomb", EXPLOSIVE) \
    X("KnifeGloves", COMBO) \
    X("lknifeglove", OTHER) \
    X("rknifeglove", OTHER) \
    X("ChainsawBike", COMBO) \
    X("RabbitBike", COMBO) \
    X("WheelchairTank", COMBO) \
    X("M249Bike", COMBO) \
    X("BazookaBike", COMBO) \
    X("Bazooka_Bike_Rocket", COMBO) \
    X("Grenade", EXPLOSIVE) \
    X("MolotovBottle", EXPLOSIVE) \
    X("PropaneTank", EXPLOSIVE) \
    X("GasolineCanister", EXPLOSIVE) \
    X("Dynamite", EXPLOSIVE) \
    X("SixShooter", FIREARM) \
    X("HandGun", FIREARM) \
    X("MercAssaultRifle", FIREARM) \
    X("M16", FIREARM) \
    X("M249", FIREARM) \
    X("Shotgun", FIREARM) \
    X("Intestine", OTHER) \
    X("RB_couch", FURNITURE) \
    X("Rope", OTHER) \
    X("MoneyCase", OTHER) \
    X("HatRemoverRemover", OTHER) \
    X("Combo_RemoteControlBucketDrill1", COMBO) \
    X("Combo_RemoteControlBucketDrill2", COMBO) \
    X("Combo_RemoteControlBucketDrill3", COMBO) \
    X("Combo_RemoteControlBucketDrill4", COMBO) \
    X("MinigameElkHornBlue", MINIGAME) \
    X("MinigameElkHornGreen", MINIGAME) \
    X("MinigameElkHornRed", MINIGAME) \
    X("MinigameElkHornYellow", MINIGAME) \
    X("SGProjectileRed", MINIGAME) \
    X("SGProjectileBlue", MINIGAME) \
    X("SGProjectileGreen", MINIGAME) \
    X("SGProjectileYellow", MINIGAME) \
    X("SGBallLauncherRed", MINIGAME) \
    X("SGBallLauncherBlue", MINIGAME) \
    X("SGBallLauncherGreen", MINIGAME) \
    X("SGBallLauncherYellow", MINIGAME) \
    X("StickIt_PonyOnStick", MINIGAME) \
    X("MinigamePike", MINIGAME) \
    X("BassGuitar", BLUNT) \
    X("Bench", FURNITURE) \
    X("BowieKnife", BLADED) \
    X("BoxOfNails", LARGE) \
    X("Brick", LARGE) \
    X("Bust_Centurion", FURNITURE) \
    X("CookingPot", FOOD) \
    X("ElectricRake", COMBO) \
    X("Knife", BLADED) \
    X("LcdMonitor", LARGE) \
    X("Plant_Italian", FURNITURE) \
    X("StepLadder", FURNITURE) \
    X("Tenderizer", BLUNT) \
    X("Vase", FURNITURE) \
    X("BullSkull", LARGE) \
    X("Machete", BLADED) \
    X("FireworksBazooka", COMBO) \
    X("BazookaRocket", OTHER) \
    X("Barrett50Caliber", FIREARM) \
    X("Coffeepot", FOOD) \
    X("PottedPlant_1", FURNITURE) \
    X("PottedPlant_2", FURNITURE) \
    X("PottedPlant_3", FURNITURE) \
    X("PottedPlant_4", FURNITURE) \
    X("PottedPlant_5", FURNITURE) \
    X("PottedPlant_6", FURNITURE) \
    X("PottedPlant_7", FURNITURE) \
    X("PottedPlant_8", FURNITURE) \
    X("QueenBee", OTHER) \
    X("KatanaSword", BLADED) \
    X("Basketball", TOY) \
    X("GodzillaMask", MASK) \
    X("PlateLauncher", COMBO) \
    X("PlateLauncherPlate", COMBO) \
    X("GiantPinkChainsaw", COMBO) \
    X("TigerHandlerRidingCrop", BLUNT) \
    X("CementSaw", BLADED) \
    X("CementSaw_combo", COMBO) \
    X("LeafBlower", COMBO) \
    X("SpearGun", FIREARM) \
    X("BeerHat", MASK) \
    X("BowandArrow", FIREARM) \
    X("Arrow", OTHER) \
    X("ConstructionHat", MASK) \
    X("GarbageBag", LARGE) \
    X("Lamp", FURNITURE) \
    X("MeatTenderizer", BLUNT) \
    X("MetalBarricade", FURNITURE) \
    X("NoveltyCellPhone", TOY) \
    X("NoveltyLiquorBottle", FOOD) \
    X("GoblinMask", MASK) \
    X("ZombieMask", MASK) \
    X("NoveltyWatch", TOY) \
    X("Painting2", FURNITURE) \
    X("Painting3", FURNITURE) \
    X("Shampoo", SPRAY) \
    X("WackyHammer", BLUNT) \
    X("PlayingCards", TOY) \
    X("CasinoChips", TOY) \
    X("DLC_GothKnife", REWARD) \
    X("DLC_BassGuitar", REWARD) \
    X("PlasticBin", LARGE) \
    X("Lawnmower", VEHICLE) \
    X("ComedyTrophy", REWARD) \
    X("SquareSign", FURNITURE) \
    X("NoveltyPokerChip", TOY) \
    X("FoamHand", MASK) \
    X("Vase2", FURNITURE) \
    X("RCHelicopter", VEHICLE) \
    X("WheelBarrow", VEHICLE) \
    X("AcetyleneTank", EXPLOSIVE) \
    X("Dolly", VEHICLE) \
    X("FlamingGloves", COMBO) \
    X("FreezerBomb", COMBO) \
    X("GemBlower", COMBO) \
    X("SpikedBat", COMBO) \
    X("HeliBlade", COMBO) \
    X("FireworkRockets", COMBO) \
    X("GiftShopLamp", FURNITURE) \
    X("LaserLightSword", COMBO) \
    X("FountainLizard", FURNITURE) \
    X("ParaBlower", COMBO) \
    X("SuperSlicer", COMBO) \
    X("VacuumCleaner", VEHICLE) \
    X("SpeakerWeapon", LARGE) \
    X("Tikitorch", COMBO) \
    X("BingoBall", MINIGAME) \
    X("NoveltyBottle", FOOD) \
    X("AcousticGuitar", BLUNT) \
    X("FireExtinguisher", SPRAY) \
    X("PowerBloodletter", COMBO) \
    X("Flashlight", BLUNT) \
    X("Boomsteak", COMBO) \
    X("ElectricThunder", COMBO) \
    X("DrinkCart", VEHICLE) \
    X("WoodSwordAndShield", BLADED) \
    X("SpikedSwordAndShield", COMBO) \
    X("SpikedSword", BLADED) \
    X("SpikedShield", BLADED) \
    X("FlamingSwordAndShield", COMBO) \
    X("SpitballGun", COMBO) \
    X("SpitballGun_ball", COMBO) \
    X("FireSpitter", COMBO) \
    X("UtilityCart", VEHICLE) \
    X("Skateboard", VEHICLE) \
    X("PoleWeapon", BLADED) \
    X("Amp", LARGE) \
    X("HotelLamp", FURNITURE) \
    X("TennisRacket", BLUNT) \
    X("TennisBall", TOY) \
    X("BowandArrow_explosive", FIREARM) \
    X("Arrow_explosive", OTHER) \
    X("MMAGloves", MASK) \
    X("MMAGloves_spiked", COMBO) \
    X("WrenchLarge", BLUNT) \
    X("ArcBall", COMBO) \
    X("ZombieThrower", COMBO) \
    X("BHC", COMBO) \
    X("SBHC", COMBO) \
    X("FlamingAces", COMBO) \
    X("ElectrocutionChair", COMBO) \
    X("SnowballCannon", COMBO) \
    X("CarTire", LARGE) \
    X("ATMHacker", COMBO) \
    X("Despoiler", COMBO) \
    X("Vase3", FURNITURE) \
    X("BattleAxe", BLADED) \
    X("Particle_Board", OTHER) \
    X("PowerGuitar", COMBO) \
    X("Newspaper", TOY) \
    X("BobsToy", OTHER) \
    X("BurningSkull", COMBO) \
    X("WingManJar", COMBO) \
    X("SC37_ShoppingBoxes", OTHER) \
    X("DoridOvoravu", OTHER) \
    X("WhippedCream", FOOD) \
    X("Mayonnaise", FOOD) \
    X("Auger", COMBO) \
    X("Driller", COMBO) \
    X("GiantDice", MINIGAME) \
    X("FireworksBazooka_reward", REWARD) \
    X("MagicianSword", COMBO) \
    X("BigDrillMotor", BLADED) \
    X("LongStick", BLUNT) \
    X("ShowerHead", SPRAY) \
    X("RotatingDisplay", FURNITURE) \
    X("VelvetPole", FURNITURE) \
    X("VelvetRope", OTHER) \
    X("CardboardCutout", FURNITURE) \
    X("LargeShoppingBoxes", LARGE) \
    X("NoveltyPerfume", SPRAY) \
    X("SteelShelving", FURNITURE) \
    X("Corpse_Attractor", OTHER) \
    X("dean_corpse_attractor", OTHER) \
    X("pa_corpse_attractor", OTHER) \
    X("svr_barra_corpse_attractor", OTHER) \
    X("svr_kerri_corpse_attractor", OTHER) \
    X("Key_bike", REWARD) \
    X("Key_chopper", REWARD) \
    X("Key_commando", REWARD) \
    X("Key_sportscar", REWARD) \
    X("SpotLight", FURNITURE) \
    X("NoveltyBeerMug", FOOD) \
    X("LibertyTorch", FURNITURE) \
    X("TikiMask", MASK) \
    X("TreasureChest", LARGE) \
    X("MilitaryCrate", LARGE) \
    X("HeadStatue", FURNITURE) \
    X("PatioTable", FURNITURE) \
    X("Arrow", OTHER) \
    X("Arrow_explosive", OTHER) \
    X("GasCanister", EXPLOSIVE) \
    X("HandleBar", OTHER) \
    X("BikeForks", OTHER) \
    X("WheelPawn", OTHER) \
    X("BikeEngine", OTHER) \
    X("BowlingPin", TOY) \
    X("Bench_2", FURNITURE) \
    X("UtilityCartBrokenBike", OTHER) \
    X("Flare", EXPLOSIVE) \
    X("VodevidaFlare_PlayerVersion", OTHER) \
    X("stickin_painting", MINIGAME) \
    X("Snowball", FOOD) \
    X("FireSpitter_ball", COMBO) \
    X("FlamingTennisBall", TOY)

// clang-format on
namespace itemkinds_detail {
// A string comparison the compiler can run while it builds the table. It is case sensitive and
// needs two non-null, terminated strings.
constexpr bool SameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a, so the characters are equal here
    // only when both strings have ended. For "Pan" and "Pan_heat" it compares the terminator with
    // '_' and gives false.
    return *a == *b;
}
// Balls and small novelties are thrown or pocketed, not fought with: the weapon pass leaves them out.
inline constexpr const char* NOT_WEAPON_NAMES[] = {
    "Baseball",     "Football",     "BowlingBall",       "BeachBall",        "MedicineBall", "SoccerBall",
    "Basketball",   "TennisBall",   "FlamingTennisBall", "MusicDiscs",       "VinylRecords", "NoveltyCellPhone",
    "NoveltyWatch", "PlayingCards", "CasinoChips",       "NoveltyPokerChip", "Newspaper"};
// Vehicles, masks, minigame props, rewards and the other parts are no weapons either.
constexpr uint32_t NOT_WEAPON_CATEGORIES =
    ITEM_CATEGORY_VEHICLE | ITEM_CATEGORY_MASK | ITEM_CATEGORY_MINIGAME | ITEM_CATEGORY_REWARD | ITEM_CATEGORY_OTHER;
// Works out a row's flag word from its name and single category. "LizardMask" stays at 0x200
// because of its category and "Football" at 0x100 because of its name, while "ToyDoll", also a
// TOY, becomes 0x10100.
constexpr uint32_t KindFlags(const char* name, uint32_t category) {
    // Settles whole categories before any name is looked at, so the name list has to hold only the
    // exceptions among the remaining categories.
    if ((category & NOT_WEAPON_CATEGORIES) != 0) return category;
    // Names must match in full: "Newspaper" is left out of the weapons but "NewspaperBox" is not.
    // For the same reason "TennisBall" and "FlamingTennisBall" each need an entry, and a new ball
    // under TOY counts as a weapon until it is added.
    for (const char* other : NOT_WEAPON_NAMES)
        if (SameName(name, other)) return category;
    // The weapon bit is added to the category instead of replacing it, so one word answers both
    // questions.
    return category | ITEM_CATEGORY_WEAPON;
}
}  // namespace itemkinds_detail

// Turns one list entry into one initialiser: X("FireAxe", BLADED) becomes the name "FireAxe" with
// KindFlags of ITEM_CATEGORY_BLADED, which is 0x10002. The comma at the end separates the rows,
// and the one after the last row is allowed in an initialiser list.
#define ITEM_KIND_ROW(name, category) {name, itemkinds_detail::KindFlags(name, ITEM_CATEGORY_##category)},
// The size is left to the compiler on purpose of the check below: with ITEM_KIND_COUNT written in
// the brackets, a missing row would be filled with a null name and no flags instead of being
// noticed.
inline constexpr tItemKind gItemKinds[] = {ITEM_KIND_LIST(ITEM_KIND_ROW)};
#undef ITEM_KIND_ROW
// Guards the number of rows, not their order. Swapping two rows or replacing one still compiles,
// yet changes what the stored kind numbers mean.
static_assert(sizeof(gItemKinds) / sizeof(gItemKinds[0]) == ITEM_KIND_COUNT, "the item kind table has 370 rows");

// The number of kinds with the weapon bit.
constexpr int32_t ITEM_KIND_WEAPON_COUNT = 277;
namespace itemkinds_detail {
// Counts rows at compile time from the finished flag words, so it reflects both the category rule
// and the name list in KindFlags.
constexpr int32_t CountWeapons() {
    int32_t count = 0;
    for (const tItemKind& kind : gItemKinds)
        if ((kind.mCategories & ITEM_CATEGORY_WEAPON) != 0) ++count;
    return count;
}
}  // namespace itemkinds_detail
// Stops the build when a change alters the set of weapons by number. Appending a BLADED row needs
// 371 and 278; appending a MASK row needs 371 but leaves 277. Adding a weapon's name to
// NOT_WEAPON_NAMES lowers the count by one. An exchange of one weapon for another goes unnoticed.
static_assert(itemkinds_detail::CountWeapons() == ITEM_KIND_WEAPON_COUNT, "277 item kinds are weapons");

namespace itemkinds_detail {
// Hashes a list of plain names in order. N is deduced from the array passed by reference, so the
// result has exactly one entry per name; a bare pointer would not be accepted.
template <int32_t N>
constexpr std::array<uint32_t, N> HashNames(const char* const (&names)[N]) {
    // The braces set the entries to 0 first. Before C++20 a constexpr function may not leave a
    // local variable uninitialised, so they cannot be dropped there.
    std::array<uint32_t, N> hashes{};
    for (int32_t i = 0; i < N; ++i) hashes[i] = HashName(names[i]);
    return hashes;
}
// A separate loop because the names sit inside tItemKind rows, while HashNames takes an array of
// bare strings. Entries keep their place, so the same kind number indexes both gItemKinds and the
// hashes.
constexpr std::array<uint32_t, ITEM_KIND_COUNT> HashItemKinds() {
    std::array<uint32_t, ITEM_KIND_COUNT> hashes{};
    for (int32_t i = 0; i < ITEM_KIND_COUNT; ++i) hashes[i] = HashName(gItemKinds[i].mName);
    return hashes;
}
}  // namespace itemkinds_detail

// Entry i is HashName of item kind i's name.
inline constexpr std::array<uint32_t, ITEM_KIND_COUNT> gItemKindHashes = itemkinds_detail::HashItemKinds();

// The models whose texture coordinates animate, in the order of the level's prop instance records.
// clang-format off
#define UV_ANIMATED_MODEL_LIST(X) \
    X("Chair_1") \
    X("Chair_2") \
    X("Chair_3") \
    X("Chair_4") \
    X("Chair_5") \
    X("Chair_6") \
    X("Chair_8") \
    X("PatioTable") \
    X("slot_barnyard_bonanza") \
    X("slot_barnyard_bonanza_WIN") \
    X("slot_burning_rubber") \
    X("slot_burning_rubber_WIN") \
    X("slot_cash_diet") \
    X("slot_cash_diet_WIN") \
    X("slot_doctor_cash") \
    X("slot_doctor_cash_WIN") \
    X("slot_doctor_cash_YUC") \
    X("slot_doctor_cash_YUC_WIN") \
    X("slot_killer_blackjack") \
    X("slot_kings_crown") \
    X("slot_kings_crown_YUC") \
    X("slot_kings_crown_WIN") \
    X("slot_kings_crown_YUC_WIN") \
    X("slot_lucky_lapdance") \
    X("slot_lucky_lapdance_YUC") \
    X("slot_lucky_lapdance_WIN") \
    X("slot_lucky_lapdance_YUC_WIN") \
    X("slot_volt_boy") \
    X("slot_volt_boy_YUC") \
    X("slot_volt_boy_WIN") \
    X("slot_volt_boy_YUC_WIN") \
    X("slot_monster_moolah") \
    X("slot_monster_moolah_WIN") \
    X("slot_reel_it_in") \
    X("slot_reel_it_in_WIN") \
    X("slot_roaring_engines") \
    X("slot_roaring_engines_WIN") \
    X("slot_sugar_daddy") \
    X("slot_sugar_daddy_YUC") \
    X("slot_sugar_daddy_WIN") \
    X("slot_sugar_daddy_YUC_WIN") \
    X("slot_trouble_turkeys") \
    X("slot_trouble_turkeys_YUC") \
    X("slot_trouble_turkeys_WIN") \
    X("slot_trouble_turkeys_YUC_WIN") \
    X("slot_videopoker_draw") \
    X("slot_videopoker_draw_YUC") \
    X("slot_yachts_of_fun") \
    X("slot_yachts_of_fun_WIN") \
    X("MetalBarricade")

// clang-format on
#define UV_ANIMATED_MODEL_ROW(name) name,
// Readable counterpart of the hashes below: an index from FindUVAnimatedModel gives the model's
// name here. The index is not a number taken from the name: with "Chair_7" absent, "Chair_8" sits
// at 6.
inline constexpr const char* gUVAnimatedModelNames[] = {UV_ANIMATED_MODEL_LIST(UV_ANIMATED_MODEL_ROW)};
#undef UV_ANIMATED_MODEL_ROW
// Checks the count alone. The order has to match the level's records, and a swap of two names
// would pass unnoticed here.
static_assert(sizeof(gUVAnimatedModelNames) / sizeof(gUVAnimatedModelNames[0]) == UV_ANIMATED_MODEL_COUNT);
// The length is checked once more by the types: HashNames returns an array as long as the name
// list, and arrays of different lengths do not convert into each other.
inline constexpr std::array<uint32_t, UV_ANIMATED_MODEL_COUNT> gUVAnimatedModelHashes =
    itemkinds_detail::HashNames(gUVAnimatedModelNames);

// Single names that gameplay code compares item, locator and event names with.
inline constexpr uint32_t gQueenBeeJarHash = HashName("QueenBeeJar");
// Like the other constants here, this is a constant expression and can serve as a case label. The
// spelling is not checked against anything: a mistyped name still compiles and gives the hash of
// the wrong text.
inline constexpr uint32_t gWorldLocatorGarageBikestandHash = HashName("WorldLocator_Garage_Bikestand");
inline constexpr uint32_t gLarvaeHash = HashName("Larvae");
inline constexpr uint32_t gGasVentHash = HashName("GasVent");
inline constexpr uint32_t gLooterHash = HashName("Looter");
inline constexpr uint32_t gLwnFlowerHash = HashName("lwn_flower");
inline constexpr uint32_t gNoneHash = HashName("NONE");
// Also a row of the item list, so this equals that kind's entry in gItemKindHashes. It lets code
// compare without knowing the kind number.
inline constexpr uint32_t gComboOarsawHash = HashName("Combo_Oarsaw");
inline constexpr uint32_t gMercVanHash = HashName("merc_van");
inline constexpr uint32_t gHamsterBallBlueGyroscopeHash = HashName("HamsterBall_Blue_Gyroscope");
// Only "BingoBall" is an item kind; the broken one has no row, so it has to be recognised through
// this hash.
inline constexpr uint32_t gBingoBallBrokenHash = HashName("BingoBall_broken");
// The same value as gItemKindHashes[4], since "BroomHandle" is kind 4.
inline constexpr uint32_t gBroomHandleHash = HashName("BroomHandle");
inline constexpr uint32_t gM16Hash = HashName("M16");
// Matches only the damaged bear. "GiantStuffedBear" is a kind of its own with its own name, so
// this comparison does not cover it.
inline constexpr uint32_t gGiantStuffedBearDmgHash = HashName("GiantStuffedBear_dmg");
inline constexpr uint32_t gPanHash = HashName("Pan");
// "Pan" is kind 19 and "Pan_heat" kind 20, two separate names. Code that means a pan in either
// form has to compare with both hashes.
inline constexpr uint32_t gPanHeatHash = HashName("Pan_heat");
inline constexpr uint32_t gPainKillerJuiceHash = HashName("PainKillerJuice");
inline constexpr uint32_t gPylonHash = HashName("Pylon");
inline constexpr uint32_t gATMHash = HashName("ATM");
// A separate name from "ATM" above: a comparison with one does not cover the other. Neither has a
// row in the item list.
inline constexpr uint32_t gATMBankrunHash = HashName("ATM_bankrun");
inline constexpr uint32_t gClothingRackHash = HashName("ClothingRack");
inline constexpr uint32_t gBloodSplatHash = HashName("BloodSplat");
inline constexpr uint32_t gMotionHash = HashName("Motion");
inline constexpr uint32_t gInWaterHash = HashName("InWater");
inline constexpr uint32_t gLegacyEventHash = HashName("LegacyEvent");
inline constexpr uint32_t gEmptyNameHash = HashName("");

// The hash of an item kind; a number outside 0..369 asserts and gives 0, which no item name has.
uint32_t GetItemKindHash(int32_t kind);
// The first kind whose hash is this one, -1 for none.
constexpr int32_t FindItemKind(uint32_t nameHash) {
    // Scans in kind order, up to 370 comparisons for an unknown name, so a caller asking
    // repeatedly does better to keep the number. For "Arrow" it stops at 227 and never gives 354,
    // although IsItemNameOfKind holds for both numbers because the two rows share one hash.
    for (int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind)
        if (gItemKindHashes[kind] == nameHash) return kind;
    // Not a usable index: callers must test for it before reading gItemKinds or gItemKindHashes,
    // as GetItemKindFlags does.
    return -1;
}
// Whether an item name hash is that of a kind; false (after an assertion) for a kind out of range.
bool IsItemNameOfKind(uint32_t itemNameHash, int32_t kind);
// The flag word of the first kind with this hash, 0 when none matches.
uint32_t GetItemKindFlags(uint32_t itemNameHash);
// The name of a kind, "" for a number out of range.
const char* GetItemKindName(int32_t kind);

// The index of the first texture-animated model with this hash, -1 for none.
constexpr int32_t FindUVAnimatedModel(uint32_t nameHash) {
    // Answers in the numbering of the animated models, not in kind numbers: "Chair_1" gives 0 and
    // "MetalBarricade" gives 49. The result must not be passed to the item kind queries, which
    // would accept it and answer for an unrelated item.
    for (int32_t i = 0; i < UV_ANIMATED_MODEL_COUNT; ++i)
        if (gUVAnimatedModelHashes[i] == nameHash) return i;
    // As with the item kinds, -1 has to be tested before it is used as an index.
    return -1;
}
