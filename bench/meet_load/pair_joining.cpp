#include "bench/meet_load/pair_joining.h"

#include <boost/asio/post.hpp>
#include <cctype>
#include <cstring>
#include <utility>

namespace vesk::meet_load {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

bool same_word(const std::string& text, std::size_t length, const char* word) {
  if (text.size() < length || std::strlen(word) != length) {
    return false;
  }
  for (std::size_t index = 0; index < length; ++index) {
    if (std::toupper(static_cast<unsigned char>(text[index])) != word[index]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> number_in_reply(const std::string& reply) {
  constexpr std::size_t kWord = 6;  // "NUMBER"
  if (!same_word(reply, kWord, "NUMBER")) {
    return std::nullopt;
  }
  std::size_t start = kWord;
  while (start < reply.size() && (reply[start] == ' ' || reply[start] == '\t')) {
    ++start;
  }
  const std::string digits = reply.substr(start);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return digits;
}

PairJoiner::PairJoiner(asio::io_context& io, Target target, int port)
    : io_(io),
      target_(target),
      endpoint_(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)) {
  if (target_ == Target::kDirect) {
    acceptor_ = std::make_unique<tcp::acceptor>(io_, tcp::endpoint(endpoint_.address(), 0));
    endpoint_ = acceptor_->local_endpoint();
  }
}

std::shared_ptr<CallSide> PairJoiner::side() const {
  return target_ == Target::kServiceWebSocket ? CallSide::over_websocket(io_)
                                              : CallSide::over_tcp(io_);
}

void PairJoiner::join(std::uint64_t key, const Joined& joined, const JoinStep& step) {
  switch (target_) {
    case Target::kDirect:
      return join_directly(joined);
    case Target::kRelay:
      return join_through_relay(key, joined);
    case Target::kServiceTcp:
    case Target::kServiceWebSocket:
      return join_through_service(joined, step ? step : std::make_shared<const char*>());
  }
}

// Over loopback a connect completes within the call and the accept that follows takes that
// very connection, so the driver's own pairs are made one by one, at once.
void PairJoiner::join_directly(const Joined& joined) {
  boost::system::error_code error;
  tcp::socket caller(io_);
  caller.connect(endpoint_, error);
  tcp::socket answerer(io_);
  if (!error) {
    acceptor_->accept(answerer, error);
  }
  PairSides sides;
  if (!error) {
    sides = {CallSide::adopt(std::move(answerer)), CallSide::adopt(std::move(caller))};
  }
  asio::post(io_, [joined, sides, why = error ? error.message() : ""] { joined(why, sides); });
}

void PairJoiner::join_through_relay(std::uint64_t key, const Joined& joined) {
  std::string key_bytes(sizeof key, '\0');
  std::memcpy(key_bytes.data(), &key, sizeof key);
  const PairSides sides = {side(), side()};
  auto opened = std::make_shared<int>(0);
  auto failed = std::make_shared<bool>(false);
  for (const auto& each : sides) {
    each->open(endpoint_, [sides, each, key_bytes, opened, failed, joined](const std::string& why) {
      if (*failed) {
        return;
      }
      if (!why.empty()) {
        *failed = true;
        return joined("connect: " + why, sides);
      }
      each->send(key_bytes, [](const std::string&) {});
      if (++*opened == 2) {
        joined("", sides);
      }
    });
  }
}

void PairJoiner::join_through_service(const Joined& joined, const JoinStep& step) {
  const PairSides sides = {side(), side()};
  const tcp::endpoint service = endpoint_;
  *step = "connecting the answerer";
  sides[0]->open(service, [sides, service, joined, step](const std::string& why) {
    if (!why.empty()) {
      return joined("connect: " + why, sides);
    }
    *step = "the answerer waiting for its number";
    sides[0]->request("ANSWER", [sides, service, joined, step](const std::string& error,
                                                               const std::string& reply) {
      const std::optional<std::string> number = number_in_reply(reply);
      if (!error.empty() || !number) {
        return joined("ANSWER got " + (error.empty() ? "'" + reply + "'" : error), sides);
      }
      *step = "connecting the caller";
      sides[1]->open(service, [sides, number, joined, step](const std::string& connect_error) {
        if (!connect_error.empty()) {
          return joined("connect: " + connect_error, sides);
        }
        *step = "the caller waiting for JOINED";
        sides[1]->request("CALL " + *number, [sides, joined, step](const std::string& call_error,
                                                                   const std::string& called) {
          if (!call_error.empty() || called != "JOINED") {
            return joined("CALL got " + (call_error.empty() ? "'" + called + "'" : call_error),
                          sides);
          }
          *step = "the answerer waiting for JOINED";
          sides[0]->read_reply([sides, joined](const std::string& wait_error,
                                               const std::string& answered) {
            if (!wait_error.empty() || answered != "JOINED") {
              return joined(
                  "the answerer got " + (wait_error.empty() ? "'" + answered + "'" : wait_error),
                  sides);
            }
            joined("", sides);
          });
        });
      });
    });
  });
}

void PairJoiner::register_answerer(const Joined& joined) {
  const PairSides sides = {side(), nullptr};
  sides[0]->open(endpoint_, [sides, joined](const std::string& why) {
    if (!why.empty()) {
      return joined("connect: " + why, sides);
    }
    sides[0]->request(
        "ANSWER", [sides, joined](const std::string& error, const std::string& reply) {
          if (!error.empty() || !number_in_reply(reply)) {
            return joined("ANSWER got " + (error.empty() ? "'" + reply + "'" : error), sides);
          }
          joined("", sides);
        });
  });
}

}  // namespace vesk::meet_load
