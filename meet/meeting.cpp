/*
 * Registers answerers under a number, joins a caller to the answerer it names, and relays bytes
 * between the two until the call ends. Each connection is one Meeting, whose state_ goes from
 * waiting or calling to joined and ended, or straight to ended on a refusal. Handlers check the
 * state first, because an operation may finish after it has moved on. Each side's pump relays what
 * that side sends, and joined sides hold each other through peer_ until end_call breaks the cycle.
 */
#include "meet/meeting.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace vesk::meet {

void Meeting::start(const std::shared_ptr<ServiceCore>& core, std::shared_ptr<Transport> transport,
                    const Request& request, std::string early, Client client) {
  auto meeting = std::make_shared<Meeting>(core, std::move(transport), std::move(client));
  meeting->tracking_id_ = core->track(meeting);
  meeting->early_ = std::move(early);
  // Bytes that arrived behind the request are the first to be relayed: pump receives nothing new
  // while pending_ is filled.
  meeting->pending_ = meeting->early_;
  meeting->transport_->carry_call_bytes();
  if (request.kind == RequestKind::kAnswer) {
    meeting->register_answerer();
  } else {
    meeting->call(request.number);
  }
}

// Needs no Meeting, so a connection can also be refused before its request has been understood.
void Meeting::refuse(ServiceCore& core, Transport& transport, const Client& client,
                     const std::string& reason) {
  core.log("refused " + client.shown + " (" + transport.kind() + "): " + reason);
  transport.send_line("REFUSED " + reason, [](const boost::system::error_code&) {});
  transport.close_gracefully();
}

Meeting::Meeting(std::shared_ptr<ServiceCore> core, std::shared_ptr<Transport> transport,
                 Client client)
    : core_(std::move(core)),
      transport_(std::move(transport)),
      client_(std::move(client)),
      id_(core_->next_id()),
      rate_(core_->options.limits.relay_bytes_per_second),
      timer_(core_->io) {}

Meeting::~Meeting() {
  core_->untrack(tracking_id_);
  if (answerer_) {
    core_->answerers.erase(id_);
  }
}

std::string Meeting::who() const {
  return client_.shown + " (" + transport_->kind() + ")";
}

void Meeting::refuse_self(const std::string& reason) {
  state_ = State::kEnded;
  refuse(*core_, *transport_, client_, reason);
}

void Meeting::register_answerer() {
  if (core_->waiting >= core_->options.limits.max_waiting) {
    refuse_self(refusal::kWaitingFull);
    return;
  }
  // The numbers can run out even below the waiting limit, as a joined answerer keeps its number
  // but no longer counts as waiting.
  const std::optional<std::string> number = core_->numbers.take(id_);
  if (!number) {
    refuse_self(refusal::kWaitingFull);
    return;
  }
  number_ = *number;
  answerer_ = true;
  // The map holds a plain pointer, so the entry must be erased before the meeting is gone:
  // leave_waiting and end_call do so, and the destructor does for a meeting still registered.
  core_->answerers.emplace(id_, this);
  ++core_->waiting;
  state_ = State::kWaiting;
  core_->log("answerer " + number_ + " registered from " + who());
  transport_->send_line("NUMBER " + number_,
                        [self = shared_from_this()](const boost::system::error_code& error) {
                          // A caller may have joined before this write finished;
                          // on_joined_line_sent then starts the pump.
                          if (self->state_ != State::kWaiting) {
                            return;
                          }
                          if (error) {
                            self->leave_waiting("left", true);
                            return;
                          }
                          // While the answerer waits, the receive that pump starts is also what
                          // notices that it has left.
                          self->pump();
                        });
  timer_.expires_after(std::chrono::milliseconds(core_->options.limits.max_wait_ms));
  timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
    if (!error && self->state_ == State::kWaiting) {
      self->leave_waiting(refusal::kWaitOver, false);
    }
  });
}

