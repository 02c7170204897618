/*
 * Sorts a modem status line into a number, a failure or neither, and converts numbers between bare
 * digits and spaced text. A status is tried as a number first, then against the failure wordings,
 * and otherwise gives the default `other` with no text. The functions keep no state between calls,
 * and unusable input gives an empty result rather than an error.
 */
#include "web/page_status.h"

#include <array>

#include "link/transport/modem_network.h"

namespace vesk {
namespace {

constexpr std::string_view kNumberPrefix = "your number is ";
// Both bounds are inclusive and apply to join links only; a number in a status is not checked for
// length.
constexpr std::size_t kShortestNumber = 4;
constexpr std::size_t kLongestNumber = 8;

// Every reason a call fails or none can come, as the modem words it.
constexpr std::array kFailures = {
    CallFailure::refused,         CallFailure::no_such_host,        CallFailure::unreachable,
    CallFailure::no_answer,       CallFailure::no_such_number,      CallFailure::busy,
    CallFailure::scanning,        CallFailure::service_unreachable, CallFailure::service_full,
    CallFailure::service_refused, CallFailure::not_a_service,       CallFailure::no_service_address,
};

// The digits of `text`, blanks left out; empty when anything else is in it.
std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char character : text) {
    if (character >= '0' && character <= '9') {
      digits += character;
    } else if (character != ' ') {
      // One stray character rejects the whole text, so "4829x" gives nothing rather than "4829".
      return {};
    }
  }
  return digits;
}

}  // namespace

PageStatus page_status_of(std::string_view status) {
  if (status.starts_with(kNumberPrefix)) {
    std::string digits = digits_of(status.substr(kNumberPrefix.size()));
    // Blanks alone also leave no digits, so such a status falls through to the failure check.
    if (!digits.empty()) {
      return {PageStatusKind::number, std::move(digits)};
    }
  }
  for (const CallFailure failure : kFailures) {
    // The whole status must equal the wording; extra text before or after it makes the status
    // `other`.
    if (status == call_failure_words(failure)) {
      return {PageStatusKind::failure, std::string(status)};
    }
  }
  return {};
}

std::string grouped_number(std::string_view digits) {
  std::string grouped;
  for (std::size_t index = 0; index < digits.size(); ++index) {
    // Index 0 is excluded so that no blank leads: "482913" becomes "4829 13".
    if (index > 0 && index % 4 == 0) {
      grouped += ' ';
    }
    grouped += digits[index];
  }
  return grouped;
}

std::string join_link_number(std::string_view text) {
  std::string digits;
  for (const char character : text) {
    if (character >= '0' && character <= '9') {
      digits += character;
    } else if (character != ' ' && character != '+') {
      return {};
    }
  }
  // Counted after blanks and "+" are dropped, so "+4829 1357" passes with 8 digits.
  if (digits.size() < kShortestNumber || digits.size() > kLongestNumber) {
    return {};
  }
  return digits;
}

}  // namespace vesk
