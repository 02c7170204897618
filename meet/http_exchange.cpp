/*
 * Runs one HTTP connection as a chain of asynchronous steps: read a request, settle who the client
 * is, then either answer with a file or hand the socket to a WebSocket transport. After an answer
 * that keeps the connection, the chain starts again with a new deadline. The pending read and
 * write handlers hold a shared pointer to the exchange and so keep it alive, while the timer holds
 * only a weak one. The flag done_ tells late handlers that the socket is closed or has been handed
 * over.
 */
#include "meet/http_exchange.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/file_posix.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <utility>

#include "meet/accept_encoding.h"
#include "meet/client_address.h"
#include "meet/conditional_request.h"
#include "meet/http_date.h"
#include "meet/request_line.h"
#include "meet/static_files.h"
#include "meet/websocket_transport.h"

namespace vesk::meet {
namespace {

namespace http = boost::beast::http;

constexpr std::uint32_t kHeaderLimitBytes = 8192;

// The meeting request as a WebSocket message: the same line, its line end optional.
std::string_view without_line_end(std::string_view message) {
  if (!message.empty() && message.back() == '\n') {
    message.remove_suffix(1);
  }
  return message;
}

// The view points into the request's own storage, so it must not outlive the parser that holds the
// request.
std::optional<std::string_view> header_of(const http::request<http::empty_body>& request,
                                          http::field field) {
  const auto found = request.find(field);
  if (found == request.end()) {
    return std::nullopt;
  }
  return std::string_view(found->value().data(), found->value().size());
}

// What every answer about a file says, a 304 as well as the file itself.
template <typename Response>
void set_file_headers(Response& response, const FoundFile& found, const std::string& tag) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  response.set(http::field::date,
               http_date(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  response.set(http::field::etag, tag);
  response.set(http::field::last_modified, http_date(found.modified_seconds));
  response.set(http::field::cache_control, std::string(kFileCacheControl));
  // Said even when the plain form is sent, so that a cache does not hand one form to a client that
  // needs the other.
  if (found.has_gzipped_sibling) {
    response.set(http::field::vary, "Accept-Encoding");
  }
}

}  // namespace

void HttpExchange::start(const std::shared_ptr<ServiceCore>& core,
                         boost::asio::ip::tcp::socket socket, std::unique_ptr<Admission> admission,
                         Client client, const boost::asio::ip::address& peer_address,
                         const std::string& first_bytes,
                         std::chrono::steady_clock::time_point deadline) {
  // The object must be owned by a shared pointer before the timer and the read start, since both
  // take pointers to it from itself; the constructor could not start them.
  auto exchange = std::make_shared<HttpExchange>(core, std::move(socket), std::move(admission),
                                                 std::move(client), peer_address);
  exchange->tracking_id_ = core->track(exchange);
  // The bytes already read go in front of what the socket still brings. prepare throws when they
  // exceed the limit given to buffer_ in the constructor.
  const auto room = exchange->buffer_.prepare(first_bytes.size());
  boost::asio::buffer_copy(room, boost::asio::buffer(first_bytes));
  exchange->buffer_.commit(first_bytes.size());
  exchange->arm_deadline(deadline);
  exchange->read_request();
}

HttpExchange::HttpExchange(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
                           std::unique_ptr<Admission> admission, Client client,
                           const boost::asio::ip::address& peer_address)
    : core_(std::move(core)),
      socket_(std::move(socket)),
      admission_(std::move(admission)),
      client_(std::move(client)),
      peer_address_(peer_address),
      deadline_(core_->io),
      buffer_(kHeaderLimitBytes + core_->options.limits.max_request_bytes) {}

HttpExchange::~HttpExchange() {
  core_->untrack(tracking_id_);
}

void HttpExchange::arm_deadline(std::chrono::steady_clock::time_point deadline) {
  deadline_.expires_at(deadline);
  // A strong pointer here would keep a finished exchange alive until its time ran out.
  deadline_.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
    const auto self = weak.lock();
    // A cancelled or re-armed wait also ends here, with an error.
    if (error || !self) {
      return;
    }
    // Must come before the test of done_, which upgrade has already set: the refusal then goes out
    // as a WebSocket message.
    if (const auto websocket = self->websocket_.lock()) {
      Meeting::refuse(*self->core_, *websocket, self->client_, refusal::kTimeout);
      return;
    }
    if (!self->done_) {
      self->core_->log("refused " + self->client_.shown + " (http): " + refusal::kTimeout);
      self->close();
    }
  });
}

