#pragma once
// Facts about the running program: version, identifier, data folder, frame-rate cap, and
// whether it runs headless.
#include <string>

namespace gr {

class Application {
public:
    // The build's version ("0.1.0"); tests may override it.
    static const std::string& Version();
    static void SetVersionForTesting(const std::string& v);
    static const std::string& Identifier();
    static void SetIdentifier(const std::string& id);
    // Saves, analytics and logs go here.
    static const std::string& DataPath();
    static void SetDataPath(const std::string& dir);
    // Frames per second the program's loop caps at (0: no cap).
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool IsHeadless();
    static void SetHeadless(bool headless);
    // Asks the program's loop to end after this frame.
    static void RequestQuit();
    // Ends the run after this frame as a failure (exit code 1): content that cannot work was
    // found after start-up had begun. The reason is logged as an error.
    static void FailAndQuit(const std::string& reason);
    static bool QuitRequested();
    static bool Failed();
    // --new-game: start a new game, ignoring (not deleting) the save.
    static bool NewGameRequested();
    static void SetNewGameRequested(bool v);
    static void ResetForTesting();
};

}  // namespace gr
