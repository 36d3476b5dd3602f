#include "ui/seat_texts.hpp"

#include "engine/translate.hpp"

namespace ludo {

using engine::N_;
using engine::Tr;

namespace {
// A game has at most four seats, so at most four places.
int Index(int place) { return place < 1 ? 0 : place > 4 ? 3 : place - 1; }
}  // namespace

std::string BotLevelWord(BotLevel level) {
    switch (level) {
        case BotLevel::Easy: return engine::TrC("bot level", "Easy");
        case BotLevel::Hard: return engine::TrC("bot level", "Hard");
        default: return engine::TrC("bot level", "Normal");
    }
}

std::string ColourName(int colourIndex) {
    // TRANSLATORS: the colours of the four seats, as the player sees them on the board.
    static const char* const names[4] = {N_("Red"), N_("Blue"), N_("Green"), N_("Yellow")};
    return Tr(names[colourIndex & 3]);
}

std::string PlaceAndName(int place, const std::string& who) {
    // TRANSLATORS: a game-over row: the place a seat finished in, then its name or colour (%s).
    static const char* const rows[4] = {N_("1st %s"), N_("2nd %s"), N_("3rd %s"), N_("4th %s")};
    return engine::Fill(Tr(rows[Index(place)]), {who});
}

std::string YouFinished(int place) {
    // TRANSLATORS: the game-over headline when the user did not come first.
    static const char* const lines[4] = {N_("You finished 1st"), N_("You finished 2nd"), N_("You finished 3rd"),
                                         N_("You finished 4th")};
    return Tr(lines[Index(place)]);
}

}  // namespace ludo