void HttpExchange::read_request() {
  // A parser takes a single message, so each request on the connection gets a new one. buffer_
  // stays, as it may already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(kHeaderLimitBytes);
  // Requests are expected without a body; one that brings a body ends as a read error and is
  // answered with 400.
  parser_->body_limit(0);
  http::async_read(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
        // close() makes a pending read finish with an error, which must not lead to an answer on
        // the closed socket.
        if (self->done_) {
          return;
        }
        if (error) {
          // A client that hangs up between requests is no error, so nothing is sent.
          if (error != http::error::end_of_stream && error != boost::asio::error::eof) {
            self->respond_with_status(400, "bad request");
          } else {
            self->close();
          }
          return;
        }
        self->on_request();
      });
}

void HttpExchange::on_request() {
  const HttpRequest& request = parser_->get();
  // Comes first because upgrade gives admission_ away, and because what follows uses client_. On
  // false the refusal is already on its way.
  if (!take_forwarded_client(request)) {
    return;
  }
  if (boost::beast::websocket::is_upgrade(request)) {
    upgrade(request);
    return;
  }
  serve_file(request);
}

bool HttpExchange::take_forwarded_client(const HttpRequest& request) {
  // Done once per connection, so that later requests on it are not counted again; they keep the
  // client named by the first.
  if (forwarded_client_taken_ || !core_->trusted_proxy(peer_address_)) {
    return true;
  }
  forwarded_client_taken_ = true;
  const auto header = request.find("X-Forwarded-For");
  std::optional<boost::asio::ip::address> forwarded;
  if (header != request.end()) {
    forwarded =
        last_forwarded_address(std::string_view(header->value().data(), header->value().size()));
  }
  // Without a usable header the proxy itself is the client, so that it shares one quota.
  const boost::asio::ip::address client = forwarded.value_or(peer_address_);
  client_ = Client{printable_address(client) + " via " + printable_address(peer_address_),
                   address_key(client)};
  // The quota is counted under the forwarded client's key, which was not known before the header
  // was read.
  if (!admission_->count_under(client_.key)) {
    core_->log("refused " + client_.shown + " (http): " + refusal::kAddressFull);
    respond_with_status(503, std::string("REFUSED ") + refusal::kAddressFull);
    return false;
  }
  return true;
}

void HttpExchange::upgrade(const HttpRequest& request) {
  // Set before the socket moves away, so that the deadline and late handlers leave the moved-from
  // socket_ alone.
  done_ = true;
  const auto transport =
      WebSocketTransport::create(core_, std::move(socket_), std::move(admission_));
  // A WebSocket client sends nothing past its request before the answer to it. Until the
  // handshake is done, the stream's own handshake time limit guards it.
  transport->accept(request,
                    [self = shared_from_this(), transport](const boost::system::error_code& error) {
                      if (error) {
                        transport->close_now();
                        return;
                      }
                      // From here until the first message, the deadline refuses through the
                      // transport. The pointer is weak, as the handlers themselves keep the
                      // transport alive.
                      self->websocket_ = transport;
                      self->read_meeting_request(transport);
                    });
}

void HttpExchange::read_meeting_request(const std::shared_ptr<WebSocketTransport>& transport) {
  transport->receive(0, [self = shared_from_this(), transport](
                            const boost::system::error_code& error, std::string_view message) {
    // Cancelling cannot call back a timer handler that is already queued. With websocket_ reset
    // and done_ set, such a handler does nothing.
    self->deadline_.cancel();
    self->websocket_.reset();
    if (error) {
      transport->close_gracefully();
      return;
    }
    // Measured before the line end is taken off, so an ending newline counts toward the limit.
    if (message.size() > self->core_->options.limits.max_request_bytes) {
      Meeting::refuse(*self->core_, *transport, self->client_, refusal::kTooLong);
      return;
    }
    const std::optional<Request> request = parse_request_line(without_line_end(message));
    if (!request) {
      Meeting::refuse(*self->core_, *transport, self->client_, refusal::kBadRequest);
      return;
    }
    Meeting::start(self->core_, transport, *request, {}, self->client_);
  });
}

