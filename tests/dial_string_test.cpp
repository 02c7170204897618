/*
 * Checks how typed text becomes a host and port, and how an address is turned back into text that
 * can be dialled. A table of named cases drives parse_dial_string, which falls back to port 6400
 * and yields no value for text it refuses. The remaining tests cover the written form, including a
 * round trip through the parser, the short digit strings that meeting_number picks out, and
 * parse_service_address, whose caller supplies the default port.
 */
#include "link/transport/dial_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vesk {
namespace {

using std::string_literals::operator""s;

// The text is a std::string because some cases contain a NUL, where a C string would end early. An
// empty address means that the text must be refused.
struct DialCase {
  const char* name;
  std::string text;
  std::optional<DialAddress> address;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside DialCase. The
// quotes make blanks at either end visible in a failure.
void PrintTo(const DialCase& dial_case, std::ostream* out) {
  *out << '"' << dial_case.text << '"';
}

class DialStrings : public ::testing::TestWithParam<DialCase> {};

TEST_P(DialStrings, NameTheAddressOrNone) {
  const DialCase& dial_case = GetParam();
  EXPECT_EQ(parse_dial_string(dial_case.text), dial_case.address);
}

// The labels and dots add up to 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters, the longest name
// allowed, with no label over 63. The last label is kept at 61 so that NameTooLong can add one
// letter and break only the total, at 254, while that label is still legal at 62.
const std::string kLongestName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                 std::string(63, 'c') + "." + std::string(61, 'd');

INSTANTIATE_TEST_SUITE_P(
    DialString, DialStrings,
    ::testing::Values(
        DialCase{"HostName", "peer.example.net", DialAddress{"peer.example.net", 6400}},
        DialCase{"HostNameWithPort", "peer.example.net:7001",
                 DialAddress{"peer.example.net", 7001}},
        DialCase{"SingleLabel", "localhost", DialAddress{"localhost", 6400}},
        DialCase{"BlanksIgnored", " peer . example : 70 01 ", DialAddress{"peer.example", 7001}},
        DialCase{"Ipv4", "10.0.0.5", DialAddress{"10.0.0.5", 6400}},
        DialCase{"Ipv4WithPort", "127.0.0.1:23", DialAddress{"127.0.0.1", 23}},
        DialCase{"Ipv6InBrackets", "[2001:db8::1]", DialAddress{"2001:db8::1", 6400}},
        DialCase{"Ipv6InBracketsWithPort", "[::1]:7000", DialAddress{"::1", 7000}},
        DialCase{"BareIpv6", "::1", DialAddress{"::1", 6400}},
        DialCase{"TwelveDigits", "192168001010", DialAddress{"192.168.1.10", 6400}},
        DialCase{"TwelveDigitsWithPort", "010000000001:99", DialAddress{"10.0.0.1", 99}},
        DialCase{"TwelveDigitsAllZero", "000000000000", DialAddress{"0.0.0.0", 6400}},
        DialCase{"LongestName", kLongestName, DialAddress{kLongestName, 6400}},
        DialCase{"TwelveDigitsGroupPast255", "192168001256", std::nullopt},
        DialCase{"TenDigitPhoneNumber", "4155551234", std::nullopt},
        DialCase{"ThirteenDigits", "1921680010101", std::nullopt},
        DialCase{"DecimalIpv4Shorthand", "2130706433", std::nullopt},
        DialCase{"ShortDottedNumber", "127.1", std::nullopt},
        DialCase{"OctetPast255", "256.1.1.1", std::nullopt}, DialCase{"Empty", "", std::nullopt},
        DialCase{"OnlyBlanks", "   ", std::nullopt}, DialCase{"Garbage", "#$%!", std::nullopt},
        DialCase{"EmptyLabel", "peer..example", std::nullopt},
        DialCase{"NameTooLong", kLongestName + "d", std::nullopt},
        DialCase{"LabelTooLong", std::string(64, 'a') + ".net", std::nullopt},
        DialCase{"PortZero", "peer:0", std::nullopt},
        DialCase{"PortPast65535", "peer:65536", std::nullopt},
        DialCase{"PortMissing", "peer:", std::nullopt},
        DialCase{"PortNotANumber", "peer:64a", std::nullopt},
        DialCase{"OnlyPort", ":6400", std::nullopt},
        DialCase{"UnclosedBracket", "[::1", std::nullopt},
        DialCase{"NotIpv6InBrackets", "[peer]:6400", std::nullopt},
        DialCase{"JunkAfterBrackets", "[::1]6400", std::nullopt},
        DialCase{"SeveralColonsNotIpv6", "peer:1:2", std::nullopt},
        // An address followed by a NUL and more is no address, whatever comes before the NUL.
        DialCase{"NulAfterBareIpv6", "::ffff\0:ff :ff"s, std::nullopt},
        DialCase{"NulAfterIpv6InBrackets", "[::1\0x]:7000"s, std::nullopt},
        DialCase{"NulAfterIpv4BeforePort", "10.0.0.5\0:23"s, std::nullopt}),
    [](const ::testing::TestParamInfo<DialCase>& param_info) {
      // GoogleTest puts this name into the test's name, so it must be unique in the table and made
      // of letters and digits.
      return std::string(param_info.param.name);
    });

// Without brackets, 2001:db8::5 followed by :6400 would itself read as a longer IPv6 address.
// address_with_port writes the port even when it is 6400, whereas dial_address_text drops it.
TEST(DialString, AddressesAreWrittenAsACallerDialsThem) {
  EXPECT_EQ(address_with_port("192.168.1.10", 6400), "192.168.1.10:6400");
  EXPECT_EQ(address_with_port("2001:db8::5", 6400), "[2001:db8::5]:6400");
  // The default port goes without saying; an IPv6 address then needs no brackets.
  EXPECT_EQ(dial_address_text({"peer.example.net", 6400}), "peer.example.net");
  EXPECT_EQ(dial_address_text({"peer.example.net", 7000}), "peer.example.net:7000");
  EXPECT_EQ(dial_address_text({"::1", 6400}), "::1");
  EXPECT_EQ(dial_address_text({"::1", 7000}), "[::1]:7000");
  // What is written dials the same place again.
  for (const DialAddress& address :
       {DialAddress{"10.0.0.1", 99}, DialAddress{"::1", 7000}, DialAddress{"2001:db8::5", 6400}}) {
    // The three addresses cover a port after IPv4, a bracketed IPv6 address with a port, and a
    // bare IPv6 address that regains 6400 on parsing.
    EXPECT_EQ(parse_dial_string(dial_address_text(address)), address) << address.host;
  }
}

// The number stays text, so 0042 keeps its leading zeros. Blanks and tabs are dropped before the
// digits are counted, which leaves nothing of a blank string. The limits are tested from both
// sides: 4 and 8 digits pass, 3 and 9 do not. One letter, dash or port is enough to refuse the
// text.
TEST(DialString, FourToEightDigitsAreAMeetingNumberAndNothingElseIs) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"1234", "1234"},
      {"482913", "482913"},
      {"12345678", "12345678"},
      {" 482 913 ", "482913"},
      {"\t0042", "0042"},
      {"123", std::nullopt},
      {"123456789", std::nullopt},
      {"192168001010", std::nullopt},
      {"482913:6400", std::nullopt},
      {"48-29-13", std::nullopt},
      {"4829l3", std::nullopt},
      {"", std::nullopt},
      {"    ", std::nullopt},
  };
  for (const auto& [dial_string, number] : cases) {
    EXPECT_EQ(meeting_number(dial_string), number) << '"' << dial_string << '"';
  }
  // Twelve digits stay an IPv4 address.
  EXPECT_EQ(parse_dial_string("192168001010"), (DialAddress{"192.168.1.10", 6400}));
}

// A port in the text wins over the default, so [::1]:7000 keeps 7000. Blanks are refused both at
// the end and inside, although parse_dial_string would ignore them.
TEST(DialString, AServiceAddressTakesItsOwnDefaultPortAndNoBlanks) {
  EXPECT_EQ(parse_service_address("meet.example.net", 6401),
            (DialAddress{"meet.example.net", 6401}));
  EXPECT_EQ(parse_service_address("[::1]:7000", 6401), (DialAddress{"::1", 7000}));
  EXPECT_EQ(parse_service_address("meet.example.net ", 6401), std::nullopt);
  EXPECT_EQ(parse_service_address("meet. example.net", 6401), std::nullopt);
}

}  // namespace
}  // namespace vesk
