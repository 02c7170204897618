#include "link/transport/built_in_modem.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace vesk {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr int kRegisterLimit = ModemCommandReader::kNumberLimit;
// The most addresses the status names; a title has room for a few.
constexpr std::size_t kStatusAddressLimit = 4;
// What the program may write while the S0 command waits for the meeting service: a hang-up and
// a dial command or two.
constexpr std::size_t kHeldInputLimit = 4 * kCommandLineLimit;

// S0 rings before answering (none), S1 rings counted, S2 escape character, S3 line end, S4 line
// feed, S5 backspace, S6–S12 waits; only S0 and S1 act here, the rest are kept for reading.
constexpr std::array<int, kRegisterCount> kFactoryRegisters = {0,  0, 43, 13, 10, 8, 2,
                                                               30, 2, 6,  7,  70, 50};

const char* result_word(ModemResult code) {
  switch (code) {
    case ModemResult::ok:
      return "OK";
    case ModemResult::connect:
      return "CONNECT";
    case ModemResult::ring:
      return "RING";
    case ModemResult::no_carrier:
      return "NO CARRIER";
    case ModemResult::error:
      return "ERROR";
    case ModemResult::no_answer:
      return "NO ANSWER";
  }
  return "ERROR";
}

char upper(char value) {
  return ModemCommandReader::upper(value);
}

// Settings that are on or off: "E", "Q" and "V" take 0 or 1 (none is 0).
BuiltInModem::CommandStep read_switch(ModemCommandReader& reader, bool& setting) {
  const int value = reader.digit();
  if (value > 1) {
    return BuiltInModem::CommandStep::error;
  }
  setting = value == 1;
  return BuiltInModem::CommandStep::go_on;
}

// "H", "Z" and "&F" take only 0 (none is 0).
bool reads_zero(ModemCommandReader& reader) {
  return reader.digit() == 0;
}

void write_to_standard_error(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

BuiltInModem::BuiltInModem(ModemNetwork& network, int listen_port, Report report,
                           MeetingClient* meeting)
    : network_(network),
      listen_port_(listen_port),
      report_(report ? std::move(report) : Report(write_to_standard_error)),
      meeting_(meeting),
      registers_(kFactoryRegisters) {
  if (meeting_) {
    meeting_answering_.emplace(*meeting_, report_);
  }
}

BuiltInModem::~BuiltInModem() = default;

void BuiltInModem::write(std::string_view bytes, double now_ms) {
  now_ms_ = now_ms;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const char value = bytes[index];
    switch (mode_) {
      case Mode::registering:
        hold_input(bytes.substr(index), now_ms);
        index = bytes.size();
        break;
      case Mode::dialling:
        // The byte is taken as the abort and is not a command.
        dialling_.reset();
        mode_ = Mode::command;
        status_.clear();
        result(ModemResult::no_carrier);
        resume_listening();
        break;
      case Mode::data:
        data_byte(value, now_ms);
        break;
      case Mode::command:
      case Mode::online_command:
        command_byte(value, now_ms);
        break;
    }
  }
  if (connection_ && !to_send_.empty()) {
    move_call_data();
  }
}

void BuiltInModem::service(double now_ms) {
  now_ms_ = now_ms;
  if (mode_ == Mode::data && pluses_held_ > 0 && data_silence_ms(now_ms) >= kEscapeGuardMs) {
    release_pluses();  // "+" or "++" and then silence: plain data after all
  }
  follow_dial(now_ms);
  follow_registration(now_ms);
  follow_callers(now_ms);
  move_call_data();
}

std::size_t BuiltInModem::output_before_drop() const {
  if (drops_.empty()) {
    return output_.size();
  }
  return static_cast<std::size_t>(drops_.front() - output_taken_);
}

std::string BuiltInModem::take_output(std::size_t count) {
  count = std::min(count, output_before_drop());
  std::string taken = output_.substr(0, count);
  output_.erase(0, count);
  output_taken_ += count;
  return taken;
}

bool BuiltInModem::take_drop() {
  if (drops_.empty() || drops_.front() != output_taken_) {
    return false;
  }
  drops_.pop_front();
  return true;
}

bool BuiltInModem::flush() {
  if (!connection_) {
    return true;
  }
  release_pluses();
  move_call_data();
  return !connection_ || to_send_.empty() || send_failed_;
}

void BuiltInModem::shut_down() {
  answering_ = false;
  status_.clear();
  dialling_.reset();
  if (mode_ == Mode::dialling || mode_ == Mode::registering) {
    mode_ = Mode::command;
  }
  held_input_.clear();
  refuse_caller();
  stop_listening();
  hang_up();
}

