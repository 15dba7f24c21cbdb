/*
 * Runs the sign-in service against a local back end, and checks the events it raises, the requests
 * it sends and what it leaves stored for the next run. Requests pass through a recording transport
 * into the back end's router, and the answers come back as work on a main-thread queue, so a test
 * has to run frames before it can see them. The fixture keeps one data directory and one back end
 * while services are started and replaced, which is how a test plays several runs on one device.
 * Further tests cover the stored device id, the service instance that belongs to a runtime, the
 * choice of back end and a damaged database file.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "PlayFabTesting.h"
#include "app/EmbeddedBackend.h"
#include "backend/Router.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/StoredSettings.h"
#include "packages/playfab/AuthService.h"
#include "packages/playfab/Connection.h"
#include "packages/playfab/InProcessTransport.h"
#include "tests/backend/BackendFixture.h"

namespace playfab::testing {
namespace {

namespace fs = std::filesystem;
using backend::testing::kTitle;

/// What the service's three events delivered.
struct Events {
    // Counts requests to show the sign-in form, which carry no data of their own.
    int displays = 0;
    std::vector<LoginResult> logins;
    std::vector<PlayFabError> errors;
    // The waits use this as "something has happened". It counts all that was raised since events_
    // was last reset.
    int Total() const { return displays + static_cast<int>(logins.size() + errors.size()); }
};

/// One device with its data directory, and a local back end in memory. Each Start() is a fresh
/// run of the game on that device: a new service reading the stored settings from disk.
class AuthServiceTest : public ::testing::Test {
  protected:
    // The process id and the test name keep tests running side by side out of each other's
    // directory. It is also emptied first, in case an earlier process with the same id left one
    // behind.
    AuthServiceTest() {
        dir_ = fs::temp_directory_path() /
               ("tarvex-auth-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The database lives in memory and is not touched by Start(), so an account made in one
        // run can be found by the next.
        backend_ =
            std::make_shared<backend::LocalBackend>(":memory:", backend::testing::TestConfig());
        // The transport's lambda holds this bare pointer, so backend_ has to outlive the
        // transport. The order of the members below sees to that.
        auto* router = &backend_->GetRouter();
        transport_ = std::make_shared<RecordingTransport>(std::make_shared<InProcessTransport>(
            [router](const HttpRequest& request) { return router->Handle(request); }));
    }
    // The service was given a reference to the settings store, so it goes first. The directory is
    // removed once both are gone.
    ~AuthServiceTest() override {
        service_.reset();
        settings_.reset();
        fs::remove_all(dir_);
    }

    /// A new run: the stored settings read again, the e-mail and password forgotten.
    AuthService& Start(const std::string& titleId = kTitle) {
        // The old service is ended before the store it refers to is replaced on the next line.
        // References returned by earlier calls of Start() are dead from here on.
        service_.reset();
        settings_ = std::make_unique<engine::SettingsStore>(dir_ / "settings.json");
        // The device id is the same at each start, which is what makes the runs count as one
        // device to the back end.
        service_ = std::make_unique<AuthService>(transport_, titleId, mainThread_, *settings_,
                                                 DescribeDevice("0123456789abcdef"));
        // Reset before the listeners are added, so the events counted belong to the new service
        // alone.
        events_ = Events{};
        service_->OnDisplayAuthentication.AddListener([this] { ++events_.displays; });
        service_->OnLoginSuccess.AddListener(
            [this](const LoginResult& result) { events_.logins.push_back(result); });
        service_->OnPlayFabError.AddListener(
            [this](const PlayFabError& error) { events_.errors.push_back(error); });
        // Forgets the requests of earlier runs, so Sent() and Paths() start at index 0 for this
        // one.
        transport_->Clear();
        return *service_;
    }

    /// Runs frames until an event has been raised.
    void RunUntilEvent() {
        // An event already counted ends the wait, so a test that waits twice within one run must
        // reset events_ in between. A failed ASSERT here only leaves this helper and the calling
        // test goes on, which is why callers check the number of events themselves.
        ASSERT_TRUE(RunFramesUntil(mainThread_, [this] { return events_.Total() > 0; }));
    }

    // Starts a run of its own and leaves it in place, so the caller can still inspect its events
    // and requests. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value. On failure the id comes back empty.
    std::string Register(const std::string& email, const std::string& password) {
        AuthService& service = Start();
        service.SetEmailAndPassword(email, password);
        service.Authenticate(LoginMethod::RegisterPlayFabAccount);
        RunUntilEvent();
        EXPECT_EQ(events_.logins.size(), 1u);
        return events_.logins.empty() ? "" : events_.logins[0].PlayFabId;
    }

    fs::path dir_;
    std::shared_ptr<backend::LocalBackend> backend_;
    std::shared_ptr<RecordingTransport> transport_;
    // Shared by the successive services. It is declared before service_ and so is destroyed after
    // it.
    engine::MainThreadQueue mainThread_;
    std::unique_ptr<engine::SettingsStore> settings_;
    std::unique_ptr<AuthService> service_;
    // Declared last and therefore destroyed first, although the service's listeners write to it.
    // The reset in the destructor's body has ended the service by then.
    Events events_;
};

TEST_F(AuthServiceTest, AFirstRunShowsTheFormAndSendsNothing) {
    AuthService& service = Start();
    EXPECT_EQ(service.AuthType(), LoginMethod::None);
    EXPECT_FALSE(service.RememberMe());
    // Without an argument, Authenticate goes by the stored method. That is None here, so there is
    // nothing to try and the form is asked for.
    service.Authenticate();
    EXPECT_EQ(events_.displays, 1) << "raised at once: no request is involved";
    EXPECT_TRUE(transport_->Sent().empty());
    EXPECT_EQ(backend_->Store().PlayerCount(), 0);
}

TEST_F(AuthServiceTest, AGuestSignsInWithTheDeviceAndAgainAtTheNextStart) {
    AuthService& service = Start();
    GetPlayerCombinedInfoRequestParams info;
    info.GetUserAccountInfo = true;
    service.SetInfoRequestParams(info);
    service.Authenticate(LoginMethod::Silent);
    // Even with the back end in the same process, the answer is not delivered inside the call. A
    // caller may therefore finish its own set-up after Authenticate.
    EXPECT_EQ(events_.Total(), 0) << "the answer comes in a later frame";
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    std::string playFabId = events_.logins[0].PlayFabId;
    // The account info is in the payload because it was asked for through SetInfoRequestParams
    // above.
    EXPECT_EQ(events_.logins[0].InfoResultPayload["AccountInfo"]["PlayFabId"], playFabId);

    auto sent = transport_->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/Client/LoginWithAndroidDeviceID");
    Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["TitleId"], kTitle);
    EXPECT_EQ(body["AndroidDeviceId"], "0123456789abcdef");
    // Lets the first guest sign-in make the account, as the back end knows no such device yet.
    EXPECT_EQ(body["CreateAccount"], true);
    EXPECT_FALSE(body["AndroidDevice"].get<std::string>().empty());
    EXPECT_FALSE(body["OS"].get<std::string>().empty());
    EXPECT_EQ(body["InfoRequestParameters"]["GetUserAccountInfo"], true);

    // Silent was stored by the first run, so a plain Authenticate repeats it. Getting the same
    // PlayFab id shows that the existing account was found and no second one made.
    Start().Authenticate();
    RunUntilEvent();
    EXPECT_EQ(events_.displays, 0) << "no form after a guest sign-in";
    ASSERT_EQ(events_.logins.size(), 1u);
    EXPECT_EQ(events_.logins[0].PlayFabId, playFabId);
}

// Registration takes two requests: the device sign-in provides an account, and AddUsernamePassword
// then attaches the e-mail and password to it.
TEST_F(AuthServiceTest, RegisteringGivesTheDeviceAccountAnEmailLogin) {
    std::string playFabId = Register("fay@example.com", "secret-fay");
    EXPECT_EQ(transport_->Paths(), (std::vector<std::string>{"/Client/LoginWithAndroidDeviceID",
                                                             "/Client/AddUsernamePassword"}));
    Json add = Json::parse(transport_->Sent()[1].body);
    EXPECT_EQ(add["Username"], playFabId) << "the PlayFab id stands in for a user name";
    EXPECT_EQ(add["Email"], "fay@example.com");
    // The second request is authorised by the ticket from the first, and the login event hands
    // that same ticket on.
    EXPECT_EQ(transport_->Sent()[1].Header("X-Authorization"),
              std::optional<std::string>(events_.logins[0].SessionTicket));
    // Once registered, the stored method is the one the next start can use, and no longer the
    // registration itself.
    EXPECT_EQ(service_->AuthType(), LoginMethod::EmailAndPassword);
    EXPECT_EQ(service_->RememberMeId(), "") << "remember-me is off";

    // Without remember-me the next start shows the form: the password was not kept.
    Start().Authenticate();
    EXPECT_EQ(events_.displays, 1);
    EXPECT_TRUE(transport_->Sent().empty());

    // The form event from above is still counted and would end the next wait before the login has
    // been answered.
    events_ = Events{};
    service_->SetEmailAndPassword("fay@example.com", "secret-fay");
    service_->Authenticate(LoginMethod::EmailAndPassword);
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    // Signing in by e-mail leads to the account first made for the device.
    EXPECT_EQ(events_.logins[0].PlayFabId, playFabId);
}

TEST_F(AuthServiceTest, WithRememberMeTheNextStartSignsInWithTheRememberedId) {
    std::string playFabId = Register("gus@example.com", "secret-gus");
    // A new run, so that the requests of the registration do not show up in the paths checked
    // below.
    AuthService& service = Start();
    service.SetRememberMe(true);
    service.SetEmailAndPassword("gus@example.com", "secret-gus");
    service.Authenticate(LoginMethod::EmailAndPassword);
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    // The link is not awaited; the id is stored once PlayFab has linked it.
    ASSERT_TRUE(RunFramesUntil(mainThread_, [&] { return !service.RememberMeId().empty(); }));
    // The shape of a version 4 UUID: the third group starts with 4, and the fourth with 8, 9, a or
    // b.
    EXPECT_TRUE(std::regex_match(
        service.RememberMeId(),
        std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(transport_->Paths(),
              (std::vector<std::string>{"/Client/LoginWithEmailAddress", "/Client/LinkCustomID"}));
    // Asks for the link without taking the id away from another account that may hold it.
    EXPECT_EQ(Json::parse(transport_->Sent()[1].body)["ForceLink"], false);

    // Copied now because service refers to the object that Start() replaces on the next line.
    std::string rememberedId = service.RememberMeId();
    Start().Authenticate();
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    EXPECT_EQ(events_.logins[0].PlayFabId, playFabId);
    // A single request: signing in with the remembered id does not link it again.
    ASSERT_EQ(transport_->Paths(), std::vector<std::string>{"/Client/LoginWithCustomID"});
    Json body = Json::parse(transport_->Sent()[0].body);
    EXPECT_EQ(body["CustomId"], rememberedId);
    EXPECT_EQ(body["CreateAccount"], true);

    // Clearing remember-me forgets the flag and the id, not the method.
    service_->ClearRememberMe();
    // Looks the keys up in the store itself, so an entry left behind with an empty value would
    // fail here.
    EXPECT_FALSE(settings_->HasKey(AuthService::kLoginRememberKey));
    EXPECT_FALSE(settings_->HasKey(AuthService::kRememberMeIdKey));
    EXPECT_EQ(service_->AuthType(), LoginMethod::EmailAndPassword);
}

// Needs two accounts made on one device, so the device is detached from the first before the
// second is registered. Without that, the second registration would sign in to the first account
// again.
TEST_F(AuthServiceTest, AnEmailTypedWithRememberMeOnSignsInThatPlayer) {
    std::string first = Register("ida@example.com", "secret-ida");
    Start().UnlinkSilentAuth();  // so that the device makes a second account
    // Unlinking raises no event, so the wait counts requests: the device sign-in, then the unlink.
    ASSERT_TRUE(RunFramesUntil(mainThread_, [&] { return transport_->Sent().size() == 2; }));
    // Two requests sent does not mean two answered. These frames give the unlink time to finish
    // before the next run begins.
    RunFramesFor50Ms(mainThread_);
    std::string second = Register("jon@example.com", "secret-jon");
    // If the device had stayed linked, both ids would be equal and the checks below could not tell
    // the players apart.
    ASSERT_NE(first, second);
    AuthService& service = Start();
    service.SetRememberMe(true);
    service.SetEmailAndPassword("ida@example.com", "secret-ida");
    service.Authenticate(LoginMethod::EmailAndPassword);
    RunUntilEvent();
    // The login event comes before the id is linked and stored, so this needs a wait of its own.
    ASSERT_TRUE(RunFramesUntil(mainThread_, [&] { return !service.RememberMeId().empty(); }));

    // A later run on the form: the typed player signs in, by e-mail, not the remembered one,
    // and is remembered in turn.
    const std::string firstId = service.RememberMeId();
    Start().SetEmailAndPassword("jon@example.com", "secret-jon");
    // Uses service_ from here on, as the reference service belongs to the run that Start() has
    // just ended.
    service_->Authenticate(LoginMethod::EmailAndPassword);
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    EXPECT_EQ(events_.logins[0].PlayFabId, second);
    EXPECT_EQ(transport_->Paths()[0], "/Client/LoginWithEmailAddress");
    // The new id also arrives after the login event. Waiting for it to be non-empty would not do,
    // because the first player's id is still stored until then.
    ASSERT_TRUE(RunFramesUntil(mainThread_, [&] { return service_->RememberMeId() != firstId; }));

    // A wrong password for a typed e-mail fails as such, and the remembered id stays.
    const std::string remembered = service_->RememberMeId();
    Start().SetEmailAndPassword("ida@example.com", "wrong-password");
    service_->Authenticate(LoginMethod::EmailAndPassword);
    RunUntilEvent();
    ASSERT_EQ(events_.errors.size(), 1u);
    // A failed sign-in must not cost the player who was remembered before.
    EXPECT_EQ(service_->RememberMeId(), remembered);

    // An automatic start (nothing typed) signs in with the remembered id: the last player who
    // signed in with remember-me on.
    Start().Authenticate();
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    // The second player was the last to sign in with remember-me on. The failed attempt in between
    // changed nothing.
    EXPECT_EQ(events_.logins[0].PlayFabId, second);
    EXPECT_EQ(transport_->Paths(), std::vector<std::string>{"/Client/LoginWithCustomID"});
}

TEST_F(AuthServiceTest, AFailedRegistrationLeavesTheEarlierMethodStored) {
    struct Case {
        const char* what;
        const char* title;
        std::string email;
        // The method stored before the attempt, and the one a fresh start must find after it has
        // failed.
        LoginMethod before, after;
    };
    // Normally the method from before the attempt comes back. The last row begins with a
    // registration already stored, which is no way to sign in and so must not be restored: the
    // next start finds None.
    const Case cases[] = {
        {"empty fields, first run", kTitle, "", LoginMethod::None, LoginMethod::None},
        {"empty fields after a guest", kTitle, "", LoginMethod::Silent, LoginMethod::Silent},
        {"the device refused", "ANOTHERTITLE", "kim@example.com", LoginMethod::Silent,
         LoginMethod::Silent},
        {"a registration left by an earlier run", kTitle, "", LoginMethod::RegisterPlayFabAccount,
         LoginMethod::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuthService& service = Start(c.title);
        // Sets the starting point explicitly, because the rows share one settings file and would
        // otherwise inherit the result of the row above.
        service.SetAuthType(c.before);
        service.SetEmailAndPassword(c.email, "");
        service.Authenticate(LoginMethod::RegisterPlayFabAccount);
        // The method is switched as soon as the attempt begins, so the failure has to put the
        // earlier one back.
        EXPECT_EQ(service.AuthType(), LoginMethod::RegisterPlayFabAccount) << "while it runs";
        RunUntilEvent();
        ASSERT_EQ(events_.errors.size(), 1u);
        // Reads the value through a new service and store, so it must have reached the disk and
        // not just the memory of the service that failed.
        EXPECT_EQ(Start().AuthType(), c.after) << "as stored for the next start";
    }
    // A first run after a failed registration shows the form and sends nothing.
    Start().Authenticate();
    EXPECT_EQ(events_.displays, 1);
    EXPECT_TRUE(transport_->Sent().empty());
}

TEST_F(AuthServiceTest, ErrorsComeBackAsTheErrorEvent) {
    struct Case {
        const char* what;
        bool remember;
        std::string email, password;
        PlayFabErrorCode expected;
    };
    // The second row shows that remember-me alone does not change the route: with no remembered
    // id, the e-mail request goes out even with empty fields, and the back end turns it down.
    const Case cases[] = {
        {"unknown e-mail leads to registration", false, "nobody@example.com", "whatever1",
         PlayFabErrorCode::AccountNotFound},
        {"remember-me on without a remembered id sends the empty form", true, "", "",
         PlayFabErrorCode::InvalidParams},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        AuthService& service = Start();
        // Set in each row, since the flag is stored and would carry over from the row before.
        service.SetRememberMe(c.remember);
        service.SetEmailAndPassword(c.email, c.password);
        service.Authenticate(LoginMethod::EmailAndPassword);
        RunUntilEvent();
        ASSERT_EQ(events_.errors.size(), 1u);
        EXPECT_EQ(events_.errors[0].Code(), c.expected);
        EXPECT_TRUE(events_.logins.empty());
        // One request only: neither error sets off a retry or a registration by itself.
        EXPECT_EQ(transport_->Paths(), std::vector<std::string>{"/Client/LoginWithEmailAddress"});
    }
}

TEST_F(AuthServiceTest, RegisteringAfterAFailedDeviceSignInReportsTheDeviceFailure) {
    AuthService& service = Start("ANOTHERTITLE");  // the back end refuses the device sign-in
    service.SetEmailAndPassword("hal@example.com", "secret-hal");
    service.Authenticate(LoginMethod::RegisterPlayFabAccount);
    RunUntilEvent();
    ASSERT_EQ(events_.errors.size(), 1u);
    // The listener gets a general error whose text names the step that failed, the device sign-in,
    // and not the registration the player asked for.
    EXPECT_EQ(events_.errors[0].Error, 1039);
    EXPECT_EQ(events_.errors[0].ErrorName, "UnknownError");
    EXPECT_EQ(events_.errors[0].GenerateErrorReport(), "Silent Authentication by Device failed");
    // AddUsernamePassword is not sent, as without the device sign-in there is no account to attach
    // the e-mail to.
    EXPECT_EQ(transport_->Paths(), std::vector<std::string>{"/Client/LoginWithAndroidDeviceID"})
        << "the registration stops";
}

TEST_F(AuthServiceTest, MethodsThatAreNotOfferedDoNothing) {
    AuthService& service = Start();
    for (auto method : {LoginMethod::UsernameAndPassword, LoginMethod::Steam, LoginMethod::Facebook,
                        LoginMethod::Google}) {
        service.Authenticate(method);
        EXPECT_EQ(service.AuthType(), method) << "stored all the same";
    }
    // An answer would only come in a later frame, so silence right after the calls would prove
    // little.
    RunFramesFor50Ms(mainThread_);
    EXPECT_EQ(events_.Total(), 0);
    EXPECT_TRUE(transport_->Sent().empty());
}

TEST_F(AuthServiceTest, UnlinkingTheSilentSignInDetachesTheDeviceQuietly) {
    // Gives the device an account first, so that there is something to unlink.
    Start().Authenticate(LoginMethod::Silent);
    RunUntilEvent();

    // A new run clears the recorded requests and events, leaving only those of the unlinking.
    AuthService& service = Start();
    service.UnlinkSilentAuth();
    ASSERT_TRUE(RunFramesUntil(mainThread_, [&] { return transport_->Sent().size() == 2; }));
    RunFramesFor50Ms(mainThread_);
    // Unlinking needs a signed-in session, so it begins with a device sign-in of its own.
    EXPECT_EQ(transport_->Paths(), (std::vector<std::string>{"/Client/LoginWithAndroidDeviceID",
                                                             "/Client/UnlinkAndroidDeviceID"}));
    EXPECT_EQ(Json::parse(transport_->Sent()[0].body)["CreateAccount"], false)
        << "no account is made just to unlink it";
    EXPECT_EQ(events_.Total(), 0) << "none of the three events";

    // The device now belongs to no account: a guest sign-in makes a new one.
    Start().Authenticate(LoginMethod::Silent);
    RunUntilEvent();
    ASSERT_EQ(events_.logins.size(), 1u);
    // A new account is the proof that the unlink took effect. Had the device still been linked,
    // the first guest would have been found again.
    EXPECT_TRUE(events_.logins[0].NewlyCreated);
}

TEST_F(AuthServiceTest, SettingAnEmptyRememberedIdStoresAFreshOne) {
    AuthService& service = Start();
    // An empty string asks for a new id and does not clear the old one.
    service.SetRememberMeId("");
    std::string first = service.RememberMeId();
    // A UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
    service.SetRememberMeId("");
    EXPECT_NE(service.RememberMeId(), first);
    service.SetRememberMe(true);
    // The running service is given no chance to save on closing that the test would rely on: the
    // next one must already find the flag.
    EXPECT_EQ(Start().RememberMe(), true) << "stored at once";
}

TEST(DeviceIdentityTest, MadeOnceKeptAndReplacedWhenCorrupt) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-device-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Neither the directory nor the file exists yet, so this call has to make both.
    DeviceIdentity first = LoadDeviceIdentity(dir);
    EXPECT_TRUE(std::regex_match(first.DeviceId, std::regex("[0-9a-f]{16}")));
    // Loading again must read the stored id. A device that got a new one at each start would lose
    // its guest account.
    EXPECT_EQ(LoadDeviceIdentity(dir).DeviceId, first.DeviceId);

    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before it is loaded again.
    std::ofstream(dir / "device-id") << "not an id\n";
    DeviceIdentity replaced = LoadDeviceIdentity(dir);
    EXPECT_TRUE(std::regex_match(replaced.DeviceId, std::regex("[0-9a-f]{16}")));
    // The unreadable content is set aside under another name and not overwritten.
    EXPECT_TRUE(fs::exists(dir / "device-id.corrupt"));
    EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Warning, "device id"));
    fs::remove_all(dir);
}

TEST(DeviceIdentityTest, OnlyASmallRegularFileIsReadAndNoStorageStillGivesAnId) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-device-x-" + std::to_string(::getpid()));
    // Each entry puts something at the id's path that a plain read would handle badly: opening a
    // FIFO waits for a writer, /dev/zero never ends, a directory has no content to read, and the
    // last file is 1 MiB long.
    const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"a directory", [](const fs::path& f) { fs::create_directories(f); }},
        {"a large file", [](const fs::path& f) { std::ofstream(f) << std::string(1 << 20, 'a'); }},
    };
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        make(dir / "device-id");
        DeviceIdentity identity = LoadDeviceIdentity(dir);
        EXPECT_TRUE(std::regex_match(identity.DeviceId, std::regex("[0-9a-f]{16}")));
        // The same id on a second load shows that the odd entry was replaced by a proper file, and
        // not merely passed over.
        EXPECT_EQ(LoadDeviceIdentity(dir).DeviceId, identity.DeviceId) << "stored in its place";
    }
    // A data directory that is a file: the id serves this run, and the failure is logged.
    fs::remove_all(dir);
    std::ofstream(dir) << "not a directory";
    // The log is shared by the whole process, so messages from earlier tests must go before
    // looking for this one.
    engine::Log::Process().Clear();
    // With a plain file in the directory's place nothing can be stored, yet the caller still gets
    // a full id of 16 characters.
    EXPECT_EQ(LoadDeviceIdentity(dir).DeviceId.size(), 16u);
    EXPECT_TRUE(engine::Log::Process().Contains(engine::LogLevel::Error, "cannot be stored"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace playfab::testing

namespace playfab::testing {
namespace {

// The instance belongs to the current runtime. The inner block ends the first run, so the second
// one further down gets a service of its own that knows only what was written to the directory.
TEST(AuthServiceInstanceTest, OnePerRunMadeOnFirstUseFromTheRunsSettings) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-instance-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        engine::Runtime run;
        // The data directory and the connection are set before the first call of Instance(), which
        // builds the service from them.
        engine::SetDataDir(run, dir);
        ConfigureConnection(run, tarvex::Connection("embedded", "TARVEX"));
        AuthService& service = AuthService::Instance();
        EXPECT_EQ(&service, &AuthService::Instance());
        int logins = 0;
        service.OnLoginSuccess.AddListener([&](const LoginResult&) { ++logins; });
        service.Authenticate(LoginMethod::Silent);
        // Here the frames run on the runtime's own queue, as the service was not handed one by the
        // test.
        ASSERT_TRUE(RunFramesUntil(run.MainThread(), [&] { return logins == 1; }));
    }
    // One guest sign-in leaves all three files in the run's directory: the settings, the device id
    // and the embedded back end's database.
    EXPECT_TRUE(fs::exists(dir / "settings.json"));
    EXPECT_TRUE(fs::exists(dir / "device-id"));
    EXPECT_TRUE(fs::exists(dir / backend::LocalBackend::kDatabaseName));

    engine::Runtime next;
    engine::SetDataDir(next, dir);
    EXPECT_EQ(AuthService::Instance().AuthType(), LoginMethod::Silent) << "a new run, same device";
    fs::remove_all(dir);
}

TEST(AuthServiceInstanceTest, TheBackendSettingIsChecked) {
    // A misspelt name is refused with an exception and does not fall back to some other back end.
    EXPECT_THROW(MakeTransport({"embeded", "T"}, "/tmp"), std::invalid_argument);
    // Plain http is turned down for this host but accepted for the loopback address on the next
    // line.
    EXPECT_THROW(MakeTransport({"http://example.com", "T"}, "/tmp"), std::invalid_argument);
    EXPECT_NO_THROW(MakeTransport({"http://127.0.0.1:8090", "T"}, "/tmp"));
    EXPECT_NO_THROW(MakeTransport({"playfab", "T"}, "/tmp"));

    // Without a back end handed in, "embedded" answers every request with the reason.
    engine::MainThreadQueue mainThread;
    // Making the transport succeeds here. The missing back end only shows when a request is
    // answered, and it arrives as an ordinary error through the callback.
    PlayFabClient client("T", MakeTransport({"embedded", "T"}, "/tmp"), mainThread);
    std::optional<PlayFabError> error;
    client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, nullptr,
                             [&](const PlayFabError& e) { error = e; });
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return error.has_value(); }));
    EXPECT_EQ(error->Code(), PlayFabErrorCode::ServiceUnavailable);
}

}  // namespace
}  // namespace playfab::testing

namespace playfab::testing {
namespace {

TEST(AuthServiceInstanceTest, AnUnreadableLocalDatabaseIsReportedAndKept) {
    fs::path dir = fs::temp_directory_path() / ("tarvex-baddb-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // 8 KiB of one repeated byte: a file that is there and has a size, but cannot be opened as a
    // database.
    std::string garbage(8192, '\x5a');
    std::ofstream(dir / backend::LocalBackend::kDatabaseName, std::ios::binary) << garbage;

    engine::MainThreadQueue mainThread;
    // Setting up the back end on the bad file must not throw. As above, the failure is delivered
    // as the answer to the request.
    PlayFabClient client("TARVEX", tarvex::EmbeddedBackend("TARVEX", dir), mainThread);
    std::optional<PlayFabError> error;
    client.LoginWithCustomID({"", "c-1", true, std::nullopt, {}}, nullptr,
                             [&](const PlayFabError& e) { error = e; });
    ASSERT_TRUE(RunFramesUntil(mainThread, [&] { return error.has_value(); }));
    EXPECT_EQ(error->Code(), PlayFabErrorCode::ServiceUnavailable);
    // The message has to name the database file, so that whoever reads it knows which file is at
    // fault.
    EXPECT_NE(error->ErrorMessage.find(backend::LocalBackend::kDatabaseName), std::string::npos)
        << error->ErrorMessage;

    std::ifstream in(dir / backend::LocalBackend::kDatabaseName, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function and not a string.
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares every byte, since the file may hold a player's progress and must be neither
    // repaired nor recreated.
    EXPECT_EQ(kept, garbage) << "the file is left as it was";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace playfab::testing
