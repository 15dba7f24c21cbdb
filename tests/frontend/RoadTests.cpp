// The game's road from the first start to a match and back, end to end on the project's scenes,
// headless, signing in to the embedded back end (or to nothing, at a closed port).

#include <gmock/gmock.h>

#include <fstream>

#include "FrontendFixture.h"
#include "characters/CharacterChoice.h"
#include "engine/scene/StateDump.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/TextLayout.h"
#include "frontend/LoginWindowView.h"
#include "frontend/MenuSelection.h"
#include "frontend/SettingManagerTemporary.h"
#include "packages/playfab/AuthService.h"
#include "zone/Zone.h"

namespace frontend_testing {
namespace {

using engine::LogLevel;

class RoadTest : public GameRuns {
  protected:
    /// From the login form: e-mail and password, remember-me as given, the log-in button.
    void LogInWithEmail(const std::string& email, const std::string& password, bool remember) {
        Type(kEmail, email);
        Type(kPassword, password);
        Get<engine::Toggle>(kRememberMe).SetIsOn(remember);
        Click(kLogin);
    }
    /// A first run that registers `email` (its e-mail login finds no account); returns the
    /// player's id. The run goes on into the match until the remembered login is linked.
    std::string RegisterOnFirstRun(const std::string& email, const std::string& password,
                                   bool remember) {
        Start();
        RunToLoginScreen();
        LogInWithEmail(email, password, remember);
        Frames(1);
        EXPECT_EQ(Panels(), "PR-") << AllLog();
        Type(kConfirm, password);
        Click(kRegister);
        EXPECT_TRUE(RunUntilScene("mobileXXX")) << AllLog();
        Frames(5);
        return SignedInAs();
    }
};

TEST_F(RoadTest, FirstStartFillsTheBarFadesAndShowsTheFormWithoutSendingAnything) {
    // At a closed port, any request would end in an error on the label and in the log.
    for (std::string backend :
         {std::string("embedded"), "http://127.0.0.1:" + std::to_string(ClosedPort())}) {
        SCOPED_TRACE(backend);
        fs::remove_all(dataDir_);
        Start(backend);
        EXPECT_EQ(runtime->sceneName(), "opening");
        EXPECT_FALSE(Shown("LoginCanvas"));
        auto& fade = Get<engine::Image>("FaderCanvas/FadeImage");
        EXPECT_FLOAT_EQ(fade.color.a, 1.0f);  // the start blend from black
        RunUntil(2.5);
        EXPECT_FLOAT_EQ(Get<engine::Slider>("LoadingCanvas/LoadingBar").value(), 1.0f);
        EXPECT_LT(fade.color.a, 0.02f);
        RunUntil(3.8);
        EXPECT_GT(fade.color.a, 0.9f);  // StartLogin's blend, 1.5 s after it began
        EXPECT_TRUE(Shown("LoginCanvas"));
        EXPECT_EQ(Panels(), "P--");
        RunUntil(8.0);
        EXPECT_LT(fade.color.a, 0.02f);
        EXPECT_EQ(Panels(), "P--");
        EXPECT_FALSE(Shown(kLabel));
        EXPECT_EQ(runtime->log().Count(LogLevel::Error), 0u) << AllLog();
        EXPECT_EQ(runtime->log().Count(LogLevel::Warning), 0u) << AllLog();
        EXPECT_EQ(runtime->sceneName(), "opening");
    }
}

TEST_F(RoadTest, GuestSignsInAndTheNextRunSignsInAtOnce) {
    Start();
    RunToLoginScreen();
    Click(kGuest);
    EXPECT_EQ(Label(), "Logging In As Guest ...");
    EXPECT_TRUE(Shown(kLabel));
    EXPECT_EQ(SignedInAs(), "");  // the answer comes in a later frame
    Frames(1);
    const std::string id = SignedInAs();
    EXPECT_THAT(id, ::testing::MatchesRegex("[0-9A-F]{16}")) << AllLog();
    EXPECT_EQ(Panels(), "--N");  // signed in; the match loads at the next frame
    Frames(1);
    EXPECT_EQ(runtime->sceneName(), "mobileXXX");

    // The same device again: the device sign-in runs at once and the form never shows.
    Start();
    bool formShown = false;
    while (runtime->sceneName() == "opening" && runtime->time() < 10.0) {
        formShown = formShown || Shown(kPanel);
        Frames(1);
    }
    EXPECT_FALSE(formShown);
    EXPECT_EQ(runtime->sceneName(), "mobileXXX");
    EXPECT_EQ(SignedInAs(), id);
}

TEST_F(RoadTest, AnAnswerArrivesInTheFrameAfterItsRequest) {
    // The press comes with the frame's input, as scripted input and the window give it; the
    // back end answers at once, but a headless run hands the answer over only in the next frame.
    Start();
    RunToLoginScreen();
    int64_t pressed = -1;
    runtime->SetBeforeInput([&] {
        if (pressed >= 0) return;
        pressed = runtime->frameCount();
        Click(kGuest);
    });
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    int64_t answered = -1;
    for (const auto& entry : runtime->log().Entries())
        if (entry.message.starts_with("Logged In as: ")) answered = entry.frame;
    EXPECT_EQ(answered, pressed + 1);
}

TEST_F(RoadTest, UnknownEmailLeadsToRegistrationAndRememberMeSignsInNextTime) {
    Start();
    RunToLoginScreen();
    LogInWithEmail("new.player@tarvex.test", "long enough secret", true);
    EXPECT_EQ(Label(), "Logging In As new.player@tarvex.test ...");
    Frames(1);
    // AccountNotFound: the registration panel, the label as it was, nothing logged.
    EXPECT_EQ(Panels(), "PR-");
    EXPECT_EQ(Label(), "Logging In As new.player@tarvex.test ...");
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 0u) << AllLog();
    Type(kConfirm, "long enough secret");
    Click(kRegister);
    EXPECT_EQ(Label(), "Registering User new.player@tarvex.test ...");
    ASSERT_TRUE(RunUntilScene("mobileXXX")) << AllLog();
    const std::string id = SignedInAs();
    EXPECT_FALSE(id.empty());
    Frames(5);  // the remembered id is linked

