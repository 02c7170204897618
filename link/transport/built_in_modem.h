#pragma once
// The built-in modem's Hayes logic: command lines from the program's bytes, result words back,
// calls placed and answered over a ModemNetwork, and the data passing both ways in a call. No
// sockets and no clock of its own: every step is handed the time.
//
// With a meeting service, answering registers there for a number instead of listening on a
// port, and numbers of 4 to 8 digits are dialled through it. The S0 command's result then
// comes once the registration is known ("OK" with a number, "ERROR" without); what the program
// writes meanwhile waits and is read after it, as a modem busy with a command would. A caller
// the service joined rings at once (the service joins only callers who named the number).
//
// Its output toward the program is one ordered stream of bytes with carrier drops between
// them: whoever carries the stream to the program delivers everything before a drop, then the
// drop, then what follows ("NO CARRIER").

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/link_port.h"
#include "link/transport/dial_string.h"
#include "link/transport/meeting_answering.h"
#include "link/transport/meeting_client.h"
#include "link/transport/modem_command_reader.h"
#include "link/transport/modem_network.h"

namespace vesk {

// Room for "AT DT " + the longest host name + ":65535".
inline constexpr std::size_t kCommandLineLimit = 6 + kHostNameLimit + 6;
// The stream toward the program: reading from the network pauses while this much is held
// for it (the output not taken yet and what waits for "CONNECT" together), so the other side's
// sending is held back by the connection instead of bytes being lost.
inline constexpr std::size_t kModemOutputLimit = 1024;
// Silence in the call's data before "+++", and the most time between its characters.
inline constexpr double kEscapeGuardMs = 1000.0;
// How long an incoming connection must stay up before its first ring: probes and port scans
// that close sooner never reach the program.
inline constexpr double kFirstRingMs = 1000.0;
inline constexpr double kRingIntervalMs = 1000.0;
inline constexpr double kNoAnswerMs = 30000.0;
inline constexpr int kRegisterCount = 13;

enum class ModemResult {
  ok = 0,
  connect = 1,
  ring = 2,
  no_carrier = 3,
  error = 4,
  no_answer = 8,
};

class BuiltInModem {
 public:
  // What a command leaves of its line: the next command, nothing more ("OK" follows), its
  // own result given, or "ERROR".
  enum class CommandStep { go_on, end_of_line, result_given, error };

  // Where the reasons for an unusable listening port go (standard error by default).
  using Report = std::function<void(const std::string&)>;

  // Answers calls on `listen_port` while S0 > 0; 0 means there is no usable port. With
  // `meeting`, answers through that meeting service instead, and dials numbers through it.
  BuiltInModem(ModemNetwork& network, int listen_port, Report report = {},
               MeetingClient* meeting = nullptr);
  BuiltInModem(const BuiltInModem&) = delete;
  BuiltInModem& operator=(const BuiltInModem&) = delete;
  ~BuiltInModem();

  // Bytes from the program: commands, or data in a call.
  void write(std::string_view bytes, double now_ms);
  // Follows the call being placed, callers and rings, and moves the call's data. Never waits.
  void service(double now_ms);

  // --- The stream toward the program. ---
  // Bytes that can be taken before the next carrier drop (all of them when none is pending).
  std::size_t output_before_drop() const;
  // The first of them, while there is one.
  char next_output() const { return output_.front(); }
  std::string take_output(std::size_t count);
  // True, once, when a carrier drop is next in the stream.
  bool take_drop();

  // Tries once more to send what the program wrote in the call: true when nothing is left.
  bool flush();
  // Hangs up, abandons a call being placed, refuses a ringing caller and stops listening.
  void shut_down();

  CallDirection call_direction() const { return direction_; }
  bool in_call() const { return connection_ != nullptr; }
  bool listening() const { return listener_ != nullptr; }
  // Registered at the meeting service, or registering, or waiting to try again.
  bool answering_by_number() const { return meeting_answering_ && meeting_answering_->active(); }
  // What the modem is doing, for the player, in a few words: the addresses a caller can dial
  // while it listens, why it cannot listen, the call it is placing, why the last one failed;
  // empty otherwise (in a call, after a reset).
  std::string_view status() const { return status_; }

