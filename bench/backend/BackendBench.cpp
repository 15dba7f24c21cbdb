// Load and crash runs of the local back end, each against a `backend` server in a child process
// on a loopback port.
//
//   backend_bench load   [--clients 200] [--seconds 20]   sign in and link, over and over
//   backend_bench faults [--clients 32] [--rounds 3]      kill -9 the server while clients register
//   backend_bench backend ...                             the server itself (as `tarvex backend`)
//
// Both runs print a Markdown table; RESULTS.md holds the figures of the last run.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <httplib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backend/BackendCommand.h"
#include "backend/PasswordHasher.h"
#include "engine/core/Log.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kTitle = "BENCH";

int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

/// The server as a child process of this program.
class ServerProcess {
  public:
    ServerProcess(int port, const fs::path& db, const std::vector<std::string>& extra)
        : port_(port) {
        std::vector<std::string> args = {
            "/proc/self/exe", "backend",    "--listen",           fmt::format("127.0.0.1:{}", port),
            "--db",           db.string(),  "--title-id",         kTitle,
            "--signin-burst", "1000000000", "--signin-sustained", "1000000000",
            "--threads",      "256"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv("/proc/self/exe", argv.data());
            std::_Exit(127);
        }
        // Ready once it answers.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            httplib::Client probe("127.0.0.1", port_);
            if (probe.Get("/")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("the server did not come up");
    }
    ~ServerProcess() {
        if (pid_ > 0) Stop(SIGTERM);
    }
    void Stop(int signal) {
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    int port_;
    pid_t pid_ = -1;
};

/// One client: a kept-alive connection that posts PlayFab calls.
class Client {
  public:
    explicit Client(int port) : http_("127.0.0.1", port) {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        http_.set_connection_timeout(5, 0);
        http_.set_read_timeout(60, 0);
    }
    /// The answer's body, or none when the server could not be reached.
    std::optional<Json> Post(const std::string& call, const Json& body,
                             const std::string& ticket = {}) {
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
        auto result =
            http_.Post(("/Client/" + call).c_str(), headers, body.dump(), "application/json");
        if (!result) return std::nullopt;
        Json answer = Json::parse(result->body, nullptr, false);
        if (answer.is_discarded()) return Json{{"code", result->status}, {"errorCode", -1}};
        return answer;
    }

  private:
    httplib::Client http_;
};

bool Ok(const std::optional<Json>& answer) {
    return answer && answer->value("code", 0) == 200;
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    std::string hex(2 * bytes + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), b.data(), b.size());
    hex.pop_back();
    return hex;
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    size_t index =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return values[index];
}

/// Argon2id hashes per second at `cost`, one hashing thread per core, for `seconds`.
double HashRate(backend::PasswordCost cost, double seconds) {
    backend::PasswordHasher hasher(cost);
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<long> count = 0;
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto start = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            while (Clock::now() < end) {
                hasher.Hash("correct horse battery staple");
                ++count;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    return static_cast<double>(count) / std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- load ----

int RunLoad(int clients, double seconds, bool minimalCost) {
    fs::path dir = fs::temp_directory_path() / fmt::format("tarvex-load-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    int port = FreePort();
    std::vector<std::string> extra;
    backend::PasswordCost cost;
    if (minimalCost) {
        cost = backend::PasswordCost::Minimal();
        extra = {"--hash-ops", std::to_string(cost.opsLimit), "--hash-memory",
                 std::to_string(cost.memLimit)};
    }
    ServerProcess server(port, dir / "load.sqlite3", extra);

    struct Kind {
        const char* name;
        std::vector<double> latencies;
        long errors = 0;
    };
    std::mutex mutex;
    Kind kinds[] = {{"LoginWithEmailAddress"}, {"LinkCustomID"}, {"LoginWithCustomID"}};
    std::atomic<long> setupErrors = 0;
    std::map<std::string, long> errorKinds;
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    Clock::time_point start, end;

    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            Client client(port);
            std::string email = fmt::format("load{}@example.com", i);
            std::string password = "password-" + RandomHex(4);
            // Each client has an account with an e-mail and password first.
            auto device = client.Post(
                "LoginWithAndroidDeviceID",
                {{"TitleId", kTitle}, {"AndroidDeviceId", RandomHex(8)}, {"CreateAccount", true}});
            std::string ticket =
                Ok(device) ? (*device)["data"]["SessionTicket"].get<std::string>() : "";
            auto added = client.Post(
                "AddUsernamePassword",
                {{"Username", fmt::format("load{}", i)}, {"Email", email}, {"Password", password}},
                ticket);
            if (!Ok(added)) {
                ++setupErrors;
                std::lock_guard lock(mutex);
                ++errorKinds["set-up: " + (added ? added->dump() : std::string("no answer"))];
            }
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));

            std::vector<double> local[3];
            long errors[3] = {0, 0, 0};
            auto timed = [&](int kind, const std::string& call, const Json& body,
                             const std::string& auth) {
                auto t0 = Clock::now();
                auto answer = client.Post(call, body, auth);
                local[kind].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!Ok(answer)) {
                    ++errors[kind];
                    std::lock_guard lock(mutex);
                    ++errorKinds[answer ? fmt::format("{} {}", answer->value("errorCode", 0),
                                                      answer->value("errorMessage", ""))
                                        : "no answer"];
                }
                return answer;
            };
            while (Clock::now() < end) {
                auto login =
                    timed(0, "LoginWithEmailAddress",
                          {{"TitleId", kTitle}, {"Email", email}, {"Password", password}}, "");
                if (!Ok(login)) continue;
                std::string session = (*login)["data"]["SessionTicket"];
                std::string remembered = RandomHex(16);
                auto link = timed(1, "LinkCustomID", {{"CustomId", remembered}}, session);
                if (!Ok(link)) continue;
                timed(2, "LoginWithCustomID", {{"TitleId", kTitle}, {"CustomId", remembered}}, "");
            }
            std::lock_guard lock(mutex);
            for (int k = 0; k < 3; ++k) {
                kinds[k].latencies.insert(kinds[k].latencies.end(), local[k].begin(),
                                          local[k].end());
                kinds[k].errors += errors[k];
            }
        });
    }
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    start = Clock::now();
    end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    go = true;
    for (auto& t : threads)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    server.Stop(SIGTERM);

    // The limit beside it: hashes per second on the same cores, at the server's cost.
    double hashes = HashRate(cost, 5.0);

    std::vector<double> all;
    long totalErrors = 0;
    fmt::print("Load: {} clients for {:.1f} s, {} cores, hash cost {} passes x {} MiB\n\n", clients,
               elapsed, std::thread::hardware_concurrency(), cost.opsLimit, cost.memLimit >> 20);
    fmt::print(
        "| call | requests | per second | p50 ms | p99 ms | errors |\n|---|---|---|---|---|---|\n");
    for (auto& k : kinds) {
        all.insert(all.end(), k.latencies.begin(), k.latencies.end());
        totalErrors += k.errors;
        size_t n = k.latencies.size();
        fmt::print("| {} | {} | {:.0f} | {:.1f} | {:.1f} | {} |\n", k.name, n,
                   static_cast<double>(n) / elapsed, Percentile(k.latencies, 0.5),
                   Percentile(k.latencies, 0.99), k.errors);
    }
    size_t n = all.size();
    fmt::print("| all | {} | {:.0f} | {:.1f} | {:.1f} | {} |\n\n", n,
               static_cast<double>(n) / elapsed, Percentile(all, 0.5), Percentile(all, 0.99),
               totalErrors);
    size_t logins = kinds[0].latencies.size();
    fmt::print("Password hashes per second on the same cores (one thread per core): {:.0f}\n",
               hashes);
    fmt::print("E-mail sign-ins per second / hashes per second: {:.2f}\n",
               static_cast<double>(logins) / elapsed / hashes);
    fmt::print("Set-up errors (registration before the timed run): {}\n", setupErrors.load());
    for (auto& [kind, count] : errorKinds)
        fmt::print("- error {}: {}\n", kind, count);
    fs::remove_all(dir);
    return totalErrors == 0 && setupErrors == 0 ? 0 : 1;
}