// --- The program's bytes. ---

double BuiltInModem::data_silence_ms(double now_ms) const {
  return last_data_byte_ms_ ? now_ms - *last_data_byte_ms_
                            : std::numeric_limits<double>::infinity();
}

void BuiltInModem::data_byte(char value, double now_ms) {
  const double silence_ms = data_silence_ms(now_ms);
  last_data_byte_ms_ = now_ms;
  if (pluses_held_ > 0 && silence_ms >= kEscapeGuardMs) {
    release_pluses();
  }
  // The pluses are held back until it is clear whether they are the escape or data.
  if (value == '+' && (pluses_held_ > 0 || silence_ms >= kEscapeGuardMs)) {
    if (++pluses_held_ == 3) {
      pluses_held_ = 0;
      mode_ = Mode::online_command;
      line_.clear();
      line_overflowed_ = false;
      result(ModemResult::ok);
    }
    return;
  }
  release_pluses();
  to_send_ += value;
}

void BuiltInModem::hold_input(std::string_view bytes, double now_ms) {
  held_input_ += bytes;
  if (held_input_.size() > kHeldInputLimit) {
    // The program does not wait for the result: it gets it now, and answering is given up.
    report_("modem: stopped registering at the meeting service: the program went on writing");
    answering_ = false;
    stop_listening();
    status_.clear();
    end_registering(false, now_ms);
  }
}

void BuiltInModem::end_registering(bool registered, double now_ms) {
  mode_ = Mode::command;
  result(registered ? ModemResult::ok : ModemResult::error);
  const std::string held = std::move(held_input_);
  held_input_.clear();
  write(held, now_ms);
}

void BuiltInModem::release_pluses() {
  to_send_.append(static_cast<std::size_t>(pluses_held_), '+');
  pluses_held_ = 0;
}

void BuiltInModem::command_byte(char value, double now_ms) {
  if (echo_) {
    output_ += value;
  }
  if (value == kCarriageReturn) {
    const std::string line = std::move(line_);
    const bool overflowed = line_overflowed_;
    line_.clear();
    line_overflowed_ = false;
    if (overflowed) {
      result(ModemResult::error);
    } else {
      execute_line(line, now_ms);
    }
  } else if (value == kBackspace) {
    if (!line_.empty()) {
      line_.pop_back();
    }
  } else if (value == kLineFeed) {
    // A terminal's line feed after the CR is no part of the next line.
  } else if (line_.size() >= kCommandLineLimit) {
    line_overflowed_ = true;
  } else {
    line_ += value;
  }
}

// --- Commands. ---

void BuiltInModem::execute_line(std::string_view line, double now_ms) {
  const auto start = line.find_first_not_of(" \t");
  // Empty lines and lines that are no "AT" command get no answer, as on a real modem.
  if (start == std::string_view::npos || line.size() - start < 2 || upper(line[start]) != 'A' ||
      upper(line[start + 1]) != 'T') {
    return;
  }
  bool result_given = false;
  s0_awaits_registration_ = false;
  if (!execute_commands(line.substr(start + 2), now_ms, result_given)) {
    result(ModemResult::error);
  } else if (result_given) {
    return;
  } else if (s0_awaits_registration_ && answering_by_number() &&
             meeting_answering_->outcome() == MeetingAnswering::Outcome::pending) {
    mode_ = Mode::registering;
  } else {
    result(ModemResult::ok);
  }
}

bool BuiltInModem::execute_commands(std::string_view commands, double now_ms, bool& result_given) {
  ModemCommandReader reader(commands);
  while (!reader.at_end()) {
    switch (execute_command(reader, now_ms)) {
      case CommandStep::go_on:
        break;
      case CommandStep::end_of_line:
        return true;
      case CommandStep::result_given:
        result_given = true;
        return true;
      case CommandStep::error:
        return false;
    }
  }
  return true;
}

BuiltInModem::CommandStep BuiltInModem::execute_command(ModemCommandReader& reader, double now_ms) {
  switch (reader.next()) {
    case 'E':
      return read_switch(reader, echo_);
    case 'Q':
      return read_switch(reader, quiet_);
    case 'V':
      return read_switch(reader, verbose_);
    case 'X':
      // At 300 bit/s every level gives the same words: a bare "CONNECT", no speed after it.
      return reader.digit() > 4 ? CommandStep::error : CommandStep::go_on;
    case 'Z':
      return reset_command(reader);
    case 'H':
      return hang_up_command(reader);
    case '&':
      return factory_settings_command(reader);
    case 'S':
      return register_command(reader);
    case 'A':
      return answer_command();
    case 'O':
      return online_command(reader);
    case 'D':
      return dial_command(reader, now_ms);
    default:
      return CommandStep::error;
  }
}

