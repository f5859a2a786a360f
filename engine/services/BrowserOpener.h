#pragma once
// BrowserOpener: opens a web or store page in the system browser. Only https: and market:
// addresses are accepted. The local implementation starts the system opener (xdg-open) with
// the address as its one argument, by fork and exec: no shell ever reads the address. In
// headless runs it only logs the address.
#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace gr {

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual Result<void> OpenUrl(std::string_view url) = 0;

    // Ok for "https://host..." and "market://...", with no spaces or control characters.
    static Result<void> CheckUrl(std::string_view url);
};

class SystemBrowser : public BrowserOpener {
public:
    // `program` is looked up on PATH; tests pass a recorder in its place.
    explicit SystemBrowser(bool headless, std::string program = "xdg-open")
        : _headless(headless), _program(std::move(program)) {}
    Result<void> OpenUrl(std::string_view url) override;

private:
    bool _headless;
    std::string _program;
};

}  // namespace gr
