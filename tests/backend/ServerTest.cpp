/*
 * Runs the backend's server inside the test process and talks to it over real loopback sockets:
 * raw bytes where a request must be malformed, slow or cut short, httplib or curl where an
 * ordinary client is needed. The fixture's server and the extra servers that some tests start with
 * other limits share one in-memory backend. The tests send bad traffic, watch for an error answer
 * or a closed connection, and then check that a normal request still succeeds. The last tests
 * cover the parsing of listen addresses and the whole server command, which is stopped by a
 * SIGTERM the process sends to itself.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "BackendFixture.h"
#include "backend/BackendCommand.h"
#include "backend/Server.h"
#include "engine/core/Log.h"

namespace backend::testing {
namespace {

/// Sends raw bytes to the server and reads what comes back within a second.
std::string Exchange(int port, const std::string& bytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // Neither empty nor a status line, so a failed connection fails the callers' checks and
        // can't pass for a server that closed without a word.
        return "<no connection>";
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    // The write side is shut by now, so the server sees the end of the input even where
    // Content-Length promised more, while the answer can still be read.
    std::string answer;
    char buffer[4096];
    pollfd wait{fd, POLLIN, 0};
    // The second is counted anew for each wait, so an answer that keeps arriving is read to its
    // end; silence, a close or an error ends the loop.
    while (::poll(&wait, 1, 1000) > 0) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

class ServerTest : public ::testing::Test {
  protected:
    ServerTest() : server_(backend_.GetRouter(), Settings()) {}
    static ServerSettings Settings() {
        ServerSettings settings;
        // The system picks a free port, and the tests ask the running server which one it got.
        settings.port = 0;
        settings.threads = 4;
        settings.readTimeoutSeconds = 1;
        return settings;
    }
    httplib::Client Client() {
        httplib::Client client("127.0.0.1", server_.Port());
        // Longer than the server's 1 s read limit, so the client is not the first to give up.
        client.set_read_timeout(5, 0);
        return client;
    }
    // Must stay declared before server_: the server is built from this backend's router, so the
    // backend has to be constructed first and destroyed last.
    LocalBackend backend_{":memory:", TestConfig()};
    Server server_;
};

TEST_F(ServerTest, MalformedRequestsGetAnAnswerAndNeverStopTheServer) {
    std::string login =
        Json{{"TitleId", kTitle}, {"CustomId", "c-1"}, {"CreateAccount", true}}.dump();
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "\x01\x02\xff\xfe garbage\r\n\r\n"},
        {"no request line", "\r\n\r\n"},
        {"HTTP/0.9", "GET /\r\n"},
        {"no version", "POST /Client/LoginWithCustomID\r\n\r\n"},
        {"negative length",
         "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"},
        {"length not a number",
         "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Length: lots\r\n\r\n"},
        {"body shorter than its length",
         "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 500\r\n\r\n{\"TitleId\""},
        {"huge length",
         "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 99999999999999\r\n\r\n{}"},
        {"bad chunk",
         "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Transfer-Encoding: chunked\r\n\r\nZZZ\r\n{}\r\n0\r\n\r\n"},
        {"oversized header", "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                                 std::string(20000, 'p') + "\r\n\r\n"},
        {"binary body",
         "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 4\r\n\r\n\x00\xff\x00\xff"},
        {"path traversal", "POST /Client/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"},
    };
    for (auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string answer = Exchange(server_.Port(), bytes);
        // Closing without an answer is allowed for these inputs, but whatever is answered must be
        // a 4xx status.
        if (!answer.empty()) {
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 4")) << answer.substr(0, 200);
        }
        // A new client and connection for each round, so a failure here points to the server and
        // not to the connection that carried the bad bytes.
        auto alive = Client().Post("/Client/LoginWithCustomID", login, "application/json");
        ASSERT_TRUE(alive) << "the server still answers";
        EXPECT_EQ(alive->status, 200);
    }
}

TEST_F(ServerTest, OversizedAndNonJsonBodiesGetPlayFabErrors) {
    auto client = Client();
    // 200 * 1024 is 204800 bytes, which has to be over the body limit; the refusal must still
    // carry a JSON body with an error code.
    auto big =
        client.Post("/Client/LoginWithCustomID", std::string(200 * 1024, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(Json::parse(big->body)["errorCode"], 1071);

    auto text = client.Post("/Client/LoginWithCustomID", "{not json", "application/json");
    ASSERT_TRUE(text);
    EXPECT_EQ(Json::parse(text->body)["errorCode"], 1200);

    // The error code for this GET also serves OneAddressHoldsOnlyItsShareOfConnections as proof
    // that a request was handled.
    auto get = client.Get("/");
    ASSERT_TRUE(get);
    EXPECT_EQ(Json::parse(get->body)["errorCode"], 1131);
}

/// A connected socket to the server, or -1.
/// A connection to the server on 127.0.0.1 from the loopback address `from`.
int Connect(int port, const char* from = nullptr) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Whether the server has closed `fd` (or reset it) by `deadline`.
bool ClosedBy(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // A negative timeout would make poll wait forever, so time already past becomes 0, which
        // still looks once. Callers can therefore check hundreds of sockets in turn against one
        // shared deadline: those closed earlier still count after it has passed.
        if (::poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0)
            return false;
        // Bytes such as an error answer are read and dropped, because the end of the stream shows
        // only behind them.
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return true;  // the end, or a reset
    }
}

TEST_F(ServerTest, ALengthThatIsNotANumberIsABadRequest) {
    // "12abc" begins with digits, so a parser that stops at the first bad character would take it
    // for 12; "-5" is a number but no length. An empty answer fails here, unlike in the
    // malformed-request test.
    for (const char* length : {"abc", "12abc", "-5"}) {
        SCOPED_TRACE(length);
        std::string answer =
            Exchange(server_.Port(), fmt::format("POST /Client/LoginWithCustomID HTTP/1.1\r\n"
                                                 "Host: x\r\nContent-Length: {}\r\n\r\n{{}}",
                                                 length));
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer.substr(0, 200);
    }
}

TEST_F(ServerTest, AChunkedBodyIsRefusedAsSoonAsItPassesTheLimit) {
    int fd = Connect(server_.Port());
    ASSERT_GE(fd, 0);
    std::string head =
        "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(head.size()));
    // Up to 256 MiB in chunks of 64 KiB: the server must close long before.
    std::string chunk = fmt::format("{:x}\r\n", 64 * 1024) + std::string(64 * 1024, ' ') + "\r\n";
    // Counts what the kernel accepted from the client, not what the server read, which is why the
    // bound checked below is far looser than the body limit.
    size_t sent = 0;
    pollfd wait{fd, POLLOUT, 0};
    // Ends when the server closes the connection, when the socket takes nothing more for 2 s, or
    // at 256 MiB, which would fail the check below.
    while (sent < (256u << 20) && ::poll(&wait, 1, 2000) > 0 &&
           !(wait.revents & (POLLERR | POLLHUP))) {
        ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // EAGAIN only means the send buffer is full, so the loop polls again; another error means
        // the connection is gone. MSG_NOSIGNAL turns a write to a closed connection into such an
        // error, where SIGPIPE would end the test process.
        if (n < 0 && errno != EAGAIN) break;
        if (n > 0) sent += static_cast<size_t>(n);
    }
    ::close(fd);
    // What the kernel's buffers take in besides the limit is a few MiB at most.
    EXPECT_LT(sent, 16u << 20) << "the server read on past the body limit";
    auto alive = Client().Post(
        "/Client/LoginWithCustomID",
        Json{{"TitleId", kTitle}, {"CustomId", "c-1"}, {"CreateAccount", true}}.dump(),
        "application/json");
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->status, 200);
}

TEST_F(ServerTest, SlowClientsNeitherStallOthersNorStayOpen) {
    ServerSettings settings = Settings();
    settings.maxConnectionsPerAddress = 0;  // every client here has the same address
    Server server(backend_.GetRouter(), settings);
    // Hundreds of connections that send a request a byte at a time, more than the workers.
    std::vector<int> slow;
    // 300 connections against 4 worker threads: if each held a worker while it trickled, the
    // normal client below would find none free.
    for (int i = 0; i < 300; ++i) {
        int fd = Connect(server.Port());
        ASSERT_GE(fd, 0);
        // The header line is never finished, so the request stays incomplete. The size less one
        // leaves out the literal's closing zero byte.
        const char start[] = "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        ::send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        // A byte every 100 ms keeps each gap far below the 1 s read limit, so a limit on the gaps
        // alone would never cut these clients off; it takes one on the whole request.
        while (trickling) {
            for (int fd : slow)
                ::send(fd, "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // A normal client is answered at once.
    httplib::Client client("127.0.0.1", server.Port());
    client.set_read_timeout(2, 0);
    auto started = std::chrono::steady_clock::now();
    auto login =
        client.Post("/Client/LoginWithCustomID",
                    Json{{"TitleId", kTitle}, {"CustomId", "c-2"}, {"CreateAccount", true}}.dump(),
                    "application/json");
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    // Kept under the 1 s limit, so a login that had to wait until the slow requests were cut off
    // would not pass.
    EXPECT_LT(took, std::chrono::milliseconds(900));
    // However they trickle, the slow requests are cut off at their deadline (1 s here).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int closed = 0;
    for (int fd : slow)
        closed += ClosedBy(fd, deadline) ? 1 : 0;
    // The thread must be joined before the sockets are closed, or it could send to a descriptor
    // number that has since been reused.
    trickling = false;
    trickle.join();
    for (int fd : slow)
        ::close(fd);
    EXPECT_EQ(closed, 300);
}

TEST_F(ServerTest, OneAddressHoldsOnlyItsShareOfConnections) {
    ServerSettings settings = Settings();
    settings.maxConnectionsPerAddress = 4;
    Server server(backend_.GetRouter(), settings);
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(Connect(server.Port()));
    // connect returns once the kernel has completed the connection, which can be before the server
    // has accepted and counted it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // For the same reason the fifth connect succeeds too; being turned away shows only as a close
    // afterwards.
    int extra = Connect(server.Port());
    ASSERT_GE(extra, 0);
    // 500 ms is shorter than the 1 s read limit, so a close for idleness can't be taken for a
    // refusal.
    EXPECT_TRUE(ClosedBy(extra, std::chrono::steady_clock::now() + std::chrono::milliseconds(500)))
        << "a fifth connection from one address is turned away";
    ::close(extra);
    ::close(idle.back());
    // Removed from the list so that the cleanup loop doesn't close the same number twice.
    idle.pop_back();
    // Gives the server time to notice the close and free the place that the next client needs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    httplib::Client client("127.0.0.1", server.Port());
    auto get = client.Get("/");
    ASSERT_TRUE(get);
    EXPECT_EQ(Json::parse(get->body)["errorCode"], 1131);
    for (int fd : idle)
        ::close(fd);
}

/// The test certificates (tests/backend/tls).
std::string TlsFile(const char* name) {
    // Without the variable, the tests have to run from the root of the source tree.
    const char* root = std::getenv("TARVEX_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/backend/tls/" + name;
}

/// Descriptors this process holds.
int OpenDescriptors() {
    // The iterator's own descriptor is counted as well, but in every call alike, so comparisons
    // between two calls hold.
    int count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

/// Signs in over HTTPS from the loopback address `from`; the HTTP status, or 0 without an answer.
long SignInOverTls(const std::string& baseUrl, const char* from, const std::string& customId) {
    CURL* curl = curl_easy_init();
    const std::string url = baseUrl + "/Client/LoginWithCustomID";
    const std::string body =
        Json{{"TitleId", kTitle}, {"CustomId", customId}, {"CreateAccount", true}}.dump();
    // The "host!" prefix makes curl take the rest as an address or host name and not as the name
    // of a network interface.
    const std::string interface = std::string("host!") + from;
    const std::string ca = TlsFile("ca.pem");
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_INTERFACE, interface.c_str());
    // Certificate checks stay on; the test authority is what lets the server's certificate pass
    // them.
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl keeps only the pointer for this option, so body must live until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 3000L);
    // Keeps curl from using signals for its timeouts, which doesn't suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The plus sign turns the lambda into the plain function pointer that a variadic call needs.
    // Returning the full size tells curl the data was taken; a smaller number would abort the
    // transfer.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) { return size * count; });
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

TEST(TlsServerTest, StalledAndBrokenHandshakesFreeTheirConnections) {
    LocalBackend backend(":memory:", TestConfig());
    ServerSettings settings;
    settings.port = 0;
    settings.threads = 4;
    settings.readTimeoutSeconds = 1;
    settings.writeTimeoutSeconds = 1;
    // Each address opens 60 connections against this limit of 40. Whether one is turned away at
    // once or cut off later, it counts as closed.
    settings.maxConnectionsPerAddress = 40;
    settings.tlsCertFile = TlsFile("server.pem");
    settings.tlsKeyFile = TlsFile("server.key");
    Server server(backend.GetRouter(), settings);
    // Taken after the server has started, so its own long-lived descriptors are part of the
    // baseline.
    const int before = OpenDescriptors();

    // From each of four addresses, more handshakes than the address may hold at once: some send
    // nothing, some a ClientHello cut short, some bytes that are no TLS at all.
    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    // The explicit length is needed because the bytes include zeros, at which a plain C string
    // would end.
    const std::string openings[] = {"", std::string("\x16\x03\x01\x00\xa0\x01\x00\x00", 8),
                                    "GET / HTTP/1.1\r\n\r\n"};
    std::vector<int> stalled;
    for (const char* from : addresses) {
        for (int i = 0; i < 60; ++i) {
            int fd = Connect(server.Port(), from);
            ASSERT_GE(fd, 0) << from;
            // 60 connections over 3 openings give 20 of each kind from each address.
            const std::string& opening = openings[i % 3];
            ::send(fd, opening.data(), opening.size(), MSG_NOSIGNAL);
            stalled.push_back(fd);
        }
    }
    // Each is cut off at the limit (1 s here); the clients keep their ends open.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int closed = 0;
    for (int fd : stalled)
        closed += ClosedBy(fd, deadline) ? 1 : 0;
    EXPECT_EQ(closed, static_cast<int>(stalled.size()));
    // The server holds none of them: every address signs in, and no descriptor is left behind.
    for (const char* from : addresses)
        EXPECT_EQ(SignInOverTls(server.BaseUrl(), from, std::string("c-") + from), 200) << from;
    for (int fd : stalled)
        ::close(fd);
    // The server may drop its side a little after the clients close theirs, so the count gets up
    // to 50 * 20 ms, one second, to settle. Two extra descriptors are tolerated.
    for (int i = 0; i < 50 && OpenDescriptors() > before + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(OpenDescriptors(), before + 2);
}

TEST(BackendCommandTest, ListenAddressesAreCheckedAndLoopbackOnly) {
    EXPECT_EQ(ParseListenAddress("127.0.0.1:8090"), std::make_pair(std::string("127.0.0.1"), 8090));
    // The brackets separate the colons of an IPv6 address from the one before the port, and they
    // are not part of the result.
    EXPECT_EQ(ParseListenAddress("[::1]:0"), std::make_pair(std::string("::1"), 0));
    // In order: no host, no port, an empty host, a port that is no number, a port above 65535, and
    // two valid addresses that are not loopback.
    for (const char* bad : {"8090", "127.0.0.1:", ":8090", "127.0.0.1:http", "127.0.0.1:70000",
                            "0.0.0.0:8090", "192.168.1.5:8090"}) {
        EXPECT_THROW(ParseListenAddress(bad), std::invalid_argument) << bad;
    }
    // With TLS, any address.
    EXPECT_EQ(ParseListenAddress("0.0.0.0:8443", true),
              std::make_pair(std::string("0.0.0.0"), 8443));
    EXPECT_EQ(ParseListenAddress("192.168.1.5:8443", true).first, "192.168.1.5");
}

}  // namespace
}  // namespace backend::testing

namespace backend::testing {
namespace {

TEST(BackendCommandTest, ServesUntilSigtermThenStopsCleanly) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tarvex-cmd-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The log belongs to the whole process, so a "serving" line left by an earlier test would end
    // the wait below too soon.
    engine::Log::Process().Clear();
    BackendServerOptions options;
    options.listen = "127.0.0.1:0";
    options.dataDir = dir.string();
    options.config = TestConfig();
    // Neither of the results expected below, so a 0 after the join can only come from the command
    // itself.
    int status = -1;
    std::thread server([&] { status = RunBackendServer(options); });
    // Waits up to 500 * 10 ms, 5 s. The signal must not go out earlier: a SIGTERM that nothing
    // handles yet would end the whole test process.
    for (int i = 0; i < 500 && !engine::Log::Process().Contains(engine::LogLevel::Info, "serving");
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Info, "serving"));
    ::kill(::getpid(), SIGTERM);
    server.join();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Info, "stopping"));
    EXPECT_TRUE(std::filesystem::exists(dir / LocalBackend::kDatabaseName));
    std::filesystem::remove_all(dir);

    // Without TLS this address is refused, so the call returns its status at once and can run on
    // the test's own thread.
    options.listen = "0.0.0.0:8090";
    EXPECT_EQ(RunBackendServer(options), 2) << "a bad option is exit status 2";
}

}  // namespace
}  // namespace backend::testing
