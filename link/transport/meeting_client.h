#pragma once
// The built-in modem's client of a meeting service (docs/meeting-protocol.md): registering as an
// answerer for a number, and calling a number. It speaks the line protocol over a plain byte
// connection that another network's `call` gives (TCP on the desktop; in the page a WebSocket
// whose text messages arrive as their text and an LF): the request goes out in one send, the
// replies are read as LF-ended lines, every byte after "JOINED" (even in the same read) is the
// call's, and the connection's end is the end of the registration or of the call. Nothing in it
// waits and it has no thread of its own: whoever holds a registration or a call polls it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/transport/meeting_protocol.h"
#include "link/transport/modem_network.h"

namespace vesk {

// One connection to the service: its request sent as soon as the connection is made, its
// reply lines read back.
class MeetingExchange {
 public:
  MeetingExchange(ModemNetwork& network, const std::string& host, int port, std::string request);
  MeetingExchange(const MeetingExchange&) = delete;
  MeetingExchange& operator=(const MeetingExchange&) = delete;
  ~MeetingExchange();

  // The next reply, without waiting; nothing while none is complete. After "JOINED" or
  // "REFUSED" nothing more: the connection then carries the call, or is closed.
  std::optional<MeetingReply> next_reply();
  // The connection could not be made, broke, or the service closed it; no reply follows.
  bool ended() const { return ended_; }
  // Why the exchange ended or what did not fit, in a few words for standard error.
  const std::string& trouble() const { return trouble_; }
  // After "JOINED": the connection, which hands out first what came after the reply.
  std::unique_ptr<ModemConnection> take_call();

 private:
  void advance();
  void end(std::string trouble);

  std::unique_ptr<OutgoingCall> placing_;
  std::unique_ptr<ModemConnection> connection_;
  std::string request_;
  MeetingReplyReader reader_;
  // The service's side closed after what the reader holds.
  bool closed_after_reader_ = false;
  bool finished_ = false;
  bool joined_ = false;
  bool ended_ = false;
  std::string trouble_;
};

// A registration as an answerer: a number, then a caller joined, or its end.
class MeetingRegistration {
 public:
  enum class State { registering, waiting, joined, failed };

  // Over `exchange`; none: the service has no usable address, and the registration fails.
  explicit MeetingRegistration(std::unique_ptr<MeetingExchange> exchange);

  // Reads what the service said, without waiting.
  State poll();
  // The number, once the service gave one.
  const std::string& number() const { return number_; }
  // Once joined: the call, handed over once.
  std::unique_ptr<ModemConnection> take_connection();
  // Once failed: why, as the player is told it.
  CallFailure failure() const { return failure_; }
  // Once failed: the service ended a registration that had its number (it restarted, or the
  // wait was over); registering again gives a new one.
  bool lost() const { return failed_ && !number_.empty(); }
  // Once failed: why, in a few words for standard error.
  const std::string& reason() const { return reason_; }

 private:
  void fail(CallFailure failure, std::string reason);

  std::unique_ptr<MeetingExchange> exchange_;
  State state_ = State::registering;
  std::string number_;
  bool failed_ = false;
  CallFailure failure_ = CallFailure::service_unreachable;
  std::string reason_;
};

// The service at one address, reached through another network.
class MeetingClient {
 public:
  // `host` is a name or an address (IPv6 without brackets); an empty host or a port outside
  // 1..65535 is no usable address, and every registration and call fails at once.
  MeetingClient(ModemNetwork& network, std::string host, int port);

  bool has_address() const;
  // The service as a player writes it: "meet.example.net", "meet.example.net:7000",
  // "[2001:db8::1]".
  std::string address_text() const;

  std::unique_ptr<MeetingRegistration> register_answerer();
  // A call to `number` through the service: pending until the service joined it or refused.
  std::unique_ptr<OutgoingCall> call(std::string_view number);

 private:
  std::unique_ptr<MeetingExchange> exchange(std::string request);

  ModemNetwork& network_;
  std::string host_;
  int port_;
};

// How the player is told a refusal of the service with this reason word.
CallFailure refusal_failure(std::string_view reason);

}  // namespace vesk