    Start();
    ASSERT_TRUE(RunUntilScene("mobileXXX")) << AllLog();
    EXPECT_EQ(SignedInAs(), id);
}

TEST_F(RoadTest, WrongPasswordMismatchFacebookAndCancelOnTheForm) {
    RegisterOnFirstRun("known@tarvex.test", "the right one", false);
    // Remember-me was off: the form again.
    Start();
    RunToLoginScreen();
    EXPECT_EQ(Panels(), "P--");
    // A dump of the screen never holds the password.
    Type(kPassword, "the wrong one");
    const std::string dump = engine::DumpObjects(*runtime).dump();
    EXPECT_THAT(dump, ::testing::Not(::testing::HasSubstr("the wrong one")));
    EXPECT_THAT(dump, ::testing::HasSubstr("\"*************\""));

    LogInWithEmail("known@tarvex.test", "the wrong one", false);
    Frames(1);
    EXPECT_EQ(Label(), "Invalid Email or Password");
    EXPECT_TRUE(Logged(LogLevel::Info, "InvalidEmailOrPassword")) << AllLog();
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 1u) << AllLog();
    // The label's text goes when the bar's two passes end.
    RunUntil(runtime->time() + 2.1);
    EXPECT_EQ(Label(), "");

    // An unknown e-mail leads to registration; there, mismatched passwords change the label
    // only: no request, so nothing arrives later.
    LogInWithEmail("other@tarvex.test", "Secret", false);
    Frames(1);
    ASSERT_EQ(Panels(), "PR-");
    RunUntil(runtime->time() + 2.1);
    const size_t entries = runtime->log().Entries().size();
    Type(kConfirm, "secret");
    Click(kRegister);
    EXPECT_EQ(Label(), "Passwords do not Match.");
    Frames(10);
    EXPECT_EQ(Label(), "Passwords do not Match.");
    EXPECT_EQ(runtime->log().Entries().size(), entries) << AllLog();

    // Facebook: the label, and the value left alone.
    auto& bar = Get<engine::Slider>("LoginCanvas/ProgressBar/Bar");
    bar.SetValue(0.4f);
    Click(kFacebook);
    EXPECT_EQ(Label(), "Logging In to Facebook..");
    EXPECT_FLOAT_EQ(bar.value(), 0.4f);
    Frames(10);
    EXPECT_EQ(runtime->log().Entries().size(), entries) << AllLog();

