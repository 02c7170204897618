/*
 * Runs the meeting service's line protocol over a polled connection. MeetingClient gives each
 * registration or call its own MeetingExchange, which places the connection, sends the request and
 * turns incoming bytes into replies. MeetingRegistration and MeetingCall take those replies in a
 * loop and decide which of them are allowed at that point. Once joined, the connection moves on
 * inside a MeetingConnection together with the bytes read past the reply. Dropping the exchange
 * before that lets go of the connection, which is how a failure hangs up.
 */
#include "link/transport/meeting_client.h"

#include <algorithm>
#include <utility>

#include "link/transport/dial_string.h"

namespace vesk {
namespace {

const char* placing_trouble(CallFailure failure) {
  switch (failure) {
    case CallFailure::refused:
      return "connection refused";
    case CallFailure::no_such_host:
      return "name not found";
    case CallFailure::no_answer:
      return "no answer";
    default:
      return "unreachable";
  }
}

// With the trouble 'HELLO' this gives "sent no meeting reply: 'HELLO'".
std::string unexpected(std::string_view what, const std::string& trouble) {
  std::string text = "sent ";
  text += what;
  if (!trouble.empty()) {
    text += ": " + trouble;
  }
  return text;
}

// The call once joined: what came after "JOINED" first, then the connection's own bytes.
class MeetingConnection : public ModemConnection {
 public:
  MeetingConnection(std::unique_ptr<ModemConnection> connection, std::string first,
                    bool closed_after_first)
      : connection_(std::move(connection)),
        first_(std::move(first)),
        closed_after_first_(closed_after_first) {}

  // With "HELLO" held back and a limit of 3, the first read gives "HEL" and the next gives "LO"
  // plus at most one byte from the connection.
  Received receive(std::size_t limit) override {
    Received received;
    const std::size_t count = std::min(limit, first_.size());
    received.bytes = first_.substr(0, count);
    first_.erase(0, count);
    // Returns without `ended` even if the other side has closed, so that the reader does not stop
    // before the held bytes are out.
    if (!first_.empty()) {
      return received;
    }
    // The exchange has already seen the end of this connection, so it is reported from here and
    // the connection is not read again.
    if (closed_after_first_) {
      received.ended = true;
      return received;
    }
    // When the held bytes fill the limit exactly, the connection is left for the next read.
    if (received.bytes.size() < limit) {
      Received more = connection_->receive(limit - received.bytes.size());
      received.bytes += more.bytes;
      received.ended = more.ended;
    }
    return received;
  }

  std::optional<std::size_t> send(std::string_view bytes) override {
    return connection_->send(bytes);
  }

 private:
  std::unique_ptr<ModemConnection> connection_;
  std::string first_;
  bool closed_after_first_;
};

// A call through the service, as the modem follows any other call.
class MeetingCall : public OutgoingCall {
 public:
  explicit MeetingCall(std::unique_ptr<MeetingExchange> exchange) : exchange_(std::move(exchange)) {
    // No exchange means the client has no usable address; the call is failed before its first
    // poll.
    if (!exchange_) {
      fail(CallFailure::no_service_address);
    }
  }

  CallProgress poll() override {
    // Ends at a final reply or when nothing complete has come. A joined call keeps its exchange,
    // since `take_connection` still needs it.
    while (progress_ == CallProgress::pending) {
      const std::optional<MeetingReply> reply = exchange_->next_reply();
      if (!reply) {
        if (exchange_->ended()) {
          fail(CallFailure::service_unreachable);
        }
        break;
      }
      switch (reply->kind) {
        case MeetingReply::Kind::joined:
          progress_ = CallProgress::connected;
          break;
        case MeetingReply::Kind::refused:
          fail(refusal_failure(reply->word));
          break;
        // A number answers a registration, not a call, so whatever is at the other end does not
        // speak the protocol as expected.
        case MeetingReply::Kind::number:
        case MeetingReply::Kind::unknown:
          fail(CallFailure::not_a_service);
          break;
      }
    }
    return progress_;
  }

  std::unique_ptr<ModemConnection> take_connection() override {
    return progress_ == CallProgress::connected ? exchange_->take_call() : nullptr;
  }
  CallFailure failure() const override { return failure_; }