 private:
  // `registering`: the S0 command waits for the meeting service's number.
  enum class Mode { command, dialling, data, online_command, registering };

  // How long the program has written no data in this call.
  double data_silence_ms(double now_ms) const;
  void data_byte(char value, double now_ms);
  void command_byte(char value, double now_ms);
  // What the program wrote while the S0 command waits, read once its result is given.
  void hold_input(std::string_view bytes, double now_ms);
  void end_registering(bool registered, double now_ms);
  void release_pluses();
  void execute_line(std::string_view line, double now_ms);
  // Runs the commands after "AT"; false on a command it does not know.
  bool execute_commands(std::string_view commands, double now_ms, bool& result_given);
  // One command each: what it leaves of its line.
  CommandStep execute_command(ModemCommandReader& reader, double now_ms);
  CommandStep reset_command(ModemCommandReader& reader);
  CommandStep hang_up_command(ModemCommandReader& reader);
  CommandStep factory_settings_command(ModemCommandReader& reader);
  CommandStep register_command(ModemCommandReader& reader);
  CommandStep answer_command();
  CommandStep online_command(ModemCommandReader& reader);
  CommandStep dial_command(ModemCommandReader& reader, double now_ms);
  bool write_register(int number, int value);
  void factory_settings();

  void dial(std::string_view dial_string, double now_ms);
  void follow_dial(double now_ms);
  void follow_callers(double now_ms);
  void answer();
  void connected(std::unique_ptr<ModemConnection> connection, CallDirection direction);
  void move_call_data();
  // How much more of the network's bytes the modem may hold for the program now.
  std::size_t output_room() const;
  // The other side hung up or the line broke: what came before, the drop, "NO CARRIER".
  void carrier_lost();
  void hang_up();
  void refuse_caller();
  bool start_listening();
  // Answering through the meeting service: false when it fails at once (the status says why).
  bool start_registration();
  void follow_registration(double now_ms);
  void stop_listening();
  // "192.168.1.10:6400, [2001:db8::5]:6400": where callers reach the listening port.
  std::string listening_status();
  // Listens again after a dial that made no call, or after a call during which S0 was set,
  // when answering is still wanted.
  void resume_listening();

  void result(ModemResult code);
  void information(const std::string& text);
  void emit(std::string_view bytes) { output_ += bytes; }

  ModemNetwork& network_;
  int listen_port_;
  Report report_;
  MeetingClient* meeting_;
  std::optional<MeetingAnswering> meeting_answering_;
  // The time of the latest write or service, for steps that follow from a command.
  double now_ms_ = 0;

  Mode mode_ = Mode::command;
  bool echo_ = true;
  bool verbose_ = true;
  bool quiet_ = false;
  std::array<int, kRegisterCount> registers_{};
  // S0 asked for answering, no call has been made since, and neither H nor Z stopped it: a
  // call uses it up, so that nobody can call in before the program has set S0 again.
  bool answering_ = false;

  std::string line_;
  bool line_overflowed_ = false;
  // An S0 command on the line being run began a registration whose result is not known yet.
  bool s0_awaits_registration_ = false;
  std::string held_input_;
  // When the program last wrote a byte of the call's data; nothing yet in this call counts as a
  // long silence. Bytes written in command mode never count.
  std::optional<double> last_data_byte_ms_;
  int pluses_held_ = 0;

  std::unique_ptr<OutgoingCall> dialling_;
  double dial_started_ms_ = 0;
  std::unique_ptr<ModemListener> listener_;
  std::unique_ptr<ModemConnection> caller_;
  int rings_ = 0;
  double next_ring_ms_ = 0;
  std::unique_ptr<ModemConnection> connection_;
  CallDirection direction_ = CallDirection::unknown;
  // What the other side sent while the program could not have it yet (ringing, online
  // command mode); it follows "CONNECT".
  std::string held_;
  // What the program wrote in the call that the connection did not take yet.
  std::string to_send_;
  bool send_failed_ = false;

  std::string status_;

  std::string output_;
  std::uint64_t output_taken_ = 0;
  // Carrier drops, as counts of output bytes before them.
  std::deque<std::uint64_t> drops_;
};

}  // namespace vesk
