// The meeting service's parts that need no socket: the request line, how a connection begins,
// the number book, the scan guard, the rate cap, client addresses, paths in the web folder and
// the command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "meet/client_address.h"
#include "meet/number_book.h"
#include "meet/number_scan_guard.h"
#include "meet/relay_rate.h"
#include "meet/request_line.h"
#include "meet/service_options.h"
#include "meet/static_files.h"

namespace vesk::meet {
namespace {

// A line and the request it stands for; an empty optional means that the line must be turned down.
struct LineCase {
  const char* name;
  std::string line;
  std::optional<Request> request;
};

// Some lines hold a NUL or a carriage return, which would garble a failure message, so the name is
// printed instead.
void PrintTo(const LineCase& line_case, std::ostream* out) {
  *out << line_case.name;
}

class RequestLines : public ::testing::TestWithParam<LineCase> {};

// Comparing the optionals checks acceptance and content at once: an empty one equals only another
// empty one, and two filled ones must agree in kind and number.
TEST_P(RequestLines, NameTheirRequestOrNone) {
  EXPECT_EQ(parse_request_line(GetParam().line), GetParam().request);
}

// An answerer brings no number of its own, so the number in its request stays empty.
const Request kAnswer{RequestKind::kAnswer, ""};

// Accepted are the words in upper or lower case, blanks and tabs around them, a carriage return at
// the end and a number of 4 to 8 digits. The lengths 3 and 9 test both edges. The NUL case is
// built with an explicit length of 7, since a plain literal would stop at the NUL and become a
// valid ANSWER.
INSTANTIATE_TEST_SUITE_P(
    MeetingParts, RequestLines,
    ::testing::Values(
        LineCase{"Answer", "ANSWER", kAnswer}, LineCase{"AnswerLowerCase", "answer", kAnswer},
        LineCase{"AnswerWithCrAndBlanks", " \tANSWER \r", kAnswer},
        LineCase{"Call", "CALL 123456", Request{RequestKind::kCall, "123456"}},
        LineCase{"CallFourDigits", "call 0001", Request{RequestKind::kCall, "0001"}},
        LineCase{"CallEightDigits", "Call\t12345678\r", Request{RequestKind::kCall, "12345678"}},
        LineCase{"CallThreeDigits", "CALL 123", std::nullopt},
        LineCase{"CallNineDigits", "CALL 123456789", std::nullopt},
        LineCase{"CallLetters", "CALL 12345a", std::nullopt},
        LineCase{"CallTwoNumbers", "CALL 123456 654321", std::nullopt},
        LineCase{"CallAlone", "CALL", std::nullopt},
        LineCase{"AnswerWithNumber", "ANSWER 123456", std::nullopt},
        LineCase{"CrInTheMiddle", "ANS\rWER", std::nullopt},
        LineCase{"NulInside", std::string("ANSWER\0", 7), std::nullopt},
        LineCase{"Empty", "", std::nullopt}, LineCase{"Http", "GET / HTTP/1.1", std::nullopt}),
    [](const ::testing::TestParamInfo<LineCase>& param_info) { return param_info.param.name; });

// The service must decide from as few bytes as possible, yet not too early. C could still become
// CONNECT and stays undecided, while CA fits no method and is a request line. GET waits for its
// blank: with a blank it is HTTP, with S or a line end it is not. Methods are matched in upper
// case, so "get /" is a request line.
TEST(MeetingParts, TheFirstBytesTellHttpFromARequestLine) {
  const std::vector<std::pair<std::string, OpeningKind>> cases = {
      {"", OpeningKind::kUndecided},
      {"G", OpeningKind::kUndecided},
      {"GET", OpeningKind::kUndecided},
      {"GET ", OpeningKind::kHttp},
      {"GET /x HTTP/1.1", OpeningKind::kHttp},
      {"HEAD /", OpeningKind::kHttp},
      {"OPTIONS ", OpeningKind::kHttp},
      {"C", OpeningKind::kUndecided},
      {"CA", OpeningKind::kRequestLine},
      {"CONNECT ", OpeningKind::kHttp},
      {"A", OpeningKind::kRequestLine},
      {"get /", OpeningKind::kRequestLine},
      {"GET\n", OpeningKind::kRequestLine},
      {"GETS", OpeningKind::kRequestLine},
      {"\x16\x03\x01", OpeningKind::kRequestLine}};
  for (const auto& [bytes, kind] : cases) {
    EXPECT_EQ(classify_opening(bytes), kind) << '"' << bytes << '"';
  }
}

// A draw that gives the values it was given, then the last again and again.
NumberBook::Draw scripted(const std::vector<std::uint32_t>& values) {
  // The position lives behind a shared pointer, so copies of the draw continue one sequence
  // instead of each starting over.
  auto index = std::make_shared<std::size_t>(0);
  return [values, index] {
    // The list needs at least one value, because the last index is size() - 1. With {42, 7} the
    // draws are 42, 7, 7 and so on.
    const std::uint32_t value = values[std::min(*index, values.size() - 1)];
    ++*index;
    return value;
  };
}

// The second take uses up four draws: 42 twice, then 1 000 042, whose remainder by a million is 42
// again, then 7. The numbers are padded with zeros to six digits, and both lookup and release go
// by that text.
TEST(MeetingParts, NumberBookNeverGivesOneNumberToTwoLiveAnswerers) {
  NumberBook book(scripted({42, 42, 42, 1'000'042, 7}));
  EXPECT_EQ(book.take(1), "000042");
  // 42 is taken, and 1 000 042 is the same six digits: the draw goes on to 7.
  EXPECT_EQ(book.take(2), "000007");
  // The owner is the id that was handed to take; a number nobody holds gives an empty result and
  // not an id of zero.
  EXPECT_EQ(book.owner_of("000042"), 1u);
  EXPECT_EQ(book.owner_of("000007"), 2u);
  EXPECT_EQ(book.owner_of("000008"), std::nullopt);
}

TEST(MeetingParts, NumberBookFreesANumberOnRelease) {
  NumberBook book(scripted({123456}));
  EXPECT_EQ(book.take(1), "123456");
  // The draw gives the same value for ever here, so take has to give up after a limited number of
  // tries. A loop until a free number turns up would hang.
  EXPECT_EQ(book.take(2), std::nullopt);  // every draw hits the taken number
  book.release("123456");
  EXPECT_EQ(book.owner_of("123456"), std::nullopt);
  EXPECT_EQ(book.take(3), "123456");
  // The size counts the numbers now held: the one released is gone and the one taken again counts
  // once.
  EXPECT_EQ(book.size(), 1u);
}

// There are 4 294 967 296 possible draws, which is 4294 full rounds of a million and 967 296 left
// over. Draws from 4 294 000 000 up belong to that remainder and are skipped. Both large values
// here do; if the first were used, the number would be 967295.
TEST(MeetingParts, NumberBookSkipsDrawsThatWouldFavourLowNumbers) {
  // The top of the 32-bit range would give numbers below 967 296 more often than the rest.
  NumberBook book(scripted({0xFFFFFFFFu, 0xFFFFFFF0u, 999'999}));
  EXPECT_EQ(book.take(1), "999999");
}

// The times are passed in as plain numbers, so a lock-out of a minute is tested without waiting.
TEST(MeetingParts, ScanGuardSlowsThenLocksOutThenForgives) {
  ScanLimits limits;
  limits.free_unknown = 2;
  limits.limit_unknown = 5;
  limits.delay_step_ms = 100;
  limits.window_ms = 10'000;
  limits.lockout_ms = 60'000;
  NumberScanGuard guard(limits);
  std::vector<std::int64_t> delays;
  delays.reserve(4);
  for (int call = 0; call < 4; ++call) {
    delays.push_back(guard.note_unknown_number("192.0.2.1", 1000));
  }
  // The delay is 100 ms for each unknown number past the two free ones: none for the first and
  // second, 100 for the third, 200 for the fourth. Four is still below the limit of 5, so the
  // address is not locked yet.
  EXPECT_EQ(delays, (std::vector<std::int64_t>{0, 0, 100, 200}));
  EXPECT_FALSE(guard.locked_out("192.0.2.1", 1000));
  // This fifth one reaches the limit and starts the lock-out at 1000 ms. It lasts 60 000 ms, so 60
  // 999 is the last locked millisecond and 61 000 is free again. A neighbouring address is not
  // affected.
  guard.note_unknown_number("192.0.2.1", 1000);
  EXPECT_TRUE(guard.locked_out("192.0.2.1", 1000));
  EXPECT_FALSE(guard.locked_out("192.0.2.2", 1000));
  EXPECT_TRUE(guard.locked_out("192.0.2.1", 60'999));
  EXPECT_FALSE(guard.locked_out("192.0.2.1", 61'000));
  // After the lock-out the count starts afresh.
  EXPECT_EQ(guard.note_unknown_number("192.0.2.1", 61'000), 0);
}

TEST(MeetingParts, ScanGuardCountsWithinItsWindowOnly) {
  ScanLimits limits;
  limits.free_unknown = 1;
  limits.limit_unknown = 3;
  limits.window_ms = 1000;
  NumberScanGuard guard(limits);
  EXPECT_EQ(guard.note_unknown_number("a", 0), 0);
  // The second unknown number is past the single free one. The step is left at its default, so the
  // test asks just for some delay and not for an exact one.
  EXPECT_GT(guard.note_unknown_number("a", 500), 0);
  // A new window: the earlier ones no longer count.
  EXPECT_EQ(guard.note_unknown_number("a", 1500), 0);
  // The earlier ones at 0 and 500 lie a full window of 1000 ms back or more. Had they still
  // counted, the one at 1500 would have been the third, which is the limit, and the address would
  // be locked.
  EXPECT_FALSE(guard.locked_out("a", 1500));
}

TEST(MeetingParts, ScanGuardRemembersABoundedNumberOfAddresses) {
  ScanLimits limits;
  // With a limit of 1 the first unknown number locks an address, so locked_out tells whether the
  // guard still remembers it.
  limits.limit_unknown = 1;
  limits.max_addresses = 3;
  NumberScanGuard guard(limits);
  for (const char* address : {"a", "b", "c", "d"}) {
    guard.note_unknown_number(address, 0);
  }
  // The fourth address pushes out the first, which loses its lock-out with its entry. All were
  // noted at time 0, so the order of the calls decides which one goes and not the clock.
  EXPECT_EQ(guard.addresses(), 3u);
  // The longest untouched went first.
  EXPECT_FALSE(guard.locked_out("a", 0));
  EXPECT_TRUE(guard.locked_out("d", 0));
}

TEST(MeetingParts, RelayRateHoldsTheAverageToTheCap) {
  // 1000 bytes a second: a second's worth at once, then no more than the bucket refills.
  RelayRate rate(1000);
  EXPECT_EQ(rate.allowance(0), 1000u);
  // Taking 1000 bytes empties the bucket. The pause is not until it is full again but 100 ms, in
  // which 100 bytes come back, and the next allowance is just those.
  const std::int64_t pause_ms = rate.pause_after(1000, 0);
  EXPECT_EQ(pause_ms, 100);
  EXPECT_EQ(rate.allowance(100), 100u);
  std::int64_t now_ms = 100;
  std::size_t relayed = 1000;
  while (now_ms < 10'000) {
    const std::size_t read = rate.allowance(now_ms);
    relayed += read;
    // At least one millisecond passes per round; a pause of 0 would otherwise leave the clock
    // standing and the loop without an end.
    now_ms += std::max<std::int64_t>(rate.pause_after(read, now_ms), 1);
  }
  // Ten seconds at 1000 bytes a second, after the first second's burst.
  EXPECT_LE(relayed, 11'000u);
  // After the first 1000 bytes, 100 are read every 100 ms from 100 to 9900, which is 99 reads and
  // 10 900 bytes in all. The lower bound catches a cap that holds back more than it should.
  EXPECT_GE(relayed, 10'500u);
}

// Five bytes every 167 ms are about 30 bytes a second. At 4096 a second some 680 bytes come back
// between two reads, so the bucket is full each time and there is no reason to pause.
TEST(MeetingParts, RelayRateNeverPausesAtALinesPace) {
  RelayRate rate(4096);
  for (std::int64_t now_ms = 0; now_ms < 60'000; now_ms += 167) {
    EXPECT_EQ(rate.pause_after(5, now_ms), 0);
  }
}

// The key is what a limit by address counts under. An IPv4 address written in IPv6 form gets the
// same key as the plain one, so a client has one count whichever socket it reaches. Other IPv6
// addresses share a key by their first 64 bits, since one network can use many of them; the
// loopback address keeps its own.
TEST(MeetingParts, ClientAddressesCountIpv4AloneAndIpv6ByItsNetwork) {
  using boost::asio::ip::make_address;
  EXPECT_EQ(address_key(make_address("192.0.2.7")), "192.0.2.7");
  EXPECT_EQ(address_key(make_address("::ffff:192.0.2.7")), "192.0.2.7");
  EXPECT_EQ(address_key(make_address("2001:db8:1:2:aaaa::1")), "2001:db8:1:2::/64");
  EXPECT_EQ(address_key(make_address("2001:db8:1:2:bbbb::9")), "2001:db8:1:2::/64");
  EXPECT_EQ(address_key(make_address("::1")), "::1");
  EXPECT_EQ(printable_address(make_address("::ffff:10.0.0.1")), "10.0.0.1");
}

// A proxy appends the address it saw, so whatever stands before the last comma may have been made
// up by the client and is passed over. Blanks and the brackets around an IPv6 address are removed
// first.
TEST(MeetingParts, TheForwardedClientIsTheLastAddressTheProxyAdded) {
  using boost::asio::ip::make_address;
  EXPECT_EQ(last_forwarded_address("203.0.113.7"), make_address("203.0.113.7"));
  EXPECT_EQ(last_forwarded_address("10.0.0.1, 198.51.100.2 "), make_address("198.51.100.2"));
  EXPECT_EQ(last_forwarded_address("[2001:db8::5]"), make_address("2001:db8::5"));
  EXPECT_EQ(last_forwarded_address("::ffff:192.0.2.1"), make_address("192.0.2.1"));
  // When the last entry is no address the result is empty. Falling back to the entry before it
  // would take the client's word.
  EXPECT_EQ(last_forwarded_address("198.51.100.2, unknown"), std::nullopt);
  EXPECT_EQ(last_forwarded_address(""), std::nullopt);
}

// The query is cut off first, so dots after the question mark do no harm. Escapes are decoded
// before the path is split, which is why %2f%2e%2e%2f counts as a step up. Such a step is
// forbidden even where it would stay inside the folder, as in /a/../b. A NUL, a backslash, a
// broken escape or a missing first slash makes a bad request, and a path that ends at a folder
// gets index.html.
TEST(MeetingParts, RequestTargetsGiveAPathInsideTheFolderOrWhyNot) {
  const std::vector<std::pair<std::string, RelativePath>> cases = {
      {"/", {FileStatus::kFound, "index.html"}},
      {"/a/b.js", {FileStatus::kFound, "a/b.js"}},
      {"//a///b.js", {FileStatus::kFound, "a/b.js"}},
      {"/./a/./b.js", {FileStatus::kFound, "a/b.js"}},
      {"/a/", {FileStatus::kFound, "a/index.html"}},
      {"/%2e/%2e", {FileStatus::kFound, "index.html"}},
      {"/a.js?x=../..", {FileStatus::kFound, "a.js"}},
      {"/a%20b.js", {FileStatus::kFound, "a b.js"}},
      {"/..", {FileStatus::kForbidden, ""}},
      {"/a/../b", {FileStatus::kForbidden, ""}},
      {"/%2E%2E/b", {FileStatus::kForbidden, ""}},
      {"/a%2f%2e%2e%2fb", {FileStatus::kForbidden, ""}},
      {"/a%00", {FileStatus::kBadRequest, ""}},
      {"/a\\..\\b", {FileStatus::kBadRequest, ""}},
      {"/%4", {FileStatus::kBadRequest, ""}},
      {"/%g0", {FileStatus::kBadRequest, ""}},
      {"a.js", {FileStatus::kBadRequest, ""}},
      {"", {FileStatus::kBadRequest, ""}}};
  for (const auto& [target, wanted] : cases) {
    const RelativePath path = relative_path_of(target);
    EXPECT_EQ(path.status, wanted.status) << target;
    EXPECT_EQ(path.path, wanted.path) << target;
  }
}

// The ending is compared without regard to upper and lower case. A name without a dot has no
// ending, even if it reads wasm, and gets the general type like an unknown ending. Browsers
// compile WebAssembly while it loads only if it comes as application/wasm.
TEST(MeetingParts, ContentTypesByTheFilesEnding) {
  EXPECT_EQ(content_type_for("VESKLINK.wasm"), "application/wasm");
  EXPECT_EQ(content_type_for("A/INDEX.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("x.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("x.png"), "image/png");
  EXPECT_EQ(content_type_for("x.json"), "application/json");
  EXPECT_EQ(content_type_for("x.ico"), "image/vnd.microsoft.icon");
  EXPECT_EQ(content_type_for("x.data"), "application/octet-stream");
  EXPECT_EQ(content_type_for("wasm"), "application/octet-stream");
}

// A value may follow its option as the next argument or after an equals sign; --bind is given in
// both forms. It may also be repeated, and the addresses are kept in the order given.
TEST(MeetingParts, CommandLineSetsEveryLimit) {
  const ParsedOptions parsed = parse_service_options({"--port",
                                                      "7000",
                                                      "--bind",
                                                      "::1",
                                                      "--bind=127.0.0.1",
                                                      "--web",
                                                      "/srv/web",
                                                      "--trust-proxy",
                                                      "10.0.0.2",
                                                      "--max-connections",
                                                      "10",
                                                      "--max-per-address",
                                                      "3",
                                                      "--max-waiting",
                                                      "4",
                                                      "--max-request-bytes",
                                                      "64",
                                                      "--max-message-bytes",
                                                      "512",
                                                      "--relay-bytes-per-second",
                                                      "2048",
                                                      "--request-timeout-ms",
                                                      "500",
                                                      "--max-wait-ms",
                                                      "60000",
                                                      "--linger-ms",
                                                      "0",
                                                      "--scan-free",
                                                      "1",
                                                      "--scan-limit",
                                                      "4",
                                                      "--scan-delay-ms",
                                                      "50",
                                                      "--scan-window-ms",
                                                      "1000",
                                                      "--scan-lockout-ms",
                                                      "2000"});
  // The parser's own message is printed on a failure, as it names the option that was turned down.
  ASSERT_EQ(parsed.action, OptionsAction::kRun) << parsed.message;
  const ServiceOptions& options = parsed.options;
  EXPECT_EQ(options.port, 7000);
  EXPECT_EQ(options.bind_addresses, (std::vector<std::string>{"::1", "127.0.0.1"}));
  EXPECT_EQ(options.web_folder, "/srv/web");
  EXPECT_EQ(options.trusted_proxies, std::vector<std::string>{"10.0.0.2"});
  const Limits& limits = options.limits;
  EXPECT_EQ(limits.max_connections, 10);
  EXPECT_EQ(limits.max_connections_per_address, 3);
  EXPECT_EQ(limits.max_waiting, 4);
  EXPECT_EQ(limits.max_request_bytes, 64u);
  EXPECT_EQ(limits.max_message_bytes, 512u);
  EXPECT_EQ(limits.relay_bytes_per_second, 2048u);
  EXPECT_EQ(limits.request_timeout_ms, 500);
  EXPECT_EQ(limits.max_wait_ms, 60'000);
  // Zero is a valid value here and must not be mistaken for an option left out.
  EXPECT_EQ(limits.linger_ms, 0);
  EXPECT_EQ(limits.scan.free_unknown, 1);
  EXPECT_EQ(limits.scan.limit_unknown, 4);
  EXPECT_EQ(limits.scan.delay_step_ms, 50);
  EXPECT_EQ(limits.scan.window_ms, 1000);
  EXPECT_EQ(limits.scan.lockout_ms, 2000);
}

TEST(MeetingParts, CommandLineDefaults) {
  const ParsedOptions parsed = parse_service_options({});
  ASSERT_EQ(parsed.action, OptionsAction::kRun);
  EXPECT_EQ(parsed.options.port, 6401);
  // No address is filled in at this point. The program given no --bind listens on [::], which
  // takes IPv4 clients as well.
  EXPECT_TRUE(parsed.options.bind_addresses.empty());
  EXPECT_EQ(parsed.options.limits.request_timeout_ms, 10'000);
  EXPECT_EQ(parsed.options.limits.max_wait_ms, 3'600'000);
  EXPECT_EQ(parsed.options.limits.relay_bytes_per_second, 4096u);
  // Parsing again starts afresh.
  EXPECT_EQ(parse_service_options({"--port", "1"}).options.port, 1);
  // An unknown option comes back as an action for the caller to handle; the parser does not end
  // the process itself.
  EXPECT_EQ(parse_service_options({"--bogus"}).action, OptionsAction::kError);
}

}  // namespace
}  // namespace vesk::meet