BuiltInModem::CommandStep BuiltInModem::reset_command(ModemCommandReader& reader) {
  if (!reads_zero(reader)) {
    return CommandStep::error;
  }
  shut_down();
  factory_settings();
  return CommandStep::end_of_line;  // the rest of the line is not read after a reset
}

BuiltInModem::CommandStep BuiltInModem::hang_up_command(ModemCommandReader& reader) {
  if (!reads_zero(reader)) {
    return CommandStep::error;
  }
  shut_down();
  return CommandStep::go_on;
}

BuiltInModem::CommandStep BuiltInModem::factory_settings_command(ModemCommandReader& reader) {
  if (reader.next() != 'F' || !reads_zero(reader)) {
    return CommandStep::error;
  }
  factory_settings();
  return CommandStep::go_on;
}

// "Sn?" reads register n, "Sn=v" writes it.
BuiltInModem::CommandStep BuiltInModem::register_command(ModemCommandReader& reader) {
  const auto number = reader.number();
  if (!number || *number >= kRegisterCount) {
    return CommandStep::error;
  }
  const char operation = reader.next();
  if (operation == '?') {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", registers_[static_cast<std::size_t>(*number)]);
    information(text);
    return CommandStep::go_on;
  }
  if (operation != '=' || !write_register(*number, reader.number().value_or(0))) {
    return CommandStep::error;
  }
  return CommandStep::go_on;
}

BuiltInModem::CommandStep BuiltInModem::answer_command() {
  if (connection_) {
    return CommandStep::error;
  }
  if (caller_) {
    answer();
  } else {
    result(ModemResult::no_carrier);
  }
  return CommandStep::result_given;
}

// Back from online command mode into the call.
BuiltInModem::CommandStep BuiltInModem::online_command(ModemCommandReader& reader) {
  if (reader.digit() > 1) {
    return CommandStep::error;
  }
  if (mode_ == Mode::online_command) {
    mode_ = Mode::data;
    result(ModemResult::connect);
    emit(held_);
    held_.clear();
  } else {
    result(ModemResult::no_carrier);
  }
  return CommandStep::result_given;
}

BuiltInModem::CommandStep BuiltInModem::dial_command(ModemCommandReader& reader, double now_ms) {
  if (connection_) {
    return CommandStep::error;
  }
  if (reader.peek() == 'T' || reader.peek() == 'P') {
    reader.next();  // tone or pulse: the same call
  }
  dial(reader.rest(), now_ms);
  return CommandStep::result_given;
}

bool BuiltInModem::write_register(int number, int value) {
  if (value > kRegisterLimit) {
    return false;
  }
  if (number == 0) {
    if (value == 0) {
      answering_ = false;
      status_.clear();
      refuse_caller();
      stop_listening();
    } else if (connection_) {
      if (meeting_ ? !meeting_->has_address() : listen_port_ <= 0) {
        return meeting_ ? start_registration() : start_listening();  // reports why, and fails
      }
      answering_ = true;  // the listener opens once the call is over
    } else if (!(meeting_ ? start_registration() : start_listening())) {
      return false;
    } else {
      answering_ = true;
    }
  }
  registers_[static_cast<std::size_t>(number)] = value;
  return true;
}

void BuiltInModem::factory_settings() {
  echo_ = true;
  verbose_ = true;
  quiet_ = false;
  registers_ = kFactoryRegisters;
  answering_ = false;
  status_.clear();
  refuse_caller();
  stop_listening();
}

// --- Calls. ---

void BuiltInModem::dial(std::string_view dial_string, double now_ms) {
  refuse_caller();
  if (const auto number = meeting_ ? meeting_number(dial_string) : std::nullopt) {
    stop_listening();
    status_ = "calling " + *number + "...";
    dialling_ = meeting_->call(*number);
    dial_started_ms_ = now_ms;
    mode_ = Mode::dialling;
    return;
  }
  const auto address = parse_dial_string(dial_string);
  if (!address) {
    status_ = call_failure_words(CallFailure::no_such_host);
    result(ModemResult::no_carrier);
    return;
  }
  stop_listening();
  status_ = "calling " + dial_address_text(*address) + "...";
  dialling_ = network_.call(address->host, address->port);
  dial_started_ms_ = now_ms;
  mode_ = Mode::dialling;
}

