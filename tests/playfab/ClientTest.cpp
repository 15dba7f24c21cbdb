/*
 * Drives PlayFabClient through its transports, over loopback sockets, TLS or an in-process
 * handler, and checks what its callbacks receive. A test gives the client a transport and a
 * MainThreadQueue; answers land in that queue, and the test runs it itself, mostly through
 * RunFramesUntil, which gives up after 5 s. An Outcome records the callbacks and must stay in
 * place until the queue has been run, because they hold a pointer to it. LocalBackend answers
 * where a working server is needed, while SilentListener, EndlessAnswer and small local stubs play
 * the misbehaving ones.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "PlayFabTesting.h"
#include "backend/Router.h"
#include "backend/Server.h"
#include "packages/playfab/CurlTransport.h"
#include "packages/playfab/InProcessTransport.h"
#include "packages/playfab/PlayFabClient.h"
#include "tests/backend/BackendFixture.h"

namespace playfab::testing {
namespace {

using backend::testing::kTitle;
using backend::testing::TestConfig;

/// A listening loopback socket that never answers; closing it leaves a port nobody listens on.
struct SilentListener {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays zero from the value-initialisation, so the system picks a free one and
        // tests can run side by side.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 8);
        // getsockname reads this as the buffer size and overwrites it with the size used, so it
        // must be set beforehand.
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentListener() { Close(); }
    void Close() {
        // Clearing fd below makes a second call harmless: after an explicit Close() the destructor
        // must not close a descriptor number that has since been given to something else.
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

/// A loopback server that answers one request with a body that never ends.
struct EndlessAnswer {
    SilentListener listener;
    // Atomic because the server thread adds to it while the test thread reads it.
    std::atomic<size_t> sent = 0;
    // Declared last because members are initialised in order: the thread starts at once and uses
    // both listener and sent. The destructor joins it, so a client has to connect, or accept would
    // keep the join waiting.
    std::thread thread{[this] {
        int client = ::accept(listener.fd, nullptr, nullptr);
        if (client < 0) return;
        char request[4096];
        ::recv(client, request, sizeof request, 0);
        // The length promises 1 GiB (1073741824 bytes) and the body opens a plausible answer
        // inside a string that is never closed, so neither the headers nor the first bytes look
        // wrong.
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            "1073741824\r\n\r\n{\"code\":200,\"status\":\"OK\",\"data\":{\"a\":\"";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string piece(64 * 1024, 'x');
        // Ends after 1 GiB, which is 16384 full pieces of 64 KiB, so the thread finishes even if
        // the client goes on reading.
        while (sent < (size_t{1} << 30)) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would end the whole test process.
            ssize_t n = ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
            if (n <= 0) break;  // the client has hung up
            sent += static_cast<size_t>(n);
        }
        ::close(client);
    }};
    ~EndlessAnswer() { thread.join(); }
};

/// The outcome of one call, as the callbacks saw it.
template <class Result>
struct Outcome {
    // Counts successes and errors together, so a value of 1 means exactly one callback ran, once.
    int calls = 0;
    std::optional<Result> result;
    std::optional<PlayFabError> error;
    PlayFabClient::OnSuccess<Result> Success() {
        return [this](const Result& r) { ++calls, result = r; };
    }
    PlayFabClient::OnError Error() {
        return [this](const PlayFabError& e) { ++calls, error = e; };
    }
};

TEST(ClientTest, SignsInAndLinksOverHttpWithLibcurl) {
    backend::LocalBackend local(":memory:", TestConfig());
    backend::ServerSettings settings;
    // Port 0 asks for any free port; the client gets the resulting address from BaseUrl().
    settings.port = 0;
    backend::Server server(local.GetRouter(), settings);
    engine::MainThreadQueue mainThread;
    PlayFabClient client(kTitle,
                         std::make_shared<CurlTransport>(CurlTransportSettings{server.BaseUrl()}),
                         mainThread);

    Outcome<LoginResult> login;
    LoginWithAndroidDeviceIDRequest device;
    device.AndroidDeviceId = "0123456789abcdef";
    device.CreateAccount = true;
    client.LoginWithAndroidDeviceID(device, login.Success(), login.Error());
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return login.calls > 0; }));
    // The message is only evaluated when the check fails. By then a callback has run without
    // giving a result, so error is set and can be dereferenced.
    ASSERT_TRUE(login.result) << login.error->GenerateErrorReport();
    EXPECT_TRUE(login.result->NewlyCreated);
    EXPECT_TRUE(client.IsClientLoggedIn());

    // The signed-in calls carry the session ticket.
    Outcome<AddUsernamePasswordResult> add;
    // Adds a name and password to the account the device login has just created, which is why the
    // email login below must return the same PlayFabId.
    client.AddUsernamePassword({"erin1", "erin@example.com", "secret-erin", {}}, add.Success(),
                               add.Error());
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return add.calls > 0; }));
    ASSERT_TRUE(add.result) << add.error->GenerateErrorReport();
    EXPECT_EQ(add.result->Username, "erin1");

    // Each call gets a fresh Outcome. Reusing one would leave calls above zero, and RunFramesUntil
    // would return before the new answer arrived.
    Outcome<LoginResult> email;
    client.LoginWithEmailAddress({"", "erin@example.com", "secret-erin", std::nullopt, {}},
                                 email.Success(), email.Error());
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return email.calls > 0; }));
    ASSERT_TRUE(email.result);
    EXPECT_EQ(email.result->PlayFabId, login.result->PlayFabId);

    Outcome<LoginResult> wrong;
    client.LoginWithEmailAddress({"", "erin@example.com", "not-erins", std::nullopt, {}},
                                 wrong.Success(), wrong.Error());
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return wrong.calls > 0; }));
    ASSERT_TRUE(wrong.error);
    EXPECT_EQ(wrong.error->Code(), PlayFabErrorCode::InvalidEmailOrPassword);
    EXPECT_EQ(wrong.error->ErrorName, "InvalidEmailOrPassword");
    EXPECT_EQ(wrong.error->HttpCode, 400);
    EXPECT_EQ(wrong.calls, 1);
}

TEST(ClientTest, AnUnreachableOrSilentServerIsAnErrorNotAHang) {
    SilentListener silent;
    SilentListener closed;
    // Binding first and closing afterwards yields a real port number that refuses connections.
    closed.Close();
    struct Case {
        const char* what;
        int port;
        PlayFabErrorCode expected;
    };
    // The silent listener never calls accept, but the system completes the connection from the
    // listen backlog. The client therefore connects and waits in vain for an answer, which gives a
    // timeout, while the closed port fails at once.
    const Case cases[] = {
        {"nobody listens", closed.port, PlayFabErrorCode::ConnectionError},
        {"never answers", silent.port, PlayFabErrorCode::ConnectionTimeout},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::MainThreadQueue mainThread;
        CurlTransportSettings settings{"http://127.0.0.1:" + std::to_string(c.port)};
        // Both limits are far below the 5 s of RunFramesUntil, so the client's own timeout ends
        // the wait.
        settings.connectTimeoutMs = 300;
        settings.requestTimeoutMs = 300;
        PlayFabClient client(kTitle, std::make_shared<CurlTransport>(settings), mainThread);
        Outcome<LoginResult> login;
        client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, login.Success(),
                                 login.Error());
        ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return login.calls > 0; }));
        ASSERT_TRUE(login.error);
        EXPECT_EQ(login.error->Code(), c.expected);
        EXPECT_NE(login.error->ErrorMessage.find(settings.baseUrl), std::string::npos)
            << login.error->ErrorMessage;
        EXPECT_EQ(login.error->ApiEndpoint, "/Client/LoginWithCustomID");
    }
}

TEST(ClientTest, AnAnswerLargerThanTheClientTakesIsCutOffWithAClearError) {
    EndlessAnswer server;
    engine::MainThreadQueue mainThread;
    CurlTransportSettings settings{"http://127.0.0.1:" + std::to_string(server.listener.port)};
    // Longer than the 5 s RunFramesUntil allows, so a request timeout cannot be what ends this
    // transfer; the size limit has to.
    settings.requestTimeoutMs = 10000;
    PlayFabClient client(kTitle, std::make_shared<CurlTransport>(settings), mainThread);
    Outcome<LoginResult> login;
    client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, login.Success(), login.Error());
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return login.calls > 0; }));
    ASSERT_TRUE(login.error);
    EXPECT_EQ(login.error->Code(), PlayFabErrorCode::ConnectionError);
    EXPECT_NE(login.error->ErrorMessage.find("larger than 8 MiB"), std::string::npos)
        << login.error->ErrorMessage;
    server.listener.Close();
    // sent counts what the system accepted for sending, including buffered bytes the client never
    // read, so it may pass 8 MiB. The 64 MiB bound leaves room for that and is still a sixteenth
    // of the full body.
    EXPECT_LT(server.sent.load(), size_t{64} << 20) << "the client stopped reading early";
}

TEST(ClientTest, OnlyHttpsLeavesTheMachine) {
    // Constructing the transport is enough, as the address is checked there and no request is
    // sent. Plain HTTP is accepted for loopback, by name, IPv4 or IPv6.
    for (const char* url : {"https://TESTTITLE.playfabapi.com", "http://127.0.0.1:8090",
                            "http://localhost:1/", "http://[::1]:8090"}) {
        EXPECT_NO_THROW(CurlTransport(CurlTransportSettings{url})) << url;
    }
    // An address in a private network is not loopback, so plain HTTP to it is refused too, as are
    // other schemes and an address with no scheme.
    for (const char* url : {"http://example.com", "http://192.168.1.2:8090", "ftp://127.0.0.1",
                            "file:///etc/passwd", "127.0.0.1:8090", ""}) {
        EXPECT_THROW(CurlTransport(CurlTransportSettings{url}), std::invalid_argument) << url;
    }
    EXPECT_EQ(HostedBaseUrl("A1B2"), "https://A1B2.playfabapi.com");
}

TEST(ClientTest, OutcomesArriveInALaterFrameAndNotAfterTheClientIsGone) {
    backend::LocalBackend local(":memory:", TestConfig());
    auto transport = std::make_shared<InProcessTransport>(
        [&](const HttpRequest& request) { return local.GetRouter().Handle(request); });
    engine::MainThreadQueue mainThread;
    // Lives outside the client's scope, so the late outcome run at the end could still be counted
    // here if it were delivered.
    Outcome<LoginResult> login;
    {
        PlayFabClient client(kTitle, transport, mainThread);
        client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, login.Success(),
                                 login.Error());
        EXPECT_EQ(login.calls, 0) << "never inside the call that sent it";
        ASSERT_TRUE(WaitForHandOver(mainThread));
        EXPECT_EQ(login.calls, 0) << "only when the main thread runs its queue";
        ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return login.calls > 0; }));
        EXPECT_TRUE(login.result);

        // This outcome is queued but not run before the client goes out of scope, so it is still
        // waiting when its client is destroyed.
        client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, login.Success(),
                                 login.Error());
        ASSERT_TRUE(WaitForHandOver(mainThread));
    }
    for (auto& work : mainThread.TakeAll())
        work();
    EXPECT_EQ(login.calls, 1) << "an outcome for a destroyed client is dropped";
}

TEST(ClientTest, RequestsInFlightAreCountedUntilTheirOutcomeIsHandedOverOrDropped) {
    // The count lets a headless run wait for answers; a miscount would stall every later frame.
    backend::LocalBackend local(":memory:", TestConfig());
    auto answering = std::make_shared<InProcessTransport>(
        [&](const HttpRequest& request) { return local.GetRouter().Handle(request); });
    engine::MainThreadQueue mainThread;
    Outcome<LoginResult> login;
    PlayFabClient client(kTitle, answering, mainThread);
    client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, login.Success(), login.Error());
    // Waits without running the queue, so the outcome stays there and calls remains 0.
    ASSERT_TRUE(mainThread.WaitForWork(std::chrono::seconds(5)));
    EXPECT_FALSE(mainThread.Empty()) << "the outcome is there once the work has ended";
    EXPECT_EQ(login.calls, 0);

    // A transport that never answers: the work ends with the client that sent it.
    struct Silent : Transport {
        // Keeping the callbacks leaves both requests open. The transport outlives the client, so
        // the count must fall through the client's destruction and not because the callbacks were
        // destroyed.
        std::vector<Done> held;
        void Send(HttpRequest, Done done) override { held.push_back(std::move(done)); }
    };
    auto silent = std::make_shared<Silent>();
    {
        PlayFabClient quiet(kTitle, silent, mainThread);
        quiet.LoginWithCustomID({"", "c-2", true, std::nullopt, {}}, login.Success(),
                                login.Error());
        quiet.LoginWithCustomID({"", "c-3", true, std::nullopt, {}}, login.Success(),
                                login.Error());
        EXPECT_EQ(mainThread.WorkInFlight(), 2);
    }
    EXPECT_EQ(mainThread.WorkInFlight(), 0);
    // With no time to wait, this must hold at once; a leftover count from the destroyed client
    // must not make it wait.
    EXPECT_TRUE(mainThread.WaitForWork(std::chrono::milliseconds(0)));
}

TEST(ClientTest, AFailingInProcessBackEndIsAConnectionError) {
    engine::MainThreadQueue mainThread;
    PlayFabClient client(
        kTitle, std::make_shared<InProcessTransport>([](const HttpRequest&) -> HttpResponse {
            // The exception must not escape to the caller: it comes back through the error
            // callback, with its text kept in the message.
            throw std::runtime_error("disk on fire");
        }),
        mainThread);
    Outcome<LinkCustomIDResult> link;
    client.LinkCustomID({"c-1", false, {}}, link.Success(), link.Error());
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return link.calls > 0; }));
    ASSERT_TRUE(link.error);
    EXPECT_EQ(link.error->Code(), PlayFabErrorCode::ConnectionError);
    EXPECT_NE(link.error->ErrorMessage.find("disk on fire"), std::string::npos);
}

/// The test certificates (tests/backend/tls): an authority and a server certificate it signs.
std::string TlsFile(const char* name) {
    // Without the variable the path is relative, so the tests then have to run from the source
    // root.
    const char* root = std::getenv("TARVEX_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/backend/tls/" + name;
}

TEST(ClientTest, SignsInOverHttpsWithTheServersOwnCertificate) {
    backend::LocalBackend local(":memory:", TestConfig());
    backend::ServerSettings settings;
    settings.port = 0;
    settings.tlsCertFile = TlsFile("server.pem");
    settings.tlsKeyFile = TlsFile("server.key");
    backend::Server server(local.GetRouter(), settings);
    // Shows that giving a certificate and key switches the server to HTTPS; the cases below depend
    // on it.
    ASSERT_EQ(server.BaseUrl().substr(0, 8), "https://");

    struct Case {
        const char* what;
        std::string baseUrl;
        std::string caFile;
        bool signsIn;
    };
    const std::string port = std::to_string(server.Port());
    // All four cases talk to the same server and differ only in address and trusted authority. The
    // second also needs the certificate to be valid for localhost, and the last speaks plain HTTP
    // to a TLS port.
    const Case cases[] = {
        {"trusting the authority", server.BaseUrl(), TlsFile("ca.pem"), true},
        {"by host name", "https://localhost:" + port, TlsFile("ca.pem"), true},
        {"without trusting it", server.BaseUrl(), "", false},
        {"in plain HTTP", "http://127.0.0.1:" + port, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::MainThreadQueue mainThread;
        CurlTransportSettings transport{c.baseUrl};
        transport.caFile = c.caFile;
        transport.requestTimeoutMs = 3000;
        PlayFabClient client(kTitle, std::make_shared<CurlTransport>(transport), mainThread);
        Outcome<LoginResult> login;
        client.LoginWithCustomID({"", "c-tls", true, std::nullopt, {}}, login.Success(),
                                 login.Error());
        ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return login.calls > 0; }));
        // Checks only whether the sign-in worked, so the kind of failure is left open; the report
        // is there to explain an unexpected one.
        EXPECT_EQ(login.result.has_value(), c.signsIn)
            << (login.error ? login.error->GenerateErrorReport() : "");
    }
}

TEST(ClientTest, AServerWithoutAUsableCertificateDoesNotStart) {
    backend::LocalBackend local(":memory:", TestConfig());
    backend::ServerSettings settings;
    settings.port = 0;
    settings.tlsCertFile = TlsFile("server.pem");
    settings.tlsKeyFile = TlsFile("no-such.key");
    // The constructor itself must throw; a server that fell back to plain HTTP would fail this
    // test.
    EXPECT_THROW(backend::Server(local.GetRouter(), settings), std::runtime_error);
    settings.tlsKeyFile = TlsFile("ca.pem");  // a certificate where the key should be
    EXPECT_THROW(backend::Server(local.GetRouter(), settings), std::runtime_error);
}

}  // namespace
}  // namespace playfab::testing