void HttpExchange::serve_file(const HttpRequest& request) {
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    respond_with_status(405, "method not allowed");
    return;
  }
  if (!core_->web) {
    respond_with_status(404, "not found");
    return;
  }
  // Without the header the plain form is asked for.
  const std::optional<std::string_view> accept_encoding =
      header_of(request, http::field::accept_encoding);
  FoundFile found =
      core_->web->find(std::string_view(request.target().data(), request.target().size()),
                       accept_encoding && accepts_gzip(*accept_encoding));
  switch (found.status) {
    case FileStatus::kFound:
      break;
    case FileStatus::kBadRequest:
      respond_with_status(400, "bad request");
      return;
    case FileStatus::kForbidden:
      respond_with_status(403, "forbidden");
      return;
    case FileStatus::kNotFound:
      respond_with_status(404, "not found");
      return;
  }
  const bool keep_alive = request.keep_alive();
  // Made from the form really served, so a client holding the plain copy is not told that its
  // gzipped counterpart is unchanged.
  const std::string tag = entity_tag(found.stamp, found.gzipped);
  const RequestConditions conditions{header_of(request, http::field::if_none_match),
                                     header_of(request, http::field::if_modified_since)};
  // Tested before the method, so HEAD can get a 304 as well as GET.
  if (not_modified(conditions, tag, found.modified_seconds)) {
    auto response = std::make_shared<http::response<http::empty_body>>(http::status::not_modified,
                                                                       request.version());
    set_file_headers(*response, found, tag);
    response->keep_alive(keep_alive);
    respond(response);
    return;
  }
  if (request.method() == http::verb::head) {
    auto response =
        std::make_shared<http::response<http::empty_body>>(http::status::ok, request.version());
    response->set(http::field::content_type, found.content_type);
    response->set("X-Content-Type-Options", "nosniff");
    set_file_headers(*response, found, tag);
    if (found.gzipped) {
      response->set(http::field::content_encoding, "gzip");
    }
    // Set by hand from the file's size, since the empty body would give a length of 0.
    response->content_length(found.size);
    response->keep_alive(keep_alive);
    respond(response);
    return;
  }
  auto response =
      std::make_shared<http::response<http::file_body>>(http::status::ok, request.version());
  boost::beast::file_posix file;
  // release() gives up the descriptor, and the Beast file object now owns and closes it.
  file.native_handle(found.file.release());
  boost::system::error_code error;
  response->body().reset(std::move(file), error);
  // Nothing has been sent yet, so a plain error can still take the place of the file.
  if (error) {
    respond_with_status(403, "forbidden");
    return;
  }
  response->set(http::field::content_type, found.content_type);
  response->set("X-Content-Type-Options", "nosniff");
  set_file_headers(*response, found, tag);
  if (found.gzipped) {
    response->set(http::field::content_encoding, "gzip");
  }
  response->keep_alive(keep_alive);
  // Takes Content-Length from the opened file, so it must follow the body's reset.
  response->prepare_payload();
  respond(response);
}

template <typename Response>
void HttpExchange::respond(std::shared_ptr<Response> response) {
  response->set(http::field::server, "veskaron-meet");
  // The write only refers to the response, so the handler holds it until the write is over.
  http::async_write(
      socket_, *response,
      [self = shared_from_this(), response](const boost::system::error_code& error, std::size_t) {
        if (self->done_) {
          return;
        }
        if (error || !response->keep_alive()) {
          self->close();
          return;
        }
        // The next request has the whole time limit again.
        self->deadline_.cancel();
        self->arm_deadline(
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(self->core_->options.limits.request_timeout_ms));
        self->read_request();
      });
}

// Answers in HTTP/1.1 (the 11) and always ends the connection: after a request that could not be
// parsed, there is no telling where the next one would begin.
void HttpExchange::respond_with_status(unsigned status, const std::string& text) {
  auto response =
      std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
  response->set(http::field::content_type, "text/plain; charset=utf-8");
  if (status == 405) {
    // HTTP requires a 405 to name the methods that are allowed.
    response->set(http::field::allow, "GET, HEAD");
  }
  response->body() = text + "\n";
  response->keep_alive(false);
  response->prepare_payload();
  respond(response);
}

void HttpExchange::close() {
  // Set first, so that handlers of the operations cut off below return at once. Errors are ignored
  // because the peer may be gone already.
  done_ = true;
  deadline_.cancel();
  boost::system::error_code ignored;
  socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  socket_.close(ignored);
}

void HttpExchange::close_now() {
  // While a WebSocket carries the meeting request, the connection is the transport's and socket_
  // is only a moved-from shell, so closing that alone would not end it.
  if (const auto websocket = websocket_.lock()) {
    websocket->close_now();
  }
  close();
}

}  // namespace vesk::meet