void BuiltInModem::follow_dial(double now_ms) {
  if (mode_ != Mode::dialling) {
    return;
  }
  const CallProgress progress = dialling_->poll();
  CallFailure failure = CallFailure::no_answer;
  if (progress == CallProgress::connected) {
    auto connection = dialling_->take_connection();
    dialling_.reset();
    if (connection) {
      connected(std::move(connection), CallDirection::dialled);
      return;
    }
    failure = CallFailure::refused;
  } else if (progress == CallProgress::pending && now_ms - dial_started_ms_ < kNoAnswerMs) {
    return;
  } else if (progress == CallProgress::failed) {
    failure = dialling_->failure();
  }
  dialling_.reset();
  mode_ = Mode::command;
  result(progress == CallProgress::pending ? ModemResult::no_answer : ModemResult::no_carrier);
  resume_listening();
  // The failure stays in view until the program dials again or resets the modem.
  status_ = call_failure_words(failure);
}

void BuiltInModem::follow_callers(double now_ms) {
  if (listener_) {
    while (auto incoming = listener_->accept()) {
      if (caller_ || connection_ || mode_ == Mode::dialling) {
        continue;  // a second caller: let go of at once, so hung up on
      }
      caller_ = std::move(incoming);
      rings_ = 0;
      next_ring_ms_ = now_ms + kFirstRingMs;
      held_.clear();
    }
  }
  if (!caller_) {
    return;
  }
  // What the caller sends before the answer is kept for after "CONNECT".
  if (const std::size_t room = output_room(); room > 0) {
    Received received = caller_->receive(room);
    held_ += received.bytes;
    if (received.ended) {
      // The caller gave up: the ringing stops, and one gone before its first ring leaves no
      // trace at all. At a meeting service the registration went with the caller.
      refuse_caller();
      resume_listening();
      return;
    }
  }
  if (now_ms < next_ring_ms_) {
    return;
  }
  ++rings_;
  registers_[1] = std::min(rings_, kRegisterLimit);
  result(ModemResult::ring);
  next_ring_ms_ += kRingIntervalMs;
  if (registers_[0] > 0 && rings_ >= registers_[0]) {
    answer();
  }
}

void BuiltInModem::answer() {
  auto connection = std::move(caller_);
  rings_ = 0;
  connected(std::move(connection), CallDirection::answered);
}

void BuiltInModem::connected(std::unique_ptr<ModemConnection> connection, CallDirection direction) {
  stop_listening();
  connection_ = std::move(connection);
  // This call uses up the answering that S0 asked for.
  answering_ = false;
  status_.clear();
  send_failed_ = false;
  direction_ = direction;
  mode_ = Mode::data;
  pluses_held_ = 0;
  last_data_byte_ms_.reset();
  to_send_.clear();
  result(ModemResult::connect);
  emit(held_);
  held_.clear();
}

void BuiltInModem::move_call_data() {
  if (!connection_) {
    return;
  }
  if (!to_send_.empty() && !send_failed_) {
    const auto sent = connection_->send(to_send_);
    if (sent) {
      to_send_.erase(0, *sent);
    } else {
      send_failed_ = true;  // the line is gone; what the other side sent first is still read
    }
  }
  const std::size_t room = output_room();
  if (room == 0) {
    return;
  }
  Received received = connection_->receive(room);
  // Online command mode keeps the other side's bytes apart from the modem's answers.
  (mode_ == Mode::data ? output_ : held_) += received.bytes;
  if (received.ended || (send_failed_ && received.bytes.empty())) {
    carrier_lost();
  }
}

std::size_t BuiltInModem::output_room() const {
  const std::size_t held = output_.size() + held_.size();
  return held < kModemOutputLimit ? kModemOutputLimit - held : 0;
}

void BuiltInModem::carrier_lost() {
  connection_.reset();
  emit(held_);
  held_.clear();
  to_send_.clear();
  pluses_held_ = 0;
  drops_.push_back(output_taken_ + output_.size());
  mode_ = Mode::command;
  status_.clear();
  result(ModemResult::no_carrier);
  resume_listening();
}

void BuiltInModem::hang_up() {
  if (!connection_) {
    return;
  }
  if (!to_send_.empty() && !send_failed_) {
    connection_->send(to_send_);  // a last try; what the connection does not take is gone
  }
  connection_.reset();
  to_send_.clear();
  held_.clear();
  pluses_held_ = 0;
  mode_ = Mode::command;
}

