/*
 * Builds a game's message list from a seeded generator; the list's order is the order of play, and
 * message sizes vary a little with the seed.
 */
#include "bench/meet_load/game_script.h"

#include <random>

namespace vesk::meet_load {

std::vector<GameMessage> whole_game(int shots, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> square(0, 99);
  // M is six of the eleven letters, so it is drawn for about 55 % of the answers.
  const std::string answers = "MMMMMMCBSDP";
  std::uniform_int_distribution<std::size_t> answer(0, answers.size() - 1);
  std::vector<GameMessage> game = {{1, "PLAY\r"}, {0, "PLAY\r"}};
  for (int shot = 0; shot < 2 * shots; ++shot) {
    // The caller shoots first and the sides alternate, giving `shots` each.
    const int shooter = shot % 2 == 0 ? 1 : 0;
    game.push_back({shooter, " " + std::to_string(square(random)) + " \r", MessageKind::kShot});
    game.push_back(
        {1 - shooter, std::string(1, answers[answer(random)]) + "\r", MessageKind::kAnswer});
  }
  game.push_back({0, "Q\r"});
  for (int line = 0; line < 100; ++line) {
    game.push_back({1, std::string(1, "MCBSDP "[line % 7]) + "\r"});
  }
  game.push_back({1, "AGAIN\r"});
  game.push_back({0, "AGAIN\r"});
  return game;
}

}  // namespace vesk::meet_load
