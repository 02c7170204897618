#pragma once
// A whole game as two linked programs play it, message by message: "PLAY" from both sides,
// the shots of both sides each answered, "Q" from the loser, the winner's 100-line dump and
// "AGAIN" from both; about 1 050 bytes, 36 s at 300 bit/s.

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::meet_load {

enum class MessageKind { kOther, kShot, kAnswer };

struct GameMessage {
  int from = 0;  // 0 the answerer, 1 the caller
  std::string bytes;
  // A shot and the answer that follows it make one round trip.
  MessageKind kind = MessageKind::kOther;
};

// The same seed gives the same game, so that every phase of a run plays the same games.
std::vector<GameMessage> whole_game(int shots, std::uint32_t seed);

}  // namespace vesk::meet_load