    // Cancel: the three fields empty, the registration panel and Next hidden, the form kept.
    Find(kRegisterPanel)->SetActive(true);
    Find(kNext)->SetActive(true);
    Type(kEmail, "someone@tarvex.test");
    Click(kCancel);
    EXPECT_EQ(Get<engine::InputField>(kEmail).text(), "");
    EXPECT_EQ(Get<engine::InputField>(kPassword).text(), "");
    EXPECT_EQ(Get<engine::InputField>(kConfirm).text(), "");
    EXPECT_EQ(Panels(), "P--");
}

TEST_F(RoadTest, AFailedRegistrationShowsTheWholeReportAndIsNotTriedAgain) {
    Start();
    RunToLoginScreen();
    // Registering with empty passwords: PlayFab's answer names the field in its second line.
    Type(kEmail, "somebody@tarvex.test");
    Find(kRegisterPanel)->SetActive(true);
    Click(kRegister);
    RunUntil(runtime->time() + 0.5);
    const std::string report = Label();
    ASSERT_THAT(report, ::testing::HasSubstr("\nPassword: ")) << AllLog();

    // Every line of it is on the label: none is left out below its rectangle.
    struct Measure : engine::TextMeasure {
        float Width(std::string_view text, bool, bool, float size) const override {
            return static_cast<float>(text.size()) * size * 0.55f;
        }
    } measure;
    const auto& label = Get<engine::Text>(kLabel);
    const auto settings =
        engine::TextLayoutSettings::Of(label, Get<engine::ScreenRect>(kLabel).size, 1.0f);
    const auto layout = engine::LayOutText(engine::ParseRichText(report), settings, measure);
    std::string shown;
    for (const auto& piece : layout.pieces)
        shown += piece.text + " ";
    for (const char* words : {"Invalid input parameters", "Password", "required"})
        EXPECT_THAT(shown, ::testing::HasSubstr(words));

    // The failed registration is not stored: the next start shows the form again.
    Start();
    RunToLoginScreen();
    EXPECT_EQ(Panels(), "P--");
}

TEST_F(RoadTest, AnUnreachableBackEndIsReportedAndThePlayerCanTryAgain) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort());
    Start(closed);
    RunToLoginScreen();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Click(kGuest);
        Frames(1);
        EXPECT_THAT(Label(), ::testing::HasSubstr("127.0.0.1")) << AllLog();
        EXPECT_EQ(Panels(), "P--");
        EXPECT_EQ(runtime->sceneName(), "opening");
    }
    EXPECT_TRUE(Logged(LogLevel::Info, "ConnectionError")) << AllLog();
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 2u) << AllLog();
    EXPECT_TRUE(Logged(LogLevel::Error, Label())) << AllLog();
}

TEST_F(RoadTest, AFailedSignInAtStartShowsTheForm) {
    // A guest before; now the back end cannot be reached.
    Start();
    RunToLoginScreen();
    Click(kGuest);
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    Start("http://127.0.0.1:" + std::to_string(ClosedPort()));
    RunToLoginScreen();
    Frames(1);
    EXPECT_THAT(Label(), ::testing::HasSubstr("127.0.0.1"));
    EXPECT_EQ(Panels(), "P--");
    EXPECT_EQ(runtime->sceneName(), "opening");
}

TEST_F(RoadTest, WithAnUnusableDataDirectoryTheScreenStaysUpAndSaysWhy) {
    // The data directory is a file: nothing can be stored, the run goes on without storage.
    fs::create_directories(dataDir_.parent_path());
    std::ofstream(dataDir_) << "a file, not a directory";
    Start();
    RunToLoginScreen();
    EXPECT_EQ(Panels(), "P--") << AllLog();
    Click(kGuest);
    Frames(2);
    EXPECT_EQ(runtime->sceneName(), "opening");
    EXPECT_EQ(Panels(), "P--");
    EXPECT_THAT(Label(), ::testing::HasSubstr("cannot create data directory")) << AllLog();
    EXPECT_TRUE(Logged(LogLevel::Error, "The device id cannot be stored")) << AllLog();
    fs::remove(dataDir_);
}