void BuiltInModem::refuse_caller() {
  if (!caller_) {
    return;
  }
  caller_.reset();
  held_.clear();
  rings_ = 0;
  registers_[1] = 0;
}

bool BuiltInModem::start_listening() {
  if (listener_) {
    status_ = listening_status();
    return true;
  }
  if (listen_port_ <= 0 || listen_port_ > 65535) {
    report_("modem: cannot answer calls: no valid TCP port to listen on was set");
    status_ = "no valid port to answer calls on";
    return false;
  }
  ListenResult opened = network_.listen(listen_port_);
  if (!opened.listener) {
    const std::string port = "port " + std::to_string(listen_port_);
    report_("modem: cannot answer calls on TCP " + port + ": " + opened.reason);
    switch (opened.failure) {
      case ListenFailure::port_taken:
        status_ = port + " is taken";
        break;
      case ListenFailure::not_allowed:
        status_ = port + " is not allowed";
        break;
      case ListenFailure::none:
      case ListenFailure::other:
        status_ = port + " cannot be opened";
        break;
    }
    return false;
  }
  listener_ = std::move(opened.listener);
  status_ = listening_status();
  return true;
}

std::string BuiltInModem::listening_status() {
  const std::vector<std::string> addresses = network_.local_addresses();
  if (addresses.empty()) {
    return "no network address, port " + std::to_string(listen_port_);
  }
  std::string text;
  for (std::size_t index = 0; index < addresses.size(); ++index) {
    if (index == kStatusAddressLimit) {
      text += ", ...";
      break;
    }
    text += (index == 0 ? "" : ", ") + address_with_port(addresses[index], listen_port_);
  }
  return text;
}

bool BuiltInModem::start_registration() {
  if (!meeting_->has_address()) {
    report_("modem: cannot answer calls: no valid meeting service address was set");
    status_ = call_failure_words(CallFailure::no_service_address);
    return false;
  }
  MeetingAnswering& answering = *meeting_answering_;
  if (answering.waiting()) {
    status_ = answering.status();
    return true;
  }
  answering.start(now_ms_);
  follow_registration(now_ms_);
  if (answering.outcome() == MeetingAnswering::Outcome::failed) {
    return false;
  }
  s0_awaits_registration_ = answering.outcome() == MeetingAnswering::Outcome::pending;
  return true;
}

void BuiltInModem::follow_registration(double now_ms) {
  if (!meeting_answering_) {
    return;
  }
  MeetingAnswering& answering = *meeting_answering_;
  const bool was_pending = answering.outcome() == MeetingAnswering::Outcome::pending;
  auto caller = answering.service(now_ms);
  if (answering.take_status_change()) {
    status_ = answering.status();
  }
  if (caller) {
    // The service joins only a caller who named the number: it rings at once.
    caller_ = std::move(caller);
    rings_ = 0;
    next_ring_ms_ = now_ms;
    held_.clear();
  }
  // No number for the S0 command: answering ends, as with a port that cannot be opened.
  const bool failed = answering.outcome() == MeetingAnswering::Outcome::failed;
  if (was_pending && failed) {
    answering_ = false;
  }
  if (mode_ == Mode::registering && answering.outcome() != MeetingAnswering::Outcome::pending) {
    end_registering(!failed, now_ms);
  }
}

void BuiltInModem::stop_listening() {
  listener_.reset();
  if (meeting_answering_) {
    meeting_answering_->stop();
    // Whoever stops it says what the modem does now ("calling NAME...", or nothing).
    meeting_answering_->take_status_change();
  }
}

void BuiltInModem::resume_listening() {
  if (!answering_ || registers_[0] == 0 || connection_ || dialling_) {
    return;
  }
  if (meeting_) {
    if (!meeting_answering_->active() && !caller_) {
      meeting_answering_->renew(now_ms_);
    }
  } else if (!listener_ && !start_listening()) {
    answering_ = false;
  }
}

// --- Answers. ---

void BuiltInModem::result(ModemResult code) {
  if (quiet_) {
    return;
  }
  if (verbose_) {
    emit("\r\n");
    emit(result_word(code));
    emit("\r\n");
  } else {
    emit(std::to_string(static_cast<int>(code)));
    emit("\r");
  }
}

void BuiltInModem::information(const std::string& text) {
  emit(verbose_ ? "\r\n" + text + "\r\n" : text + "\r\n");
}

}  // namespace vesk