// Undoes register_answerer step by step. Clearing answerer_ keeps the destructor from erasing the
// entry again. With at_once no last line is sent, as when the client has already gone.
void Meeting::leave_waiting(const char* why, bool at_once) {
  state_ = State::kEnded;
  --core_->waiting;
  core_->numbers.release(number_);
  core_->answerers.erase(id_);
  answerer_ = false;
  timer_.cancel();
  if (at_once) {
    core_->log("answerer " + number_ + " " + why);
    transport_->close_gracefully();
  } else {
    core_->log("answerer " + number_ + " closed: " + why);
    transport_->send_line(std::string("REFUSED ") + why, [](const boost::system::error_code&) {});
    transport_->close_gracefully();
  }
}

void Meeting::call(const std::string& number) {
  state_ = State::kCalling;
  NumberScanGuard& guard = core_->scan_guard;
  // Asked before the number is looked up, so a locked-out client is refused even with a number
  // that exists.
  if (guard.locked_out(client_.key, core_->now_ms())) {
    refuse_self(refusal::kScanning);
    return;
  }
  const std::optional<std::uint64_t> owner = core_->numbers.owner_of(number);
  const auto answerer = owner ? core_->answerers.find(*owner) : core_->answerers.end();
  if (answerer == core_->answerers.end()) {
    const std::int64_t delay_ms = guard.note_unknown_number(client_.key, core_->now_ms());
    // The miss just noted may itself have brought on the lockout, so the guard is asked again.
    if (guard.locked_out(client_.key, core_->now_ms())) {
      refuse_self(refusal::kScanning);
      return;
    }
    if (delay_ms == 0) {
      refuse_self(refusal::kUnknownNumber);
      return;
    }
    // Slowed: the refusal comes later, and meanwhile the connection counts against the
    // address's limit.
    timer_.expires_after(std::chrono::milliseconds(delay_ms));
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
      if (!error && self->state_ == State::kCalling) {
        self->refuse_self(refusal::kUnknownNumber);
      }
    });
    return;
  }
  // An answerer in a call stays in the map until end_call, so its number is answered as busy and
  // not as unknown.
  if (answerer->second->state_ != State::kWaiting) {
    refuse_self(refusal::kBusy);
    return;
  }
  join(answerer->second->shared_from_this());
}

void Meeting::join(const std::shared_ptr<Meeting>& answerer) {
  peer_ = answerer;
  answerer->peer_ = shared_from_this();
  number_ = answerer->number_;
  // The time limit for waiting must not end a call, and pump needs this timer for its pauses.
  answerer->timer_.cancel();
  --core_->waiting;
  state_ = State::kJoined;
  answerer->state_ = State::kJoined;
  joined_at_ms_ = core_->now_ms();
  answerer->joined_at_ms_ = joined_at_ms_;
  core_->log("call " + number_ + " joined: " + who() + " called " + answerer->who());
  for (Meeting* side : {answerer.get(), this}) {
    side->transport_->send_line(
        "JOINED", [self = side->shared_from_this()](const boost::system::error_code& error) {
          if (self->state_ != State::kJoined) {
            return;
          }
          if (error) {
            self->end_call("a side could not be told", false);
            return;
          }
          self->on_joined_line_sent();
        });
  }
}

void Meeting::on_joined_line_sent() {
  ready_for_bytes_ = true;
  // What the other side sent before this side knew of the call may go now, and this side's
  // own bytes may flow once the other side has been told too.
  if (peer_) {
    peer_->pump();
  }
  pump();
}

