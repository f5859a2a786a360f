/*
 * Holds the program-wide settings and run flags in a single static object that every Application
 * function reads or writes through S(). Quitting is only a flag here, for the program's loop to
 * poll. Nothing locks the state.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"

namespace gr {
namespace {
struct AppState {
    std::string version = GRASSROAD_VERSION;
    std::string identifier;  // the services' settings give it at start-up
    std::string dataPath = ".";
    int targetFrameRate = 60;
    bool headless = false;
    bool quit = false;
    bool newGame = false;
    bool failed = false;
};
// Built on first call, so it is ready even during other files' static initialization.
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

// Returns a reference to the live string, so a later SetVersionForTesting or reset changes what
// the caller sees.
const std::string& Application::Version() { return S().version; }
void Application::SetVersionForTesting(const std::string& v) { S().version = v; }
const std::string& Application::Identifier() { return S().identifier; }
void Application::SetIdentifier(const std::string& id) { S().identifier = id; }
const std::string& Application::DataPath() { return S().dataPath; }
void Application::SetDataPath(const std::string& dir) { S().dataPath = dir; }
int Application::TargetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
bool Application::IsHeadless() { return S().headless; }
void Application::SetHeadless(bool h) { S().headless = h; }
void Application::RequestQuit() { S().quit = true; }
bool Application::QuitRequested() { return S().quit; }
// Sets both flags, whereas RequestQuit leaves Failed false. Only ResetForTesting clears them.
void Application::FailAndQuit(const std::string& reason) {
    Log::Error("{}", reason);
    S().failed = true;
    S().quit = true;
}
bool Application::Failed() { return S().failed; }
bool Application::NewGameRequested() { return S().newGame; }
void Application::SetNewGameRequested(bool v) { S().newGame = v; }
void Application::ResetForTesting() { S() = AppState{}; }

}  // namespace gr
