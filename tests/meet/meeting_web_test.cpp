// The meeting service over HTTP: the web folder's files and their types, never a file outside
// the folder, and the client behind a trusted reverse proxy.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/meet/meet_clients.h"

namespace vesk::meet::testing {
namespace {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

// A folder of its own for one test, removed afterwards.
class TemporaryFolder {
 public:
  // mkdtemp rewrites the trailing X's in place, so the pattern has to be a writable string. The
  // pointer it returns leads into that string, and path_ takes its copy before the string goes.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "vesk-meet-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  // The error_code overload reports a failed removal through its argument instead of throwing out
  // of a destructor. remove_all deletes a symbolic link itself and not what it points at, so
  // clearing the web folder leaves the outside folder's contents alone.
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // Missing parent folders are made first, so a name such as "docs/index.html" works. An existing
  // file is replaced. The stream is a temporary that closes at the end of its statement, so the
  // whole text is in the file on return, and binary mode keeps every byte as given.
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

// A status of 0 means that no reply could be read. No HTTP status has that value, so a test that
// compares the status fails in that case.
struct Reply {
  unsigned status = 0;
  std::string content_type;
  std::string content_length;
  std::string body;
};

// Opens a connection of its own for each request and sends the target exactly as given. Nothing on
// this side tidies the path, so "/../secret.txt" or a target without its leading slash reaches the
// service unchanged.
Reply fetch(int port, http::verb method, const std::string& target) {
  TcpClient client(port);
  http::request<http::empty_body> request(method, target, 11);
  request.set(http::field::host, "localhost");
  client.wait("the service to take the request",
              [&](auto handler) { http::async_write(client.socket(), request, handler); });
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // The answer to a HEAD names the length of a body that is not sent. Without the skip the parser
  // would go on waiting for those bytes, 8 of them for the wasm file.
  parser.skip(method == http::verb::head);
  if (client
          .wait("the reply to " + std::string(http::to_string(method)) + " " + target,
                [&](auto handler) { http::async_read(client.socket(), buffer, parser, handler); })
          .error) {
    return Reply{};
  }
  const auto& response = parser.get();
  // A header that is absent reads as an empty string, not as an error.
  return Reply{response.result_int(), std::string(response[http::field::content_type]),
               std::string(response[http::field::content_length]), response.body()};
}

// A GET with headers of its own: the status and every header of the answer, and its body.
struct FullReply {
  unsigned status = 0;
  http::fields headers;
  std::string body;

  // Gives an empty string for a header that the answer lacks. The tests use this to say that there
  // must be no Vary or Content-Encoding.
  std::string header(http::field field) const { return std::string(headers[field]); }
};

// Unlike fetch, this writes and reads with blocking calls on the client's socket and keeps all the
// headers of the answer. A failed read gives a FullReply with status 0.
FullReply fetch_with(int port, const std::string& target,
                     const std::vector<std::pair<http::field, std::string>>& headers,
                     http::verb method = http::verb::get) {
  TcpClient client(port);
  http::request<http::empty_body> request(method, target, 11);
  request.set(http::field::host, "localhost");
  for (const auto& [field, value] : headers) {
    // set replaces a field of the same name, so a caller may override the Host above, and a name
    // listed twice keeps its last value.
    request.set(field, value);
  }
  boost::system::error_code error;
  http::write(client.socket(), request, error);
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.skip(method == http::verb::head);
  http::read(client.socket(), buffer, parser, error);
  if (error) {
    return FullReply{};
  }
  FullReply reply;
  reply.status = parser.get().result_int();
  // The parser and its message end with this function, so the fields are copied into the reply.
  // insert adds instead of replacing, which keeps a header that occurs more than once, and going
  // by name_string also keeps names that Beast has no constant for.
  for (const auto& field : parser.get()) {
    reply.headers.insert(field.name_string(), field.value());
  }
  reply.body = parser.get().body();
  return reply;
}

// A web folder with a page, the files of a web build, a folder with its own page, links that
// stay inside and links that lead out, and a file outside it all.
class MeetingWebFolder : public ::testing::Test {
 protected:
  // Builds both folders before the service starts on one of them. The ASSERT at the end is fatal,
  // so if the service does not start, the test body is not run.
  void SetUp() override {
    outside.write("secret.txt", "not for the web\n");
    web.write("index.html", "<!doctype html>game\n");
    // The length is given because the text starts with a NUL byte. Built from the literal alone,
    // the string would end there and be empty.
    web.write("VESKLINK.wasm", std::string("\0asm\1\0\0\0", 8));
    web.write("VESKLINK.js", "start();\n");
    web.write("style.css", "body{}\n");
    web.write("icon.png", "\x89PNG");
    web.write("VESKARON.data", "data");
    web.write("manifest.json", "{}");
    web.write("favicon.ico", "ico");
    web.write("docs/index.html", "docs\n");
    // Two ways out of the web folder: a link to a single file, and below it a link to a whole
    // folder, through which "/outside/secret.txt" names the same file.
    fs::create_symlink(outside.path() / "secret.txt", web.path() / "escape.txt");
    fs::create_directory_symlink(outside.path(), web.path() / "outside");
    // The link's target is relative, so it is resolved from the folder that holds the link and
    // stays inside the web folder.
    fs::create_symlink("VESKLINK.js", web.path() / "game.js");
    ServiceOptions options;
    options.web_folder = web.path().string();
    service = std::make_unique<ServiceUnderTest>(options);
    ASSERT_TRUE(service->started()) << service->error();
  }