// Does one thing at a time for this side: a receive, a send or a pause, each of which calls pump
// again when it is done. Nothing is received while bytes are pending, so a slow peer holds back
// the sender instead of filling memory.
void Meeting::pump() {
  if (state_ != State::kWaiting && state_ != State::kJoined) {
    return;
  }
  if (receiving_ || sending_ || pausing_) {
    return;
  }
  if (!pending_.empty()) {
    // Both JOINED lines must be out first, or call bytes could reach a side ahead of the line.
    // Until then early bytes stay pending, and a later pump sends them.
    if (state_ != State::kJoined || !peer_ || !peer_->ready_for_bytes_ || !ready_for_bytes_) {
      return;
    }
    sending_ = true;
    peer_->transport_->send(
        pending_, [self = shared_from_this()](const boost::system::error_code& error) {
          self->sending_ = false;
          if (self->state_ != State::kJoined) {
            return;
          }
          if (error) {
            self->end_call("a side's connection broke", false);
            return;
          }
          const std::size_t count = self->pending_.size();
          self->bytes_relayed_ += count;
          // Emptied before pump runs again, or the same bytes would be sent twice.
          self->pending_ = {};
          const std::int64_t pause_ms = self->rate_.pause_after(count, self->core_->now_ms());
          if (pause_ms <= 0) {
            self->pump();
            return;
          }
          // The bytes have gone already; the pause holds back the next receive. When end_call
          // cancels the timer, the wait ends with an error and the pump stays still.
          self->pausing_ = true;
          self->timer_.expires_after(std::chrono::milliseconds(pause_ms));
          self->timer_.async_wait([self](const boost::system::error_code& wait_error) {
            self->pausing_ = false;
            if (!wait_error) {
              self->pump();
            }
          });
        });
    return;
  }
  receiving_ = true;
  transport_->receive(
      rate_.allowance(core_->now_ms()),
      [self = shared_from_this()](const boost::system::error_code& error, std::string_view bytes) {
        self->receiving_ = false;
        // An empty receive counts as the end of the connection, just like an error.
        if (error || bytes.empty()) {
          if (self->state_ == State::kWaiting) {
            self->leave_waiting("left", true);
          } else if (self->state_ == State::kJoined) {
            self->end_call(self->answerer_ ? "the answerer closed" : "the caller closed", false);
          }
          return;
        }
        self->pending_ = bytes;
        self->pump();
      });
}

void Meeting::end_call(const char* why, bool at_once) {
  // Both sides may report the same end; the second report finds the state already changed and does
  // nothing.
  if (state_ != State::kJoined) {
    return;
  }
  // Both sides drop their hold on each other below; this keeps this side alive until the end.
  const std::shared_ptr<Meeting> self = shared_from_this();
  const std::shared_ptr<Meeting> peer = std::move(peer_);
  // Worked out before the loop below clears answerer_, which tells the two sides apart.
  const Meeting& caller = answerer_ ? *peer : *this;
  const Meeting& answerer = answerer_ ? *this : *peer;
  char seconds[32] = {};
  // One decimal: 12340 ms become 12.34 and are logged as 12.3.
  std::snprintf(seconds, sizeof seconds, "%.1f",
                static_cast<double>(core_->now_ms() - joined_at_ms_) / 1000.0);
  core_->log("call " + number_ + " ended (" + why + "): " + std::to_string(caller.bytes_relayed_) +
             " bytes from the caller, " + std::to_string(answerer.bytes_relayed_) +
             " bytes from the answerer, " + seconds + " s");
  for (Meeting* side : {this, peer.get()}) {
    side->state_ = State::kEnded;
    side->peer_.reset();
    side->timer_.cancel();
    if (side->answerer_) {
      // The number was kept through the whole call, so it becomes free only now.
      core_->numbers.release(side->number_);
      core_->answerers.erase(side->id_);
      side->answerer_ = false;
    }
    if (at_once) {
      side->transport_->close_now();
    } else {
      side->transport_->close_gracefully();
    }
  }
}

void Meeting::close_now() {
  switch (state_) {
    case State::kWaiting:
      leave_waiting("closed: the service is stopping", true);
      break;
    case State::kJoined:
      end_call("the service is stopping", true);
      break;
    // A caller whose refusal is being delayed ends here: cancelling the timer drops that refusal
    // and the handler's hold on the meeting.
    default:
      state_ = State::kEnded;
      timer_.cancel();
      break;
  }
  // Needed even after leave_waiting, which closes gracefully, and for a refused connection that is
  // still lingering.
  transport_->close_now();
}

}  // namespace vesk::meet
