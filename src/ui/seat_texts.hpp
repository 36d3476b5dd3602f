#pragma once
// The words the screens use for seats and places, in the player's language. Logs, saved games and
// events keep the English colour names of their own: these are for the player's eyes only.
#include <string>

#include "rules/bot_level.hpp"

namespace ludo {

// A bot level's name, as the selection screen's pills show it.
std::string BotLevelWord(BotLevel level);
// A seat's colour by its colour index (Red, Blue, Green, Yellow).
std::string ColourName(int colourIndex);
// A place and the seat that took it (its name or colour), as a game-over row shows it: "1st Red".
std::string PlaceAndName(int place, const std::string& who);
// The game-over headline of the user who did not win: "You finished 2nd".
std::string YouFinished(int place);

}  // namespace ludo
