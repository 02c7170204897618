/*
 * Walks an Accept-Encoding value once, element by element, and decides whether gzip may be sent.
 * Each element is cut into a coding and an optional weight, and two flags keep the latest readable
 * verdict for gzip and for "*". They are weighed against each other only after the loop, so "*"
 * may stand before or after gzip.
 */
#include "meet/accept_encoding.h"

#include <optional>

namespace vesk::meet {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// `lower` must already be in lower case, since only `text` is folded, and only its ASCII letters.
bool same_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) {
    return false;
  }
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    const char folded =
        character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    if (folded != lower[index]) {
      return false;
    }
  }
  return true;
}

// A weight, "0" to "1" with up to three decimals: whether it is above zero; nothing when it is
// no weight.
std::optional<bool> weight_above_zero(std::string_view weight) {
  if (weight.empty() || (weight.front() != '0' && weight.front() != '1')) {
    return std::nullopt;
  }
  bool above_zero = weight.front() == '1';
  weight.remove_prefix(1);
  if (weight.empty()) {
    return above_zero;
  }
  // At most a point and three digits may follow: "0.001" leaves ".001" and passes, "0.0001" leaves
  // five characters and is refused.
  if (weight.front() != '.' || weight.size() > 4) {
    return std::nullopt;
  }
  for (const char digit : weight.substr(1)) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    above_zero = above_zero || digit != '0';
  }
  return above_zero;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  std::optional<bool> gzip;
  std::optional<bool> any;
  while (!accept_encoding.empty()) {
    const std::size_t comma = accept_encoding.find(',');
    std::string_view element = accept_encoding.substr(0, comma);
    accept_encoding.remove_prefix(comma == std::string_view::npos ? accept_encoding.size()
                                                                  : comma + 1);
    const std::size_t semicolon = element.find(';');
    const std::string_view coding = trimmed(element.substr(0, semicolon));
    // A coding without a parameter counts as fully acceptable; "gzip;q=0.5" hands "0.5" to
    // weight_above_zero instead.
    std::optional<bool> acceptable = true;
    if (semicolon != std::string_view::npos) {
      const std::string_view parameter = trimmed(element.substr(semicolon + 1));
      acceptable = parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
                           parameter[1] == '='
                       ? weight_above_zero(parameter.substr(2))
                       : std::nullopt;
    }
    if (!acceptable) {
      continue;  // an element that cannot be read says nothing
    }
    if (same_ignoring_case(coding, "gzip") || same_ignoring_case(coding, "x-gzip")) {
      gzip = *acceptable;
    } else if (coding == "*") {
      any = *acceptable;
    }
  }
  // Gzip's own verdict wins: "gzip;q=0, *" gives false, "*;q=0.5" alone true, and an empty header
  // false.
  return gzip.value_or(any.value_or(false));
}

}  // namespace vesk::meet
