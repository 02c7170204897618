// The meeting client reading whatever a meeting service (or anything else at its address) sends,
// over the in-memory network. Input: the first byte chooses a registration (even) or a call
// (odd); then reads, each a byte n and the next n % 64 bytes the service sends (n % 64 == 0:
// the service closes; the rest of the input is then not read). The client is polled after
// every read and a few times at the end.
//
// Always: the client sends its request and nothing else; a registration moves only forward
// (registering, waiting with a number of 4 to 8 digits, then joined or failed), and a call from
// pending to connected or failed; a lost registration had a number; once joined, the call's
// connection hands out exactly the bytes after the reply line that joined it, in order, and
// then its end if the service closed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/transport/meeting_client.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_network.h"

namespace {

constexpr std::size_t kReadMask = 63;
constexpr int kFinalPolls = 4;

bool is_number(const std::string& number) {
  if (number.size() < 4 || number.size() > 8) {
    return false;
  }
  for (const char value : number) {
    if (value < '0' || value > '9') {
      return false;
    }
  }
  return true;
}

int rank(vesk::MeetingRegistration::State state) {
  switch (state) {
    case vesk::MeetingRegistration::State::registering:
      return 0;
    case vesk::MeetingRegistration::State::waiting:
      return 1;
    case vesk::MeetingRegistration::State::joined:
    case vesk::MeetingRegistration::State::failed:
      return 2;
  }
  return 0;
}

// What follows the `lines`-th LF of `sent`, or nothing when it has fewer.
std::string after_lines(const std::string& sent, int lines) {
  std::size_t position = 0;
  for (int line = 0; line < lines; ++line) {
    const auto end = sent.find('\n', position);
    if (end == std::string::npos) {
      return {};
    }
    position = end + 1;
  }
  return sent.substr(position);
}

// Reads the call to its end (or as far as it goes) and checks it is `expected`.
void check_call(vesk::ModemConnection& connection, const std::string& expected, bool closed) {
  std::string received;
  bool ended = false;
  for (std::size_t reads = 0; reads <= expected.size() + 2 && !ended; ++reads) {
    vesk::Received part = connection.receive(7);
    received += part.bytes;
    ended = part.ended;
    if (part.bytes.empty() && !part.ended) {
      break;
    }
  }
  VESK_FUZZ_CHECK(received == expected);
  VESK_FUZZ_CHECK(ended == closed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vesk::fuzzing::input_text(data, size);
  if (input.empty()) {
    return 0;
  }
  const bool registering = (static_cast<std::uint8_t>(input[0]) & 1) == 0;
  vesk::MemoryNetwork network;
  network.set_host("meet", vesk::HostAnswer::answers);
  vesk::MeetingClient client(network, "meet", vesk::kDefaultMeetingPort);
  std::unique_ptr<vesk::MeetingRegistration> registration;
  std::unique_ptr<vesk::OutgoingCall> call;
  if (registering) {
    registration = client.register_answerer();
  } else {
    call = client.call("482913");
  }
  const std::shared_ptr<vesk::MemoryPeer> service = network.calls().back()->peer;
  const std::string request = registering ? "ANSWER\n" : "CALL 482913\n";

  std::string sent;
  bool closed = false;
  int last_rank = 0;
  vesk::CallProgress last_progress = vesk::CallProgress::pending;
  const auto poll = [&] {
    if (registration) {
      const auto state = registration->poll();
      VESK_FUZZ_CHECK(rank(state) >= last_rank);
      last_rank = rank(state);
      if (state != vesk::MeetingRegistration::State::registering) {
        VESK_FUZZ_CHECK(registration->number().empty() || is_number(registration->number()));
      }
      if (state == vesk::MeetingRegistration::State::waiting ||
          state == vesk::MeetingRegistration::State::joined) {
        VESK_FUZZ_CHECK(is_number(registration->number()));
      }
      if (state == vesk::MeetingRegistration::State::failed && registration->lost()) {
        VESK_FUZZ_CHECK(!registration->number().empty());
      }
    } else {
      const vesk::CallProgress progress = call->poll();
      VESK_FUZZ_CHECK(last_progress == vesk::CallProgress::pending || progress == last_progress);
      last_progress = progress;
    }
  };
  poll();
  std::size_t position = 1;
  while (position < input.size() && !closed) {
    const std::size_t count = static_cast<std::uint8_t>(input[position++]) & kReadMask;
    if (count == 0) {
      service->hang_up();
      closed = true;
    } else {
      const std::string bytes(input.substr(position, count));
      position += bytes.size();
      service->send(bytes);
      sent += bytes;
    }
    poll();
  }
  for (int final_poll = 0; final_poll < kFinalPolls; ++final_poll) {
    poll();
  }
  VESK_FUZZ_CHECK(service->take_received() == request);

  if (registration && registration->poll() == vesk::MeetingRegistration::State::joined) {
    auto connection = registration->take_connection();
    VESK_FUZZ_CHECK(connection != nullptr);
    check_call(*connection, after_lines(sent, 2), closed);
  } else if (call && call->poll() == vesk::CallProgress::connected) {
    auto connection = call->take_connection();
    VESK_FUZZ_CHECK(connection != nullptr);
    check_call(*connection, after_lines(sent, 1), closed);
  } else if ((registration && registration->poll() == vesk::MeetingRegistration::State::failed) ||
             (call && call->poll() == vesk::CallProgress::failed)) {
    VESK_FUZZ_CHECK(service->modem_hung_up());
  }
  return 0;
}