TEST_F(RoadTest, TheScreenHearsNothingOnceItIsGone) {
    Start();
    RunToLoginScreen();
    Click(kGuest);
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    AuthService& service = AuthService::Instance();
    EXPECT_EQ(service.OnLoginSuccess.ListenerCount(), 0u);
    EXPECT_EQ(service.OnPlayFabError.ListenerCount(), 0u);
    EXPECT_EQ(service.OnDisplayAuthentication.ListenerCount(), 0u);
    // A late answer (a second click's) reaches no destroyed screen and loads nothing.
    service.Authenticate(LoginMethod::Silent);
    Frames(3);
    EXPECT_EQ(runtime->sceneName(), "mobileXXX");
    EXPECT_EQ(runtime->log().Count(LogLevel::Error), 0u) << AllLog();
}

// Every on/off switch of the login screen, the signed-in panel's included, carries its label.
TEST_F(RoadTest, EverySwitchOfTheLoginScreenSaysWhatItIs) {
    Start();
    RunToLoginScreen();
    constexpr bool kIncludeInactive = true;
    const auto switches = runtime->FindAll<engine::Toggle>(kIncludeInactive);
    ASSERT_GE(switches.size(), 2u);
    for (engine::Toggle* toggle : switches) {
        SCOPED_TRACE(toggle->gameObject().Path());
        auto* label = toggle->gameObject().GetComponentInChildren<engine::Text>(kIncludeInactive);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Remember me");
    }
}