 private:
  void fail(CallFailure failure) {
    failure_ = failure;
    progress_ = CallProgress::failed;
    exchange_.reset();  // hangs up on the service
  }

  std::unique_ptr<MeetingExchange> exchange_;
  CallProgress progress_ = CallProgress::pending;
  CallFailure failure_ = CallFailure::service_unreachable;
};

}  // namespace

// --- One connection to the service. ---

MeetingExchange::MeetingExchange(ModemNetwork& network, const std::string& host, int port,
                                 std::string request)
    : placing_(network.call(host, port)), request_(std::move(request)) {}

MeetingExchange::~MeetingExchange() = default;

// One step without waiting. A connection that has just been made falls through to the send and the
// read in the same call.
void MeetingExchange::advance() {
  if (placing_) {
    switch (placing_->poll()) {
      case CallProgress::pending:
        return;
      case CallProgress::failed:
        end(placing_trouble(placing_->failure()));
        return;
      case CallProgress::connected:
        connection_ = placing_->take_connection();
        placing_.reset();
        if (!connection_) {
          end("connection refused");
          return;
        }
        break;
    }
  }
  if (!connection_) {
    return;
  }
  if (!request_.empty()) {
    // The whole request in one send: over a WebSocket that is one message.
    const std::optional<std::size_t> sent = connection_->send(request_);
    if (!sent) {
      end("the connection broke");
      return;
    }
    // A send may take part of the request; the rest stays here for the next step, and an empty
    // request_ means all of it is out.
    request_.erase(0, *sent);
  }
  if (!closed_after_reader_) {
    const Received received = connection_->receive(kMeetingLineLimit);
    reader_.add(received.bytes);
    // The end is only noted here, because the reader may still hold complete lines that
    // `next_reply` has to hand out first.
    closed_after_reader_ = received.ended;
  }
}

std::optional<MeetingReply> MeetingExchange::next_reply() {
  if (finished_) {
    return std::nullopt;
  }
  // Looks in the reader, takes one step if no line is there, then looks once more. If "NUMBER
  // 482913" and "JOINED" arrive in one read, the second call finds its line without touching the
  // connection.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (std::optional<std::string> line = reader_.next_line()) {
      MeetingReply reply = parse_meeting_reply(*line);
      if (reply.kind == MeetingReply::Kind::joined) {
        // From here on the bytes belong to the call; finished_ keeps them from being split into
        // lines.
        finished_ = true;
        joined_ = true;
      } else if (reply.kind == MeetingReply::Kind::refused) {
        finished_ = true;
        connection_.reset();
      } else if (reply.kind == MeetingReply::Kind::unknown) {
        // Quoted by hand: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + text.
        const std::string printable = printable_reply(*line);
        trouble_.assign(1, '\'');
        trouble_.append(printable).push_back('\'');
      }
      return reply;
    }
    // Gives an unknown reply and leaves ended_ false, so the owner reports something that is not a
    // meeting service rather than one it could not reach.
    if (reader_.overflowed()) {
      trouble_ = "a line longer than " + std::to_string(kMeetingLineLimit) + " bytes";
      finished_ = true;
      connection_.reset();
      return MeetingReply{};
    }
    // Checked after the complete lines are used up; what is left can only be an unfinished line,
    // and it decides the wording.
    if (closed_after_reader_) {
      end(reader_.take_rest().empty() ? "closed the connection"
                                      : "closed the connection in the middle of a line");
      return std::nullopt;
    }
    if (attempt == 0) {
      advance();
      if (ended_) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

std::unique_ptr<ModemConnection> MeetingExchange::take_call() {
  if (!joined_ || !connection_) {
    return nullptr;
  }
  // If "JOINED", its LF and "abc" came in one read, "abc" goes along as the first bytes of the
  // call.
  return std::make_unique<MeetingConnection>(std::move(connection_), reader_.take_rest(),
                                             closed_after_reader_);
}

void MeetingExchange::end(std::string trouble) {
  finished_ = true;
  ended_ = true;
  trouble_ = std::move(trouble);
  placing_.reset();
  connection_.reset();
}

// --- A registration. ---

MeetingRegistration::MeetingRegistration(std::unique_ptr<MeetingExchange> exchange)
    : exchange_(std::move(exchange)) {
  if (!exchange_) {
    fail(CallFailure::no_service_address, "no valid address was set");
  }
}

MeetingRegistration::State MeetingRegistration::poll() {
  // Takes every reply already there, so one poll can go from registering to joined and its caller
  // never sees waiting.
  while (state_ == State::registering || state_ == State::waiting) {
    const std::optional<MeetingReply> reply = exchange_->next_reply();
    if (!reply) {
      if (exchange_->ended()) {
        // The reason is passed by value, which matters here: `fail` destroys the exchange that
        // holds this text.
        fail(CallFailure::service_unreachable, exchange_->trouble());
      }
      break;
    }
    const bool waiting = state_ == State::waiting;
    switch (reply->kind) {
      case MeetingReply::Kind::number:
        if (waiting) {
          fail(CallFailure::not_a_service, "sent a second number");
        } else {
          // Kept after a failure too, because `lost` tells an ended registration from a failed
          // attempt by it.
          number_ = reply->word;
          state_ = State::waiting;
        }
        break;
      case MeetingReply::Kind::joined:
        // A caller can only be joined to a number that was given out, so this reply is accepted
        // only while waiting.
        if (waiting) {
          state_ = State::joined;
        } else {
          fail(CallFailure::not_a_service, "joined a call before it gave a number");
        }
        break;
      case MeetingReply::Kind::refused:
        // The reason reads "refused: full", or plain "refused" when no word came.
        fail(refusal_failure(reply->word),
             "refused" + (reply->word.empty() ? std::string() : ": " + reply->word));
        break;
      case MeetingReply::Kind::unknown:
        fail(CallFailure::not_a_service, unexpected("no meeting reply", exchange_->trouble()));
        break;
    }
  }
  return state_;
}

std::unique_ptr<ModemConnection> MeetingRegistration::take_connection() {
  if (state_ != State::joined || !exchange_) {
    return nullptr;
  }
  auto connection = exchange_->take_call();
  // The state stays joined, and the missing exchange makes a second call return nothing.
  exchange_.reset();
  return connection;
}

void MeetingRegistration::fail(CallFailure failure, std::string reason) {
  state_ = State::failed;
  failed_ = true;
  failure_ = failure;
  reason_ = std::move(reason);
  exchange_.reset();  // lets go of the connection, and so of the number
}

// --- The service. ---

MeetingClient::MeetingClient(ModemNetwork& network, std::string host, int port)
    : network_(network), host_(std::move(host)), port_(port) {}

bool MeetingClient::has_address() const {
  return !host_.empty() && port_ >= 1 && port_ <= 65535;
}

std::string MeetingClient::address_text() const {
  if (port_ != kDefaultMeetingPort) {
    return address_with_port(host_, port_);
  }
  // The default port is left out. A colon in the host marks an IPv6 address: "2001:db8::1" is
  // written "[2001:db8::1]".
  return host_.find(':') == std::string::npos ? host_ : "[" + host_ + "]";
}

std::unique_ptr<MeetingRegistration> MeetingClient::register_answerer() {
  return std::make_unique<MeetingRegistration>(exchange(answer_request()));
}

std::unique_ptr<OutgoingCall> MeetingClient::call(std::string_view number) {
  return std::make_unique<MeetingCall>(exchange(call_request(number)));
}

std::unique_ptr<MeetingExchange> MeetingClient::exchange(std::string request) {
  // Nothing is dialled without a usable address; the registration or call built on the null
  // exchange fails with no_service_address.
  if (!has_address()) {
    return nullptr;
  }
  return std::make_unique<MeetingExchange>(network_, host_, port_, std::move(request));
}

CallFailure refusal_failure(std::string_view reason) {
  if (reason == "unknown-number") {
    return CallFailure::no_such_number;
  }
  if (reason == "busy") {
    return CallFailure::busy;
  }
  if (reason == "scanning") {
    return CallFailure::scanning;
  }
  if (reason == "full" || reason == "address-full" || reason == "waiting-full") {
    return CallFailure::service_full;
  }
  // An empty reason or a word not listed above still counts as a refusal.
  return CallFailure::service_refused;
}

}  // namespace vesk
