#pragma once
// The programs' last words as the tests expect them, spelled here once: the messages a program
// ends with, on its text screen and, with a line end, on standard error.

#include <string>
#include <string_view>

namespace vesk::testing {

// VESKARON and VESKSOLO without a graphics screen.
inline constexpr std::string_view kGraphicsRequired = "EGA or VGA graphics required...";
// VESKLINK when the modem's first reply is not the one it waits for.
inline constexpr std::string_view kModemNotResponding = "MODEM NOT RESPONDING...";
// VESKLINK when the carrier drops after the call was made.
inline constexpr std::string_view kConnectionLost = "CONNECTION LOST...";
// The second line of VESKLINK's error screen, whatever the error.
inline constexpr std::string_view kModemNotFound = "Modem not found at specified location...";

// What a program that ends on `message` leaves as its last words: the message and a line end.
inline std::string last_words_of(std::string_view message) {
  return std::string(message) + "\n";
}

// VESKLINK's error screen as last words: "ERROR #" with the number, then kModemNotFound.
inline std::string error_screen_words(int number) {
  return "ERROR # " + std::to_string(number) + "\n" + last_words_of(kModemNotFound);
}

// The generic error report of VESKARON and VESKSOLO: "ERROR 53: VESKARON.DAT NOT FOUND".
inline std::string error_report(int number, std::string_view what) {
  return "ERROR " + std::to_string(number) + ": " + std::string(what);
}

}  // namespace vesk::testing
