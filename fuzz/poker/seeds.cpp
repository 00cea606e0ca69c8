// Writes the seed corpus of the poker announcements' fuzz target with the events' own writers: the
// selector byte (the table's stage, the event, the sender), then the host's steps of a hand, a
// seat's decision from the host and from its own machine, and the host's shares.
#include <cstdio>
#include <string>
#include <tuple>

#include "fuzz/fuzzsupport.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr uint8_t HOST = 1 << 3;  // user 1, the session host
constexpr uint8_t SELF = 0;       // user 0, the client itself
constexpr uint8_t SHARES = 4;

bool WriteSeed(const std::string& path, uint8_t selector, cBroadcastEvent& event) {
    uint8_t bytes[256] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    event.Write(nullptr, writer);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const size_t length = static_cast<size_t>(writer.GetPosition());
    const bool written = std::fwrite(&selector, 1, 1, file) == 1 && std::fwrite(bytes, 1, length, file) == length;
    std::fclose(file);
    return written;
}

cPokerActionBroadcastEvent::tCard Card(int32_t rank, int32_t suit) {
    cPokerActionBroadcastEvent::tCard card;
    card.mWords[0] = rank;
    card.mWords[1] = suit;
    return card;
}

}  // namespace

// The event sources stand alone in this tool: nothing is named or sent, and the host's setters fill.
cEventReferences* GetEventReferences(cScene*) { return nullptr; }
bool BatchDestroyZombie(cScene*, cDestroyZombieBroadcastEvent&) { return true; }
bool BatchMissionAction(cScene*, cMissionActionExecuteBroadcastEvent&) { return true; }
bool IsHostOrOffline() { return true; }
cP2PConnMesh* GetConnectedMesh() { return nullptr; }
bool HasMinigameManagers(cScene*) { return true; }
int32_t GetArenaMinigameState(cScene*) { return -1; }

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_poker_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    cPokerActionBroadcastEvent dealer;
    dealer.SetDealer(2);
    ok = WriteSeed(folder + "/dealer", HOST | 0, dealer) && ok;
    cPokerActionBroadcastEvent hand;
    hand.SetKind2();
    ok = WriteSeed(folder + "/new_hand", HOST | 1, hand) && ok;
    cPokerActionBroadcastEvent deal;
    cPokerActionBroadcastEvent::tCard cards[cPokerActionBroadcastEvent::NUM_DEAL_CARDS];
    for (int32_t card = 0; card < cPokerActionBroadcastEvent::NUM_DEAL_CARDS; ++card)
        cards[card] = card < 6 ? Card(12 - card, card % 4) : Card(-2, -1);
    deal.SetDealCards(cards);
    ok = WriteSeed(folder + "/deal", HOST | 2, deal) && ok;
    cPokerActionBroadcastEvent flop;
    cPokerActionBroadcastEvent::tCard board[cPokerActionBroadcastEvent::NUM_FLOP_CARDS] = {Card(3, 0), Card(4, 1),
                                                                                           Card(5, 2)};
    flop.SetFlop(board);
    ok = WriteSeed(folder + "/flop", HOST | 3, flop) && ok;
    cPokerActionBroadcastEvent turn;
    turn.SetTurn(Card(6, 3));
    ok = WriteSeed(folder + "/turn", HOST | 3, turn) && ok;
    // A call of the big blind for seat 0, from the host and from seat 0's own machine; a raise for
    // seat 2 from the client, who does not sit there.
    for (const auto& [name, selector, seat, action, amount] :
         {std::make_tuple("call_host", HOST | 3, 0, 3, 2000), std::make_tuple("call_self", SELF | 3, 0, 3, 2000),
          std::make_tuple("raise_other", SELF | 3, 2, 4, 6000)}) {
        cPokerActionBroadcastEvent move;
        move.SetKind16(Card(action, amount), seat, true);
        ok = WriteSeed(folder + "/" + name, static_cast<uint8_t>(selector), move) && ok;
    }
    cPokerActionBroadcastEvent step;
    step.SetKind10();
    ok = WriteSeed(folder + "/betting_step", HOST | 3, step) && ok;
    cPokerActionBroadcastEvent showdown;
    showdown.SetKind3();
    ok = WriteSeed(folder + "/showdown", HOST | 3, showdown) && ok;
    cPokerWinPercentBroadcastEvent shares;
    const float values[NUM_POKER_SEATS] = {0.5f, 0.25f, 0.25f, 0.0f, 0.0f};
    shares.Set(values);
    ok = WriteSeed(folder + "/shares", HOST | SHARES | 3, shares) && ok;
    return ok ? 0 : 1;
}
