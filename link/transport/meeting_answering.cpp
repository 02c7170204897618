/*
 * Keeps one registration at the meeting service going, driven by the time its owner passes in.
 * Each pass of `service` starts a retry that is due, then `follow` polls the registration and
 * hands what it finds to `registered`, `attempt_failed` or `lost`. `outcome_` picks what a failure
 * means: while pending it ends the answering, once registered it leads to another try. `stop`
 * clears the previous round first, so `start` and `renew` can be called in any state.
 */
#include "link/transport/meeting_answering.h"

#include <algorithm>
#include <utility>

namespace vesk {
namespace {

// The 10 s is spelled out here and in the report of `attempt_failed`, so both texts have to change
// with kMeetingRetryMs.
constexpr const char* kRetryWords = ", trying again every 10 s";

}  // namespace

MeetingAnswering::MeetingAnswering(MeetingClient& client, Report report)
    : client_(client), report_(std::move(report)) {}

void MeetingAnswering::start(double now_ms) {
  stop();
  outcome_ = Outcome::pending;
  begin(now_ms);
}

void MeetingAnswering::renew(double now_ms) {
  stop();
  outcome_ = Outcome::registered;  // its failures are tried again, never the end
  begin(now_ms);
}

void MeetingAnswering::stop() {
  registration_.reset();
  number_.clear();
  unreachable_reported_ = false;
  // After a failed first attempt the state is already idle, and the status keeps saying why until
  // the next `begin`.
  if (state_ != State::idle) {
    state_ = State::idle;
    set_status({});
  }
}

std::unique_ptr<ModemConnection> MeetingAnswering::service(double now_ms) {
  std::unique_ptr<ModemConnection> caller;
  // A registration that ends may begin again at once, and one begun is looked at at once: a
  // second pass, no more.
  for (int pass = 0; pass < 2 && !caller; ++pass) {
    if (state_ == State::waiting_to_retry && now_ms >= retry_at_ms_) {
      begin(now_ms);
    }
    // Comparing states alone would miss a restart: one poll can read a number and then the end, so
    // `follow` goes from registering through `lost` to `begin` and is registering again. The count
    // shows that a new registration needs its first look.
    const std::uint64_t begun = registrations_begun_;
    const State before = state_;
    caller = follow(now_ms);
    if (registrations_begun_ == begun && state_ == before) {
      break;
    }
  }
  return caller;
}

std::unique_ptr<ModemConnection> MeetingAnswering::follow(double now_ms) {
  if (!registration_) {
    return nullptr;
  }
  const MeetingRegistration::State progress = registration_->poll();
  // Comes before the switch because one poll may read the number and also the caller or the end;
  // `lost` names number_ in its report.
  if (!registration_->number().empty() && registration_->number() != number_) {
    registered(registration_->number());
  }
  switch (progress) {
    case MeetingRegistration::State::registering:
      // Begun at 5000, an attempt without a number fails at 15000. Its retry time is then 15000
      // too, so the second pass of `service` begins the next one in the same call.
      if (now_ms - attempt_started_ms_ >= kMeetingReplyMs) {
        attempt_failed(CallFailure::service_unreachable, "no number came within 10 s", now_ms);
      }
      return nullptr;
    case MeetingRegistration::State::waiting:
      return nullptr;
    case MeetingRegistration::State::joined: {
      auto caller = registration_->take_connection();
      registration_.reset();
      number_.clear();
      state_ = State::idle;
      return caller;
    }
    case MeetingRegistration::State::failed: {
      // What it said is kept: the registration goes first.
      const std::string reason = registration_->reason();
      const CallFailure failure = registration_->failure();
      const bool was_lost = registration_->lost();
      registration_.reset();
      if (was_lost) {
        lost(reason, now_ms);
      } else {
        attempt_failed(failure, reason, now_ms);
      }
      return nullptr;
    }
  }
  return nullptr;
}

bool MeetingAnswering::take_status_change() {
  return std::exchange(status_changed_, false);
}

void MeetingAnswering::begin(double now_ms) {
  registration_ = client_.register_answerer();
  ++registrations_begun_;
  attempt_started_ms_ = now_ms;
  state_ = State::registering;
  // While it keeps trying, the title keeps saying why until a number comes.
  if (!unreachable_reported_) {
    set_status(registering_words());
  }
}

void MeetingAnswering::registered(const std::string& number) {
  number_ = number;
  state_ = State::waiting;
  outcome_ = Outcome::registered;
  unreachable_reported_ = false;
  set_status("your number is " + number);
  report_("modem: your number is " + number + " (meeting service " + client_.address_text() + ")");
}

void MeetingAnswering::attempt_failed(CallFailure failure, const std::string& reason,
                                      double now_ms) {
  registration_.reset();
  const std::string words = call_failure_words(failure);
  if (outcome_ == Outcome::pending) {
    outcome_ = Outcome::failed;
    state_ = State::idle;
    set_status(words);
    report_("modem: cannot answer calls through the meeting service " + client_.address_text() +
            ": " + reason);
    return;
  }
  if (!unreachable_reported_) {
    report_("modem: no number from the meeting service " + client_.address_text() + " (" + reason +
            "); trying again every 10 s");
    unreachable_reported_ = true;
  }
  set_status(words + kRetryWords);
  state_ = State::waiting_to_retry;
  // Counts from the start of the attempt: begun at 1000 and refused at 1200, it is tried again at
  // 11000.
  retry_at_ms_ = std::max(now_ms, attempt_started_ms_ + kMeetingRetryMs);
}

void MeetingAnswering::lost(const std::string& reason, double now_ms) {
  report_("modem: the meeting service ended the registration of number " + number_ + " (" + reason +
          "); registering again");
  registration_.reset();
  number_.clear();
  set_status(registering_words());
  state_ = State::waiting_to_retry;
  retry_at_ms_ = std::max(now_ms, attempt_started_ms_ + kMeetingRetryMs);
  // A registration that lasted 10 s or more is replaced within this call; one begun at 0 and lost
  // at 4000 waits until 10000.
  if (now_ms >= retry_at_ms_) {
    begin(now_ms);
  }
}

std::string MeetingAnswering::registering_words() const {
  return "getting a number from " + client_.address_text() + "...";
}

void MeetingAnswering::set_status(std::string status) {
  // Retries that fail with the same words raise no new change.
  if (status != status_) {
    status_ = std::move(status);
    status_changed_ = true;
  }
}

}  // namespace vesk
