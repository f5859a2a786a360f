/*
 * Returns process-wide state to fixed starting values, engine parts first, then the callbacks
 * other code has registered, in registration order.
 */
#include "support/Fixture.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/services/Services.h"
#include "engine/storage/StoredSettings.h"

#include <vector>

namespace gr::test {
namespace {

// Built on first call, because registrations run from static initializers in other source files,
// possibly before a namespace-level vector here would exist.
std::vector<void (*)()>& LayerResets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

void AddProcessReset(void (*reset)()) { LayerResets().push_back(reset); }

void ResetProcessState() {
    Log::SetObserver({});
    // The services first: dropping them sends what analytics still buffer, into the data
    // folder the test set.
    Services::ResetForTesting();
    StoredSettings::ResetForTesting();
    Application::ResetForTesting();
    RunReport::Reset();
    Log::CloseFile();
    Log::SetConsoleLevel(LogLevel::Info);
    // The same seed each time, so a test's global random draws don't depend on which tests ran
    // before.
    Random::SetGlobalSeed(1);
    Scene::ResetRegistryForTesting();
    Graphics::SetBackend(nullptr);
    Graphics::SetLastFrameStats({});
    AudioDevice::UseLoopbackForTesting(false);
    AudioDevice::FailNextOpenForTesting(false);
    for (auto reset : LayerResets()) reset();
}

}  // namespace gr::test
