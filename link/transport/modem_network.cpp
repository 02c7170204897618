/*
 * Gives each call failure a fixed phrase. The phrases are string literals, so the pointer stays
 * valid for the whole run and the caller must not free it.
 */
#include "link/transport/modem_network.h"

namespace vesk {

const char* call_failure_words(CallFailure failure) {
  switch (failure) {
    case CallFailure::refused:
      return "refused";
    case CallFailure::no_such_host:
      return "no such host";
    case CallFailure::unreachable:
      return "unreachable";
    case CallFailure::no_answer:
      return "no answer";
    case CallFailure::no_such_number:
      return "no such number";
    case CallFailure::busy:
      return "busy";
    case CallFailure::scanning:
      return "too many wrong numbers, try again later";
    case CallFailure::service_unreachable:
      return "meeting service unreachable";
    case CallFailure::service_full:
      return "meeting service full";
    case CallFailure::service_refused:
      return "refused by the meeting service";
    case CallFailure::not_a_service:
      return "no meeting service there";
    case CallFailure::no_service_address:
      return "no valid meeting service address";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so that a compiler
  // warning about unhandled enumerators can name a newly added one.
  return "refused";
}

}  // namespace vesk