// ---- faults ----

struct Registration {
    std::string email, password, deviceId, playFabId;
};

int RunFaults(int clients, int rounds, double secondsPerRound) {
    fs::path dir = fs::temp_directory_path() / fmt::format("tarvex-faults-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path db = dir / "faults.sqlite3";
    auto minimal = backend::PasswordCost::Minimal();
    std::vector<std::string> extra = {"--hash-ops", std::to_string(minimal.opsLimit),
                                      "--hash-memory", std::to_string(minimal.memLimit)};
    std::vector<Registration> acknowledged;
    long unanswered = 0;
    long lost = 0, verified = 0;
    std::atomic<long> sequence = 0;

    fmt::print(
        "Faults: {} clients registering, server killed with SIGKILL after {:.1f} s, {} rounds\n\n",
        clients, secondsPerRound, rounds);
    fmt::print(
        "| round | acknowledged (total) | unanswered at the kill | signed in after restart | lost "
        "|\n");
    fmt::print("|---|---|---|---|---|\n");
    for (int round = 1; round <= rounds; ++round) {
        int port = FreePort();
        auto server = std::make_unique<ServerProcess>(port, db, extra);
        std::mutex mutex;
        std::atomic<bool> killed = false;
        std::atomic<long> roundUnanswered = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&] {
                Client client(port);
                while (!killed) {
                    long n = ++sequence;
                    Registration r{fmt::format("crash{}@example.com", n), "pw-" + RandomHex(4),
                                   RandomHex(8), ""};
                    auto device =
                        client.Post("LoginWithAndroidDeviceID", {{"TitleId", kTitle},
                                                                 {"AndroidDeviceId", r.deviceId},
                                                                 {"CreateAccount", true}});
                    if (!Ok(device)) {
                        if (!device) ++roundUnanswered;
                        continue;
                    }
                    r.playFabId = (*device)["data"]["PlayFabId"];
                    auto added = client.Post("AddUsernamePassword",
                                             {{"Username", fmt::format("crash{}", n)},
                                              {"Email", r.email},
                                              {"Password", r.password}},
                                             (*device)["data"]["SessionTicket"]);
                    if (!added) {
                        ++roundUnanswered;
                        continue;
                    }
                    if (Ok(added)) {
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(r);
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(secondsPerRound));
        killed = true;  // no new registrations; those in flight are cut off by the kill
        server->Stop(SIGKILL);
        for (auto& t : threads)
            t.join();
        unanswered += roundUnanswered;

        // Restart on the same database: every acknowledged registration signs in.
        port = FreePort();
        server = std::make_unique<ServerProcess>(port, db, extra);
        Client checker(port);
        long roundLost = 0, roundVerified = 0;
        for (auto& r : acknowledged) {
            auto login =
                checker.Post("LoginWithEmailAddress",
                             {{"TitleId", kTitle}, {"Email", r.email}, {"Password", r.password}});
            if (Ok(login) && (*login)["data"]["PlayFabId"] == r.playFabId) {
                ++roundVerified;
            } else {
                ++roundLost;
            }
        }
        lost = roundLost;
        verified = roundVerified;
        fmt::print("| {} | {} | {} | {} | {} |\n", round, acknowledged.size(),
                   roundUnanswered.load(), roundVerified, roundLost);
        server->Stop(SIGTERM);
    }
    fmt::print(
        "\nAfter {} kills: {} registrations acknowledged, {} sign in, {} lost; {} requests were "
        "cut off unanswered.\n",
        rounds, acknowledged.size(), verified, lost, unanswered);
    fs::remove_all(dir);
    return lost == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    CLI::App app("Load and crash runs of the local back end");
    app.require_subcommand(1);
    int exitCode = 0;
    backend::AddBackendCommand(app, [&](int code) { exitCode = code; });

    int loadClients = 200;
    double loadSeconds = 20;
    bool minimalCost = false;
    auto* load = app.add_subcommand("load", "Clients sign in and link for a bounded time");
    load->add_option("--clients", loadClients)->capture_default_str();
    load->add_option("--seconds", loadSeconds)->capture_default_str();
    load->add_flag("--minimal-hash-cost", minimalCost, "Use libsodium's smallest hash cost");
    load->callback([&] { exitCode = RunLoad(loadClients, loadSeconds, minimalCost); });

    int faultClients = 32, rounds = 3;
    double roundSeconds = 2.0;
    auto* faults = app.add_subcommand("faults", "Kill the server while clients register");
    faults->add_option("--clients", faultClients)->capture_default_str();
    faults->add_option("--rounds", rounds)->capture_default_str();
    faults->add_option("--seconds", roundSeconds, "Seconds before each kill")
        ->capture_default_str();
    faults->callback([&] { exitCode = RunFaults(faultClients, rounds, roundSeconds); });

    engine::Log::Process().SetKeepEntries(false);
    engine::Log::Process().AddSink(engine::StderrSink(engine::LogLevel::Info));
    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