  // Members are destroyed in reverse order, so the service goes first and the folder it serves
  // from is removed after it. Keep the service declared last.
  TemporaryFolder outside;
  TemporaryFolder web;
  std::unique_ptr<ServiceUnderTest> service;
};

// One request and its expected answer. The type and body are compared only when the status is 200,
// so the refused cases leave them empty. The body is a std::string because the wasm case holds NUL
// bytes.
struct FileCase {
  const char* name;
  std::string target;
  unsigned status;
  std::string content_type;
  std::string body;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// FileCase.
void PrintTo(const FileCase& file_case, std::ostream* out) {
  *out << file_case.target;
}

// Joins the folder fixture to the parameter interface, so that the same fixture also serves the
// plain TEST_F tests. Each case gets fresh folders and a service of its own.
class WebFiles : public MeetingWebFolder, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WebFiles, ServeTheFolderAndNothingOutsideIt) {
  const FileCase& wanted = GetParam();
  const Reply reply = fetch(service->port(), http::verb::get, wanted.target);
  EXPECT_EQ(reply.status, wanted.status);
  if (wanted.status == 200) {
    EXPECT_EQ(reply.content_type, wanted.content_type);
    EXPECT_EQ(reply.body, wanted.body);
  } else {
    // An error answer may carry a body of its own. What matters is that the outside file's text is
    // not in it.
    EXPECT_EQ(reply.body.find("not for the web"), std::string::npos);
  }
}

// Malformed targets expect 400, targets leading out of the folder 403, and an absent file inside
// it 404. "/docs%2f..%2f..%2fsecret.txt" decodes to "/docs/../../secret.txt": the first ".."
// returns to the web folder and the second leaves it. The outside file lies in a different
// temporary folder, so the dot-dot cases do not name it; they expect 403 and not 404 for the
// attempt itself. The first field becomes part of the test's name, so it must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    MeetingWeb, WebFiles,
    ::testing::Values(
        FileCase{"RootIsTheIndex", "/", 200, "text/html; charset=utf-8", "<!doctype html>game\n"},
        FileCase{"Index", "/index.html", 200, "text/html; charset=utf-8", "<!doctype html>game\n"},
        FileCase{"Wasm", "/VESKLINK.wasm", 200, "application/wasm",
                 std::string("\0asm\1\0\0\0", 8)},
        FileCase{"Script", "/VESKLINK.js", 200, "text/javascript; charset=utf-8", "start();\n"},
        FileCase{"Style", "/style.css", 200, "text/css; charset=utf-8", "body{}\n"},
        FileCase{"Picture", "/icon.png", 200, "image/png", "\x89PNG"},
        FileCase{"Data", "/VESKARON.data", 200, "application/octet-stream", "data"},
        FileCase{"Json", "/manifest.json", 200, "application/json", "{}"},
        FileCase{"Icon", "/favicon.ico", 200, "image/vnd.microsoft.icon", "ico"},
        FileCase{"FolderIndex", "/docs/", 200, "text/html; charset=utf-8", "docs\n"},
        FileCase{"FolderWithoutSlash", "/docs", 200, "text/html; charset=utf-8", "docs\n"},
        FileCase{"QueryIgnored", "/VESKLINK.js?v=2", 200, "text/javascript; charset=utf-8",
                 "start();\n"},
        FileCase{"EncodedName", "/%56ESKLINK.js", 200, "text/javascript; charset=utf-8",
                 "start();\n"},
        FileCase{"LinkInside", "/game.js", 200, "text/javascript; charset=utf-8", "start();\n"},
        FileCase{"Missing", "/nothing.html", 404, "", ""},
        FileCase{"DotDot", "/../secret.txt", 403, "", ""},
        FileCase{"DotDotInside", "/docs/../../secret.txt", 403, "", ""},
        FileCase{"EncodedDotDot", "/%2e%2e/secret.txt", 403, "", ""},
        FileCase{"EncodedSlashDotDot", "/docs%2f..%2f..%2fsecret.txt", 403, "", ""},
        FileCase{"LinkLeadingOut", "/escape.txt", 403, "", ""},
        FileCase{"FolderLinkLeadingOut", "/outside/secret.txt", 403, "", ""},
        FileCase{"NulByte", "/index.html%00.png", 400, "", ""},
        FileCase{"BadEscape", "/%zz", 400, "", ""},
        FileCase{"NotAPath", "index.html", 400, "", ""}),
    [](const ::testing::TestParamInfo<FileCase>& param_info) { return param_info.param.name; });

TEST_F(MeetingWebFolder, HeadGivesTheLengthAndTypeWithoutTheBody) {
  const Reply reply = fetch(service->port(), http::verb::head, "/VESKLINK.wasm");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.content_type, "application/wasm");
  EXPECT_EQ(reply.content_length, "8");
  EXPECT_EQ(reply.body, "");
}

// The page exists, so the 405 can only come from the method and not from a missing file.
TEST_F(MeetingWebFolder, OnlyGetAndHeadAreAllowed) {
  EXPECT_EQ(fetch(service->port(), http::verb::post, "/index.html").status, 405u);
  EXPECT_EQ(fetch(service->port(), http::verb::delete_, "/index.html").status, 405u);
}

// All three kinds of traffic share one port: the answerer comes by WebSocket and the caller by
// plain TCP, on the service that also has a web folder.
TEST_F(MeetingWebFolder, TheMeetingWaysInStillWorkBesideTheFiles) {
  WebSocketSide answerer(service->port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  TcpSide caller(service->port());
  EXPECT_EQ(caller.ask("CALL " + number), "JOINED");
}

// On a usual Unix system "/etc/passwd" exists, so the 404 shows that the target is not looked up
// as a path on the machine itself.
TEST(MeetingWeb, WithoutAWebFolderEveryFileIsNotFound) {
  ServiceUnderTest service;
  EXPECT_EQ(fetch(service.port(), http::verb::get, "/").status, 404u);
  EXPECT_EQ(fetch(service.port(), http::verb::get, "/etc/passwd").status, 404u);
}

TEST(MeetingWeb, ATrustedProxyNamesTheClientsWhoCountEachUnderTheirOwnAddress) {
  // Given a proxy at 127.0.0.1 and two connections allowed per address
  ServiceOptions options;
  options.trusted_proxies = {"127.0.0.1"};
  options.limits.max_connections_per_address = 2;
  ServiceUnderTest service(options);
  // Then two browsers behind the proxy from one address get in, a third from it does not...
  WebSocketClient first(service.port(), "127.0.0.1", "192.0.2.1, 203.0.113.7");
  WebSocketClient second(service.port(), "127.0.0.1", "203.0.113.7");
  WebSocketClient third(service.port(), "127.0.0.1", "203.0.113.7");
  EXPECT_TRUE(first.handshake_done());
  EXPECT_TRUE(second.handshake_done());
  EXPECT_FALSE(third.handshake_done());
  // ... while browsers from other addresses behind the same proxy do.
  WebSocketSide other(service.port());
  WebSocketClient fourth(service.port(), "127.0.0.1", "2001:db8::5");
  EXPECT_TRUE(fourth.handshake_done());
  first.send_text("ANSWER");
  EXPECT_FALSE(number_in(first.read_text()).empty());
  EXPECT_TRUE(service.wait_for_log("registered from 203.0.113.7 via 127.0.0.1 (websocket)"));
  // The refusal is logged as http and not websocket, since it comes before the handshake is done.
  EXPECT_TRUE(service.wait_for_log("refused 203.0.113.7 via 127.0.0.1 (http): address-full"));
}

TEST(MeetingWeb, AForwardingHeaderFromAnUntrustedClientIsIgnored) {
  ServiceOptions options;
  options.limits.max_connections_per_address = 2;
  ServiceUnderTest service(options);
  WebSocketClient first(service.port(), "127.0.0.1", "203.0.113.1");
  WebSocketClient second(service.port(), "127.0.0.1", "203.0.113.2");
  WebSocketClient third(service.port(), "127.0.0.1", "203.0.113.3");
  EXPECT_TRUE(first.handshake_done());
  EXPECT_TRUE(second.handshake_done());
  EXPECT_FALSE(third.handshake_done());
  first.send_text("ANSWER");
  EXPECT_FALSE(number_in(first.read_text()).empty());
  EXPECT_TRUE(service.wait_for_log("registered from 127.0.0.1 (websocket)"));
}

// --- Served well: the gzipped siblings, the validators and the cache policy. ---

// Sets a file's modification time, so that a sibling is older or newer than it.
void set_modified(const fs::path& path, fs::file_time_type when) {
  fs::last_write_time(path, when);
}

// A folder with the three states a script can be in: with a gzipped sibling newer than itself,
// with an older one, and with none. Only the newer sibling may be sent in the script's place.
class MeetingWebSiblings : public ::testing::Test {
 protected:
  void SetUp() override {
    web.write("page.js", "plain script\n");
    web.write("page.js.gz", "gzipped script");  // its bytes only need to differ
    web.write("stale.js", "new script\n");
    web.write("stale.js.gz", "old gzipped script");
    web.write("alone.js", "no sibling\n");
    // One reading of the clock serves all four dates, so each pair lies exactly an hour apart.
    // Without set dates, files written moments apart could not be told reliably as older or newer.
    const auto now = fs::file_time_type::clock::now();
    set_modified(web.path() / "page.js", now - std::chrono::hours(2));
    set_modified(web.path() / "page.js.gz", now - std::chrono::hours(1));
    set_modified(web.path() / "stale.js", now - std::chrono::hours(1));
    set_modified(web.path() / "stale.js.gz", now - std::chrono::hours(2));
    ServiceOptions options;
    options.web_folder = web.path().string();
    service = std::make_unique<ServiceUnderTest>(options);
    ASSERT_TRUE(service->started()) << service->error();
  }

  TemporaryFolder web;
  std::unique_ptr<ServiceUnderTest> service;
};

// Vary is expected wherever a usable sibling exists, even when the plain file is sent, because a
// cache between must not hand one client's form to another. With a stale sibling or none there is
// only one form to send, so no Vary is expected. "gzip;q=0" names gzip in order to refuse it.
TEST_F(MeetingWebSiblings, AClientTakingGzipGetsTheSiblingAndEveryClientIsToldItVaries) {
  const struct {
    const char* what;
    std::string target;
    std::string accept_encoding;
    std::string body;
    std::string content_encoding;
    std::string vary;
  } cases[] = {
      {"gzip taken", "/page.js", "gzip, deflate, br", "gzipped script", "gzip", "Accept-Encoding"},
      {"gzip refused", "/page.js", "gzip;q=0, br", "plain script\n", "", "Accept-Encoding"},
      {"no encoding named", "/page.js", "", "plain script\n", "", "Accept-Encoding"},
      {"a stale sibling", "/stale.js", "gzip", "new script\n", "", ""},
      {"no sibling", "/alone.js", "gzip", "no sibling\n", "", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<std::pair<http::field, std::string>> headers;
    // An empty entry means that the header is not sent at all, which differs from sending it with
    // an empty value.
    if (!test.accept_encoding.empty()) {
      headers.emplace_back(http::field::accept_encoding, test.accept_encoding);
    }
    const FullReply reply = fetch_with(service->port(), test.target, headers);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, test.body);
    // The type stays that of the script even for the gzipped bytes; only Content-Encoding tells
    // the two apart. The length is that of the bytes sent: 14 for the sibling, 13 for the plain
    // file.
    EXPECT_EQ(reply.header(http::field::content_type), "text/javascript; charset=utf-8");
    EXPECT_EQ(reply.header(http::field::content_encoding), test.content_encoding);
    EXPECT_EQ(reply.header(http::field::vary), test.vary);
    EXPECT_EQ(reply.header(http::field::content_length), std::to_string(test.body.size()));
  }
}

// Runs the same exchange for the gzipped and the plain form: fetch once, then ask again with the
// tag, with the date, and with the tag by HEAD.
TEST_F(MeetingWebSiblings, ARepeatedRequestWithTheTagOrTheDateGetsNotModified) {
  for (const std::string accept_encoding : {"gzip", "identity"}) {
    SCOPED_TRACE(accept_encoding);
    const FullReply first =
        fetch_with(service->port(), "/page.js", {{http::field::accept_encoding, accept_encoding}});
    const std::string tag = first.header(http::field::etag);
    const std::string date = first.header(http::field::last_modified);
    ASSERT_EQ(first.status, 200u);
    // "no-cache" lets a client keep the file but makes it ask again before each use, so the 304
    // answers below are what spares sending it again.
    EXPECT_EQ(first.header(http::field::cache_control), "no-cache");
    EXPECT_FALSE(first.header(http::field::date).empty());
    // A strong tag: quoted, with no weakness mark.
    ASSERT_GE(tag.size(), 3u);
    // A weak tag would start with W/ and fail here. The size check above comes first because front
    // and back need a string that is not empty; 3 is two quotes and at least one character.
    EXPECT_EQ(tag.front(), '"');
    EXPECT_EQ(tag.back(), '"');

    // The repeated request names the same encoding as the first, since the tag belongs to that
    // form of the file only.
    const FullReply by_tag = fetch_with(
        service->port(), "/page.js",
        {{http::field::accept_encoding, accept_encoding}, {http::field::if_none_match, tag}});
    EXPECT_EQ(by_tag.status, 304u);
    EXPECT_EQ(by_tag.body, "");
    EXPECT_EQ(by_tag.header(http::field::etag), tag);
    EXPECT_EQ(by_tag.header(http::field::cache_control), "no-cache");
    EXPECT_EQ(by_tag.header(http::field::vary), "Accept-Encoding");

    // The date goes back exactly as received. A file dated the same second counts as not modified
    // since then.
    const FullReply by_date = fetch_with(
        service->port(), "/page.js",
        {{http::field::accept_encoding, accept_encoding}, {http::field::if_modified_since, date}});
    EXPECT_EQ(by_date.status, 304u);
    const FullReply head = fetch_with(
        service->port(), "/page.js",
        {{http::field::accept_encoding, accept_encoding}, {http::field::if_none_match, tag}},
        http::verb::head);
    EXPECT_EQ(head.status, 304u);
  }
  // The two representations have tags of their own: the plain file's tag does not stand for
  // the gzipped bytes.
  const std::string plain_tag =
      fetch_with(service->port(), "/page.js", {}).header(http::field::etag);
  // The client holds the plain file's tag but now takes gzip, so it must get a full 200 with the
  // sibling's bytes. A 304 would leave it using the plain bytes as the gzipped form.
  const FullReply gzipped =
      fetch_with(service->port(), "/page.js",
                 {{http::field::accept_encoding, "gzip"}, {http::field::if_none_match, plain_tag}});
  EXPECT_EQ(gzipped.status, 200u);
  EXPECT_EQ(gzipped.body, "gzipped script");
}

// The service keeps running while the file is replaced, so it has to notice the change without a
// restart. "alone.js" has no sibling that could be sent in its place.
TEST_F(MeetingWebSiblings, AChangedFileIsSentAgain) {
  const FullReply first = fetch_with(service->port(), "/alone.js", {});
  const std::string tag = first.header(http::field::etag);
  // When the file is replaced (a new build), the old tag and an earlier date no longer hold.
  web.write("alone.js", "a new build\n");
  // (Dates go by whole seconds: the new build is dated a few seconds on.)
  set_modified(web.path() / "alone.js", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  const FullReply by_tag =
      fetch_with(service->port(), "/alone.js", {{http::field::if_none_match, tag}});
  EXPECT_EQ(by_tag.status, 200u);
  EXPECT_EQ(by_tag.body, "a new build\n");
  EXPECT_NE(by_tag.header(http::field::etag), tag);
  // Were both versions written within one second, say at 10.2 and 10.6, both dates would read 10
  // and the answer would be 304. Dated five seconds on, the new file reads 15 and is sent.
  const FullReply by_date =
      fetch_with(service->port(), "/alone.js",
                 {{http::field::if_modified_since, first.header(http::field::last_modified)}});
  EXPECT_EQ(by_date.status, 200u);
}

}  // namespace
}  // namespace vesk::meet::testing