TEST_F(RoadTest, EachEventShowsAndHidesThePanelsOfItsRow) {
    // A stored guest login, so that the start itself shows nothing while its answer is awaited.
    Start();
    RunToLoginScreen();
    Click(kGuest);
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    Start("http://127.0.0.1:" + std::to_string(ClosedPort()));
    RunUntil(3.8);
    ASSERT_TRUE(Shown("LoginCanvas"));
    EXPECT_EQ(Panels(), "---");  // the screen has started: all three hidden

    auto& view = Get<LoginWindowView>("LoginCanvas");
    playfab::PlayFabError notFound;
    notFound.Error = static_cast<int>(playfab::PlayFabErrorCode::AccountNotFound);
    playfab::LoginResult signedIn;
    signedIn.PlayFabId = "0123456789ABCDEF";
    struct Row {
        const char* event;
        std::function<void()> raise;
        const char* panels;  // Panel, RegisterPanel, Next
    };
    const Row rows[] = {
        {"show the form", [&] { view.OnDisplayAuthentication(); }, "P--"},
        {"AccountNotFound", [&] { view.OnPlayFaberror(notFound); }, "PR-"},
        {"cancelled", [&] { Click(kCancel); }, "P--"},
        {"AccountNotFound again", [&] { view.OnPlayFaberror(notFound); }, "PR-"},
        {"signed in", [&] { view.OnLoginSuccess(signedIn); }, "-RN"},
        {"cancelled after", [&] { view.OnCancelRegisterButtonClicked(); }, "---"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        row.raise();
        EXPECT_EQ(Panels(), row.panels);
    }
}

/// Escape held over several frames, as a person presses it.
class MenuRoadTest : public RoadTest {
  protected:
    void HoldEscape(int frames) {
        Key(engine::KeyCode::Escape, true);
        Frames(frames);
        Key(engine::KeyCode::Escape, false);
        Frames(1);
    }
    void SignInAsGuest() {
        Start();
        RunToLoginScreen();
        Click(kGuest);
        ASSERT_TRUE(RunUntilScene("mobileXXX"));
    }
    int Level() { return engine::QualitySettings::GetQualityLevel(); }
};

TEST_F(MenuRoadTest, GraphicsChoiceSurvivesTheMatchAndEscapeLeadsToTheMenuThenQuits) {
    SignInAsGuest();
    EXPECT_EQ(Level(), 0);
    // Escape in the match: the menu, once, and the held key does not quit it.
    int loads = 0;
    Key(engine::KeyCode::Escape, true);
    std::string scene = runtime->sceneName();
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        if (runtime->sceneName() != scene) ++loads;
        scene = runtime->sceneName();
    }
    Key(engine::KeyCode::Escape, false);
    Frames(2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    EXPECT_FALSE(runtime->HasQuit());

    struct Choice {
        const char* button;
        int level;
        bool isPostPro;
    };
    for (const Choice& choice : {Choice{"LowButton", 1, false}, Choice{"MidButton", 0, false},
                                 Choice{"HighButton", 2, true}, Choice{"LowButton", 1, false}}) {
        SCOPED_TRACE(choice.button);
        Click(std::string("MenuCanvas/Graphics/") + choice.button);
        EXPECT_EQ(Level(), choice.level);
        ASSERT_NE(SettingManagerTemporary::Current(), nullptr);
        EXPECT_EQ(SettingManagerTemporary::Current()->isPostPro, choice.isPostPro);
    }
    // The character for the next match: the run's choice.
    Click("MenuCanvas/Characters/VaruzurButton");
    EXPECT_EQ(Tarvex::GameManager::RunCharacterChoice::Current().fromMenu,
              Tarvex::GameManager::CharacterIdentifier::VARUZUR);
    Click("MenuCanvas/PlayButton");
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    Frames(2);
    EXPECT_EQ(Level(), 1);
    EXPECT_NE(Find("GraphicsSettings"), nullptr);  // kept across the load

    // Back in the menu: its second selector keeps the choice and passes new ones on.
    HoldEscape(20);
    ASSERT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    EXPECT_EQ(Level(), 1);
    EXPECT_FALSE(SettingManagerTemporary::Current()->isPostPro);
    Click("MenuCanvas/Graphics/HighButton");
    EXPECT_EQ(Level(), 2);
    EXPECT_TRUE(SettingManagerTemporary::Current()->isPostPro);
    EXPECT_EQ(engine::FindObjectOfType<SettingManagerTemporary>(),
              SettingManagerTemporary::Current());

    // A new press in the menu quits.
    Key(engine::KeyCode::Escape, true);
    Frames(2);
    EXPECT_TRUE(runtime->HasQuit());
}

// The menu marks the graphics setting and the character in force, on every visit, and its Quit
// button quits.
TEST_F(MenuRoadTest, TheMenuMarksTheChoicesInForceAndItsQuitButtonQuits) {
    // The marked options of a row: those wearing its selected colour.
    auto marked = [&](const char* row) {
        auto& selection = Get<MenuSelection>(std::string("MenuCanvas/") + row);
        std::vector<std::string> names;
        for (const auto& option : selection.options) {
            if (option->color == selection.selectedColor)
                names.push_back(option->gameObject().name());
        }
        return names;
    };
    using ::testing::ElementsAre;
    using ::testing::IsEmpty;
    SignInAsGuest();
    HoldEscape(10);
    ASSERT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    EXPECT_THAT(marked("Graphics"), ElementsAre("MidButton"));  // the start's setting
    EXPECT_THAT(marked("Characters"), IsEmpty());
    Click("MenuCanvas/Graphics/HighButton");
    Click("MenuCanvas/Characters/ZainButton");
    Frames(1);
    EXPECT_THAT(marked("Graphics"), ElementsAre("HighButton"));
    EXPECT_THAT(marked("Characters"), ElementsAre("ZainButton"));

    // A later visit shows the same.
    Click("MenuCanvas/PlayButton");
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    HoldEscape(10);
    ASSERT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    EXPECT_THAT(marked("Graphics"), ElementsAre("HighButton"));
    EXPECT_THAT(marked("Characters"), ElementsAre("ZainButton"));

    EXPECT_FALSE(runtime->HasQuit());
    Click("MenuCanvas/QuitButton");
    Frames(1);
    EXPECT_TRUE(runtime->HasQuit());
}

TEST_F(MenuRoadTest, ASecondMatchInTheRunHasItsSafeZone) {
    SignInAsGuest();
    Frames(2);
    ASSERT_NE(Cirvane::Singleton<Cirvane::Zone>::Instance(), nullptr);
    HoldEscape(10);
    ASSERT_EQ(runtime->sceneName(), "SchoolSceneMenu");
    Click("MenuCanvas/PlayButton");
    ASSERT_TRUE(RunUntilScene("mobileXXX"));
    Frames(2);
    Cirvane::Zone* zone = Cirvane::Singleton<Cirvane::Zone>::Instance();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->gameObject().Path(), "Zone");
    EXPECT_FALSE(Logged(LogLevel::Warning, "already destroyed")) << AllLog();
    // The zone runs: its timer advances.
    const float before = zone->timer().CurrentTime;
    Frames(30);
    EXPECT_GT(zone->timer().CurrentTime, before);
}

}  // namespace
}  // namespace frontend_testing
