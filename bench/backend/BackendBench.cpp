// Load and crash runs of the local back end, each against a `backend` server in a child process
// on a loopback port.
//
//   backend_bench load   [--clients 200] [--seconds 20]   sign in and link, over and over
//   backend_bench faults [--clients 32] [--rounds 3]      kill -9 the server while clients register
//   backend_bench hostile [--slow 400]                     slow clients and oversized chunked
//   bodies backend_bench backend ...                             the server itself (as `tarvex
//   backend`)
//
// Both runs print a Markdown table; RESULTS.md holds the figures of the last run.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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
#include <fstream>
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

// The server is started with this title id and the sign-in calls send the same one, so change it
// only here.
constexpr const char* kTitle = "BENCH";

// Binds to port 0 so that the kernel picks a free port, then reads the choice back with
// getsockname. The socket is closed before returning because the server has to bind the port
// itself.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The kernel gives the port in network byte order. Without the swap, port 8090 (0x1F9A) would
    // read as 39455 (0x9A1F) on a little-endian machine.
    return ntohs(address.sin_port);
}

/// The server as a child process of this program.
class ServerProcess {
  public:
    ServerProcess(int port, const fs::path& db, const std::vector<std::string>& extra)
        : port_(port) {
        // The sign-in limits are set far above what a run can reach, since all clients share a few
        // loopback addresses and would otherwise be refused by the per-address throttle.
        std::vector<std::string> args = {
            "/proc/self/exe", "backend",    "--listen",           fmt::format("127.0.0.1:{}", port),
            "--db",           db.string(),  "--title-id",         kTitle,
            "--signin-burst", "1000000000", "--signin-sustained", "1000000000",
            "--threads",      "256"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The child runs this same executable again. Its first argument, "backend", selects the
        // subcommand that main registers through AddBackendCommand.
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            // execv finds the end of the argument list by this null pointer. The other pointers
            // lead into the strings of `args`, which must stay unchanged until the call.
            argv.push_back(nullptr);
            ::execv("/proc/self/exe", argv.data());
            // Reached only when execv fails. _Exit skips the exit handlers and the stdio buffers
            // copied from the parent, which would otherwise print the parent's pending output a
            // second time.
            std::_Exit(127);
        }
        // Ready once it answers.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            httplib::Client probe("127.0.0.1", port_);
            // A result is true as soon as an HTTP response came back, whatever its status, so the
            // server needs no route for "/" to count as ready.
            if (probe.Get("/")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("the server did not come up");
    }
    ~ServerProcess() {
        // Does nothing after an explicit Stop, which leaves pid_ at -1.
        if (pid_ > 0) Stop(SIGTERM);
    }
    pid_t Pid() const { return pid_; }
    // Sends the signal and blocks until the child has exited, which also reaps it. Callers can
    // therefore reopen or delete the database straight after. Call it only while the process is
    // running.
    void Stop(int signal) {
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        // Marks the process as stopped for the destructor. The check there matters because kill
        // with pid -1 signals every process the user may signal.
        pid_ = -1;
    }

  private:
    int port_;
    pid_t pid_ = -1;
};

/// One client: a kept-alive connection that posts PlayFab calls.
class Client {
  public:
    // One connection is reused for all calls, so the timings leave out repeated connection set-up.
    // Nagle's algorithm is off so that small requests are not held back. The long read timeout
    // lets a request queued behind password hashing show up as latency rather than as a missing
    // answer.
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
        // Sign-in calls pass no ticket and so send no X-Authorization header.
        if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
        auto result =
            http_.Post(("/Client/" + call).c_str(), headers, body.dump(), "application/json");
        if (!result) return std::nullopt;
        // The last argument turns off exceptions: a body that is not JSON gives a discarded value.
        // It is then replaced by a small answer holding the HTTP status, so callers can still tell
        // it from a connection that gave no response.
        Json answer = Json::parse(result->body, nullptr, false);
        if (answer.is_discarded()) return Json{{"code", result->status}, {"errorCode", -1}};
        return answer;
    }

  private:
    httplib::Client http_;
};

// Judges by the "code" field inside the JSON body. An answer without that field reads as 0 and
// counts as a failure, as does no answer at all.
bool Ok(const std::optional<Json>& answer) {
    return answer && answer->value("code", 0) == 200;
}

// Gives two characters per byte, so 16 bytes make a 32-character id. main must have run
// sodium_init first.
std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    // sodium_bin2hex also writes a terminating zero, which needs the extra character here and is
    // removed again by pop_back.
    std::string hex(2 * bytes + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), b.data(), b.size());
    hex.pop_back();
    return hex;
}

