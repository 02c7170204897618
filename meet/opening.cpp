/*
 * Collects a connection's first bytes in one fixed buffer until they can be classified, then hands
 * socket and admission on to HttpExchange or to a Meeting. read_more() and on_bytes() alternate
 * until then, while a deadline runs alongside. Whichever path finishes first sets done_, and
 * handlers that run later check it before touching members that may have been moved away.
 */
#include "meet/opening.h"

#include <utility>

#include "meet/http_exchange.h"
#include "meet/request_line.h"
#include "meet/tcp_transport.h"

namespace vesk::meet {

void Opening::start(const std::shared_ptr<ServiceCore>& core, boost::asio::ip::tcp::socket socket,
                    std::unique_ptr<Admission> admission, Client client,
                    const boost::asio::ip::address& peer_address) {
  auto opening = std::make_shared<Opening>(core, std::move(socket), std::move(admission),
                                           std::move(client), peer_address);
  opening->tracking_id_ = core->track(opening);
  opening->deadline_.expires_after(
      std::chrono::milliseconds(core->options.limits.request_timeout_ms));
  // The timer holds only a weak pointer, so it does not keep a finished opening alive; the pending
  // read holds the owning one.
  opening->deadline_.async_wait(
      [weak = std::weak_ptr<Opening>(opening)](const boost::system::error_code& error) {
        const auto self = weak.lock();
        if (!error && self && !self->done_) {
          self->refuse(refusal::kTimeout);
        }
      });
  opening->read_more();
}

// core_ is initialised first, and deadline_ and bytes_ rely on that. bytes_ gets its full size
// here and is never resized, so the buffer given to a pending read stays valid.
Opening::Opening(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
                 std::unique_ptr<Admission> admission, Client client,
                 const boost::asio::ip::address& peer_address)
    : core_(std::move(core)),
      socket_(std::move(socket)),
      admission_(std::move(admission)),
      client_(std::move(client)),
      peer_address_(peer_address),
      deadline_(core_->io),
      bytes_(core_->options.limits.max_request_bytes, '\0') {}

Opening::~Opening() {
  core_->untrack(tracking_id_);
}

void Opening::read_more() {
  socket_.async_read_some(
      boost::asio::buffer(bytes_.data() + received_, bytes_.size() - received_),
      [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
        if (self->done_) {
          return;
        }
        if (error) {
          // Gone before its request was complete: nothing to tell anybody.
          self->done_ = true;
          self->deadline_.cancel();
          boost::system::error_code ignored;
          self->socket_.close(ignored);
          return;
        }
        self->received_ += count;
        self->on_bytes();
      });
}

void Opening::on_bytes() {
  const std::string_view so_far(bytes_.data(), received_);
  const std::size_t line_end = so_far.find('\n');
  const bool whole_line = line_end != std::string_view::npos;
  switch (classify_opening(whole_line ? so_far.substr(0, line_end + 1) : so_far)) {
    case OpeningKind::kUndecided:
      read_more();
      return;
    case OpeningKind::kHttp:
      done_ = true;
      // The bytes already read go along, as does the original expiry, so changing to HTTP does not
      // restart the time limit.
      HttpExchange::start(core_, std::move(socket_), std::move(admission_), client_, peer_address_,
                          std::string(so_far), deadline_.expiry());
      deadline_.cancel();
      return;
    case OpeningKind::kRequestLine:
      break;
  }
  if (!whole_line) {
    // A full buffer without a line end is refused, since another read would have no room to fill.
    if (received_ == bytes_.size()) {
      refuse(refusal::kTooLong);
    } else {
      read_more();
    }
    return;
  }
  // A connection from a listed proxy skipped the per-address limit in admit(), so it is counted
  // here, before the request is carried out.
  if (admission_->address_key().empty() && !admission_->count_under(client_.key)) {
    refuse(refusal::kAddressFull);
    return;
  }
  done_ = true;
  deadline_.cancel();
  const std::optional<Request> request = parse_request_line(so_far.substr(0, line_end));
  const auto transport = TcpTransport::create(core_, std::move(socket_), std::move(admission_));
  if (!request) {
    Meeting::refuse(*core_, *transport, client_, refusal::kBadRequest);
    return;
  }
  // With 20 bytes received and the line feed at index 14, the parser got bytes 0 to 13, and the 5
  // bytes from index 15 go on as early data.
  Meeting::start(core_, transport, *request, std::string(so_far.substr(line_end + 1)), client_);
}

void Opening::refuse(const std::string& reason) {
  done_ = true;
  deadline_.cancel();
  const auto transport = TcpTransport::create(core_, std::move(socket_), std::move(admission_));
  Meeting::refuse(*core_, *transport, client_, reason);
}

void Opening::close_now() {
  done_ = true;
  deadline_.cancel();
  boost::system::error_code ignored;
  socket_.close(ignored);
}

}  // namespace vesk::meet
