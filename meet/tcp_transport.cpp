/*
 * Carries one client's bytes over a plain TCP socket, one receive and one send at a time. A
 * receive waits until the socket is readable and then reads without blocking. Closing gracefully
 * lets a running write finish, shuts the sending side, and drops what still arrives until the
 * client closes or the linger time ends; close_now skips all that. Pending operations hold a
 * shared pointer to the transport, so it outlives them, and their handlers check closing_ and
 * closed_ first.
 */
#include "meet/tcp_transport.h"

#include <array>
#include <boost/asio/write.hpp>
#include <chrono>
#include <utility>

namespace vesk::meet {

std::shared_ptr<TcpTransport> TcpTransport::create(const std::shared_ptr<ServiceCore>& core,
                                                   boost::asio::ip::tcp::socket socket,
                                                   std::unique_ptr<Admission> admission) {
  auto transport = std::make_shared<TcpTransport>(core, std::move(socket), std::move(admission));
  // Tracking needs the finished shared pointer, so it cannot happen in the constructor.
  transport->tracking_id_ = core->track(transport);
  return transport;
}

TcpTransport::TcpTransport(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
                           std::unique_ptr<Admission> admission)
    : core_(std::move(core)),
      socket_(std::move(socket)),
      admission_(std::move(admission)),
      linger_timer_(core_->io) {
  boost::system::error_code ignored;
  // A socket reported readable may still have nothing to read; the read must then return
  // would_block rather than hold up the thread.
  socket_.non_blocking(true, ignored);
}

TcpTransport::~TcpTransport() {
  core_->untrack(tracking_id_);
}

void TcpTransport::receive(std::size_t largest, ReceiveHandler handler) {
  if (closing_ || closed_) {
    return;
  }
  largest_ = largest;
  receive_handler_ = std::move(handler);
  wait_readable();
}

void TcpTransport::wait_readable() {
  receiving_ = true;
  socket_.async_wait(boost::asio::ip::tcp::socket::wait_read,
                     [self = shared_from_this()](const boost::system::error_code& error) {
                       self->on_readable(error);
                     });
}

void TcpTransport::on_readable(const boost::system::error_code& wait_error) {
  receiving_ = false;
  if (closed_) {
    return;
  }
  boost::system::error_code error = wait_error;
  std::size_t count = 0;
  if (closing_) {
    // Drops what the client still sends until it closes its side or the linger ends.
    std::array<char, 1024> dropped{};
    if (!error) {
      count = socket_.read_some(boost::asio::buffer(dropped), error);
    }
    if (error == boost::asio::error::would_block || (!error && count > 0)) {
      wait_readable();
    } else {
      close_now();
    }
    return;
  }
  if (!error) {
    // The buffer grows only once there is something to read. The next receive overwrites it, so a
    // handler must use or copy its bytes before then.
    if (buffer_.size() < largest_) {
      buffer_.resize(largest_);
    }
    count = socket_.read_some(boost::asio::buffer(buffer_.data(), largest_), error);
    if (error == boost::asio::error::would_block) {
      wait_readable();
      return;
    }
  }
  // Moved out before the call, because the handler may call receive again and store a new one.
  ReceiveHandler handler = std::move(receive_handler_);
  receive_handler_ = nullptr;
  handler(error, std::string_view(buffer_.data(), error ? 0 : count));
}

// The bytes are not copied and must stay in place until the handler runs. Once closing has begun,
// the handler is not called.
void TcpTransport::send(std::string_view bytes, SendHandler handler) {
  if (closing_ || closed_) {
    return;
  }
  sending_ = true;
  boost::asio::async_write(socket_, boost::asio::buffer(bytes.data(), bytes.size()),
                           [self = shared_from_this(), handler = std::move(handler)](
                               const boost::system::error_code& error, std::size_t) {
                             self->sending_ = false;
                             if (self->closed_) {
                               return;
                             }
                             if (self->closing_) {
                               self->shut_down_sending();
                               return;
                             }
                             handler(error);
                           });
}

void TcpTransport::send_line(const std::string& line, SendHandler handler) {
  // Kept in a member so that the text outlives the write.
  line_ = line + "\n";
  send(line_, std::move(handler));
}

void TcpTransport::close_gracefully() {
  if (closing_ || closed_) {
    return;
  }
  closing_ = true;
  receive_handler_ = nullptr;
  linger_timer_.expires_after(std::chrono::milliseconds(core_->options.limits.linger_ms));
  linger_timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
    // Cancelling the timer completes this wait with an error, and then there is nothing left to
    // do.
    if (!error) {
      self->close_now();
    }
  });
  // With a write still running, its completion shuts the sending side instead, so the last bytes
  // are not cut off.
  if (!sending_) {
    shut_down_sending();
  }
}

void TcpTransport::shut_down_sending() {
  boost::system::error_code ignored;
  socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  // Reading goes on because closing a socket with unread data can reset the connection and lose
  // the last line sent. A wait already pending serves the purpose.
  if (!receiving_) {
    wait_readable();
  }
}

void TcpTransport::close_now() {
  if (closed_) {
    return;
  }
  // Set before the socket closes, so that the operations this aborts find it and return without
  // calling their handlers.
  closed_ = true;
  receive_handler_ = nullptr;
  linger_timer_.cancel();
  boost::system::error_code ignored;
  socket_.close(ignored);
}

}  // namespace vesk::meet