// Picks the value at rank p without a full sort, and reorders `values` while doing so. With 50
// values, p = 0.99 gives 49.5, cut to index 49, which is the slowest one. The upper bound keeps p
// = 1 inside the vector, and an empty vector gives 0.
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
    // hardware_concurrency may return 0 when the number of cores is unknown.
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
    // Divides by the time really spent, not by `seconds`: a hash begun just before the end is
    // still finished and counted, so the threads overrun a little.
    return static_cast<double>(count) / std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- load ----

int RunLoad(int clients, double seconds, bool minimalCost) {
    // The process id keeps runs that overlap apart. Ids are reused over time, so a directory left
    // by an earlier run is removed before the server opens its database there.
    fs::path dir = fs::temp_directory_path() / fmt::format("tarvex-load-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    int port = FreePort();
    // Every client here comes from 127.0.0.1: no limit of connections per address.
    std::vector<std::string> extra = {"--connections-per-address", "0"};
    backend::PasswordCost cost;
    if (minimalCost) {
        // The same two limits go to the server's command line and, through `cost`, to HashRate, so
        // that the final comparison is made at one hash cost.
        cost = backend::PasswordCost::Minimal();
        extra.insert(extra.end(), {"--hash-ops", std::to_string(cost.opsLimit), "--hash-memory",
                                   std::to_string(cost.memLimit)});
    }
    ServerProcess server(port, dir / "load.sqlite3", extra);

    struct Kind {
        const char* name;
        std::vector<double> latencies;
        long errors = 0;
    };
    // Guards errorKinds and the merging into `kinds` while the client threads run. After the joins
    // the main thread reads both without it.
    std::mutex mutex;
    // The order matters: the client threads address these entries by the indexes 0, 1 and 2 that
    // they pass to `timed`.
    Kind kinds[] = {{"LoginWithEmailAddress"}, {"LinkCustomID"}, {"LoginWithCustomID"}};
    std::atomic<long> setupErrors = 0;
    std::map<std::string, long> errorKinds;
    // A two-step start: each client reports ready after its set-up, and all of them wait for `go`.
    // Registrations therefore stay out of the timed run.
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    Clock::time_point start, end;

    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        // The index is copied because the loop goes on changing it. Everything else is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            Client client(port);
            std::string email = fmt::format("load{}@example.com", i);
            std::string password = "password-" + RandomHex(4);
            // Each client has an account with an e-mail and password first.
            auto device = client.Post(
                "LoginWithAndroidDeviceID",
                {{"TitleId", kTitle}, {"AndroidDeviceId", RandomHex(8)}, {"CreateAccount", true}});
            // A failed sign-in leaves the ticket empty, so the next call goes out without the
            // header and its outcome decides whether a set-up error is counted.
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
            // Counted even when the set-up failed. The main thread waits for every client and
            // would never start the run if one left early.
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));

            // Results are collected per thread and merged once at the end, so a successful call
            // takes no shared lock that could distort the timings.
            std::vector<double> local[3];
            long errors[3] = {0, 0, 0};
            auto timed = [&](int kind, const std::string& call, const Json& body,
                             const std::string& auth) {
                auto t0 = Clock::now();
                auto answer = client.Post(call, body, auth);
                // The latency is recorded before the answer is checked, so failed calls are part
                // of the request counts and percentiles too.
                local[kind].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!Ok(answer)) {
                    ++errors[kind];
                    std::lock_guard lock(mutex);
                    // Groups failures by error code and message, so the report prints one line
                    // with a count for each distinct kind.
                    ++errorKinds[answer ? fmt::format("{} {}", answer->value("errorCode", 0),
                                                      answer->value("errorMessage", ""))
                                        : "no answer"];
                }
                return answer;
            };
            // The clock is checked only between passes. A pass begun before `end` still makes up
            // to three calls, so the run lasts slightly longer than asked.
            while (Clock::now() < end) {
                auto login =
                    timed(0, "LoginWithEmailAddress",
                          {{"TitleId", kTitle}, {"Email", email}, {"Password", password}}, "");
                if (!Ok(login)) continue;
                std::string session = (*login)["data"]["SessionTicket"];
                // A fresh id on each pass makes every link a new one, and the sign-in after it
                // looks up exactly the id just linked.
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
    // The seconds are a double, and the clock counts in whole ticks, so the sum needs an explicit
    // conversion.
    end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Must come after `start` and `end` are set. Those two are plain variables, and the atomic
    // store here is what makes them visible to the clients that see `go`.
    go = true;
    for (auto& t : threads)
        t.join();
    // Taken after the joins, so the rates divide by a time that includes the last calls to finish.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The server is stopped before the hash rate is measured so that it does not compete for the
    // cores.
    server.Stop(SIGTERM);

    // The limit beside it: hashes per second on the same cores, at the server's cost.
    double hashes = HashRate(cost, 5.0);

    std::vector<double> all;
    long totalErrors = 0;
    // The memory limit is in bytes, and shifting by 20 bits gives MiB: 67108864 becomes 64.
    fmt::print("Load: {} clients for {:.1f} s, {} cores, hash cost {} passes x {} MiB\n\n", clients,
               elapsed, std::thread::hardware_concurrency(), cost.opsLimit, cost.memLimit >> 20);
    fmt::print(
        "| call | requests | per second | p50 ms | p99 ms | errors |\n|---|---|---|---|---|---|\n");
    for (auto& k : kinds) {
        // Gathers the latencies of all three calls, because percentiles of the whole cannot be
        // worked out from the percentiles of each call.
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
    // Shows how near sign-ins come to the hashing limit. For example, 90 sign-ins per second
    // beside 100 hashes per second gives 0.90.
    fmt::print("E-mail sign-ins per second / hashes per second: {:.2f}\n",
               static_cast<double>(logins) / elapsed / hashes);
    fmt::print("Set-up errors (registration before the timed run): {}\n", setupErrors.load());
    for (auto& [kind, count] : errorKinds)
        fmt::print("- error {}: {}\n", kind, count);
    fs::remove_all(dir);
    // Any failed call, in set-up or in the timed run, makes the exit code 1, so a script can rely
    // on it.
    return totalErrors == 0 && setupErrors == 0 ? 0 : 1;
}

// ---- faults ----

struct Registration {
    // The id the server gave at registration is kept so that the check after a restart can tell
    // the right account from another one.
    std::string email, password, deviceId, playFabId;
};

// Each round starts a server on the same database, lets clients register, kills it, restarts it
// and signs in with the registrations that were acknowledged. The database and the list are kept
// between rounds, so later rounds also recheck what earlier kills left behind.
int RunFaults(int clients, int rounds, double secondsPerRound) {
    fs::path dir = fs::temp_directory_path() / fmt::format("tarvex-faults-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path db = dir / "faults.sqlite3";
    // The smallest hash cost makes registrations quick, so more of them fit into the short time
    // before each kill.
    auto minimal = backend::PasswordCost::Minimal();
    std::vector<std::string> extra = {"--hash-ops",
                                      std::to_string(minimal.opsLimit),
                                      "--hash-memory",
                                      std::to_string(minimal.memLimit),
                                      "--connections-per-address",
                                      "0"};
    std::vector<Registration> acknowledged;
    long unanswered = 0;
    long lost = 0, verified = 0;
    // Runs on across clients and rounds. The database outlives each round, so restarting the count
    // would repeat user names and e-mail addresses already registered.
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
                        // Only a missing answer counts as cut off. An error answer means the
                        // server did respond, so the client just tries again with a new
                        // registration.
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
                    // A registration joins the list only once the server has confirmed it. One cut
                    // off before its answer may or may not be in the database, so it is never
                    // checked.
                    if (Ok(added)) {
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(r);
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(secondsPerRound));
        // Set before the signal so that clients stop looping instead of hammering a dead port.
        killed = true;  // no new registrations; those in flight are cut off by the kill
        // SIGKILL cannot be caught, so the server gets no chance to finish writes or close its
        // database.
        server->Stop(SIGKILL);
        // The clients must be finished before `acknowledged` is read below without the lock, and
        // before this round's mutex and counters go away.
        for (auto& t : threads)
            t.join();
        unanswered += roundUnanswered;

        // Restart on the same database: every acknowledged registration signs in.
        port = FreePort();
        // The new server is up before the old object is destroyed. That is harmless, as the old
        // process was already stopped and its destructor does nothing.
        server = std::make_unique<ServerProcess>(port, db, extra);
        Client checker(port);
        long roundLost = 0, roundVerified = 0;
        for (auto& r : acknowledged) {
            auto login =
                checker.Post("LoginWithEmailAddress",
                             {{"TitleId", kTitle}, {"Email", r.email}, {"Password", r.password}});
            // Signing in is not enough: an answer for a different account counts as lost too.
            if (Ok(login) && (*login)["data"]["PlayFabId"] == r.playFabId) {
                ++roundVerified;
            } else {
                ++roundLost;
            }
        }
        // Replaced rather than added up, because each round checks the whole list again. With 100
        // registrations verified in round 1 and 210 in round 2, the total is 210. The unanswered
        // requests belong to one round each and are summed.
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

/// A line of /proc/PID/status in MiB ("VmRSS", "VmHWM").
double ProcessMiB(pid_t pid, const std::string& field) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a field from matching a longer name. For "VmRSS:   20480 kB", stod skips
        // the blanks and stops at the unit, and 20480 / 1024 gives 20 MiB.
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    // Reached when the process is gone or has no such field.
    return 0;
}

/// A socket connected to the server from the loopback address `from` (127.0.0.x), or -1.
int ConnectFrom(int port, const char* from) {
    // Binding to `from` before connecting makes the server see that address as the client, which
    // is how one machine plays several. The local port stays 0, so the kernel picks one. The
    // caller closes the returned socket.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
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

/// Sign-in times (ms) of one kept-alive client making `count` custom-id sign-ins.
std::vector<double> SignInTimes(int port, int count) {
    Client client(port);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        auto answer = client.Post("LoginWithCustomID", {{"TitleId", kTitle},
                                                        {"CustomId", fmt::format("hostile-{}", i)},
                                                        {"CreateAccount", true}});
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The huge value sorts behind all real times, so it shows in the percentiles, and the
        // table's last column counts it by the same threshold. Error answers are marked this way
        // too.
        if (!Ok(answer)) times.back() = 1e9;  // counted as never answered
    }
    return times;
}

// Times sign-ins alone, then beside slow connections, then after oversized bodies, all against one
// server, so that the rows can be compared. The exit code depends on the connections closed and
// the bytes sent, not on the timings.
int RunHostile(int slowCount) {
    fs::path dir = fs::temp_directory_path() / fmt::format("tarvex-hostile-{}", ::getpid());
    fs::create_directories(dir);
    int port = FreePort();
    ServerProcess server(port, dir / "db.sqlite3", {"--hash-ops", "1", "--hash-memory", "8192"});
    const int kSignIns = 300;

    std::vector<double> quiet = SignInTimes(port, kSignIns);
    double rssQuiet = ProcessMiB(server.Pid(), "VmRSS");

    // Slow clients from four other loopback addresses (the server holds at most 128 connections
    // from one address), each sending its request a byte every 200 ms.
    std::vector<int> slow;
    // The default of 400 makes 100 connections per address, below the limit of 128. Above 512 in
    // total, the per-address limit would come into play as well.
    const char* sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int i = 0; i < slowCount; ++i) {
        int fd = ConnectFrom(port, sources[i % 4]);
        if (fd < 0) continue;
        // The header line is left open, and the trickled bytes only lengthen its value, so the
        // request never becomes complete. The size less 1 leaves out the string's terminating
        // zero.
        const char start[] = "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        ::send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> trickling = true;
    // Reads `slow` without a lock, which holds because the list is not changed once this thread
    // runs. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a fatal
    // SIGPIPE, and MSG_DONTWAIT keeps one full socket from delaying the rest.
    std::thread trickle([&] {
        while (trickling) {
            for (int fd : slow)
                ::send(fd, "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Gives the slow connections time to reach the server before the timed sign-ins start.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> busy = SignInTimes(port, kSignIns);
    // However they trickle, each slow request is cut off 5 s after its connection opened.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    int closed = 0;
    for (int fd : slow) {
        char buffer[256];
        pollfd wait{fd, POLLIN, 0};
        // A closed connection polls as readable, and recv then gives 0 for an orderly close or -1
        // for a reset. The zero timeout only looks at the present state, and an open, silent
        // connection is not counted.
        if (::poll(&wait, 1, 0) > 0 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
            ++closed;
    }
    // The trickling thread must end before the sockets are closed, or it would write to descriptor
    // numbers that may already belong to something else.
    trickling = false;
    trickle.join();
    for (int fd : slow)
        ::close(fd);

    // Six clients at once each try to post a chunked body of 400 MiB.
    const size_t kBody = 400u << 20;
    // Each poster writes only its own element and the vector never changes size, so no lock is
    // needed. The totals are read after the joins.
    std::vector<size_t> sent(6, 0);
    std::vector<std::thread> posters;
    for (size_t c = 0; c < sent.size(); ++c) {
        posters.emplace_back([&, c] {
            int fd = ConnectFrom(port, "127.0.0.6");
            if (fd < 0) return;
            std::string head =
                "POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Type: "
                "application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
            ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            // One chunk is its size in hex, the data and a line end: 65536 bytes are announced as
            // "10000", and the whole piece is 65545 bytes long. No closing zero-size chunk is
            // sent, so the body never ends by itself.
            std::string chunk =
                fmt::format("{:x}\r\n", 64 * 1024) + std::string(64 * 1024, ' ') + "\r\n";
            while (sent[c] < kBody) {
                ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                // A failed send is the expected way out, once the server has closed the
                // connection.
                if (n <= 0) break;
                // Counts bytes the local kernel accepted, framing included. Some may still sit in
                // socket buffers, so this can exceed what the server read.
                sent[c] += static_cast<size_t>(n);
            }
            ::close(fd);
        });
    }
    for (auto& t : posters)
        t.join();
    // VmHWM is the highest resident size in the process's whole life, so it also covers memory
    // already given back by now.
    double rssPeak = ProcessMiB(server.Pid(), "VmHWM");
    std::vector<double> after = SignInTimes(port, 50);

    // Takes the times by value because Percentile reorders what it is given.
    auto row = [](const char* what, std::vector<double> times) {
        size_t failed =
            std::count_if(times.begin(), times.end(), [](double t) { return t >= 1e9; });
        fmt::print("| {} | {} | {:.2f} | {:.2f} | {} |\n", what, times.size(),
                   Percentile(times, 0.5), Percentile(times, 0.99), failed);
    };
    fmt::print("| sign-ins | requests | p50 ms | p99 ms | unanswered |\n|---|---|---|---|---|\n");
    row("alone", quiet);
    // The formatted string is a temporary that lives until the end of this statement, long enough
    // for `row` to print it.
    row(fmt::format("with {} slow connections open", slow.size()).c_str(), busy);
    row("after the chunked bodies", after);
    // The lower bound avoids a division by zero if the quiet median were 0.
    double p50Ratio = Percentile(busy, 0.5) / std::max(Percentile(quiet, 0.5), 1e-9);
    fmt::print("\nslow connections open: {} of {}; closed by the server 6.5 s later: {}\n",
               slow.size(), slowCount, closed);
    fmt::print("p50 with the slow connections / p50 alone: {:.2f}\n", p50Ratio);
    size_t most = *std::max_element(sent.begin(), sent.end());
    fmt::print("chunked 400 MiB bodies: the most any of the 6 sent before the close: {:.1f} MiB\n",
               static_cast<double>(most) / (1 << 20));
    fmt::print("server memory: {:.0f} MiB after the quiet sign-ins, peak over the run {:.0f} MiB\n",
               rssQuiet, rssPeak);
    server.Stop(SIGTERM);
    fs::remove_all(dir);
    // Passes only if the server closed every slow connection that was opened and no poster got 64
    // MiB out. That bound leaves room for socket buffers while staying far below the 400 MiB each
    // one tried to send.
    bool ok = closed == static_cast<int>(slow.size()) && most < (64u << 20);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Returns 1 when the library is already initialized, so only a negative result is a failure.
    // RandomHex relies on this call.
    if (sodium_init() < 0) return 1;
    CLI::App app("Load and crash runs of the local back end");
    app.require_subcommand(1);
    // The callbacks store their result here while the command line is parsed, so the runs
    // themselves happen inside CLI11_PARSE.
    int exitCode = 0;
    // Needed by the other subcommands as well: ServerProcess starts this program again with
    // "backend" as its first argument.
    backend::AddBackendCommand(app, [&](int code) { exitCode = code; });

    // The initial values are the defaults, and capture_default_str copies them into the help text,
    // so they are written in one place.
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

    int slowCount = 400;
    auto* hostile =
        app.add_subcommand("hostile", "Slow clients and oversized chunked bodies beside sign-ins");
    hostile->add_option("--slow", slowCount, "Slow connections to hold open")
        ->capture_default_str();
    hostile->callback([&] { exitCode = RunHostile(slowCount); });

    // Logging is set up before parsing because the subcommands run during it.
    engine::Log::Process().SetKeepEntries(false);
    engine::Log::Process().AddSink(engine::StderrSink(engine::LogLevel::Info));
    // On a bad command line or a request for help, the macro returns from main with CLI11's own
    // exit code, and the line below is not reached.
    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
