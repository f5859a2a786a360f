/*
 * Vets an address and hands it to an opener program in a separate process. OpenUrl runs CheckUrl
 * first, so a refused address never reaches fork. The parent then forks once, the child forks
 * again and leaves, and the grandchild becomes the opener. Success or failure comes back by two
 * routes that the parent reads in turn: the child's exit status and a pipe that carries errno when
 * exec fails.
 */
#include "engine/services/BrowserOpener.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gr {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

Result<void> BrowserOpener::CheckUrl(std::string_view url) {
    if (url.empty()) return Fail("empty address");
    if (url.size() > kMaxUrlLength) return Fail("address longer than 2048 characters");
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return Fail("address contains a space or a control character");
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) rest = url.substr(8);
    else if (StartsWithNoCase(url, "market://")) rest = url.substr(9);
    else return Fail("only https: and market: addresses are opened");
    if (rest.empty() || rest.front() == '/') return Fail("address has no host");
    return {};
}

Result<void> SystemBrowser::OpenUrl(std::string_view url) {
    if (auto ok = CheckUrl(url); !ok) {
        Log::Warning("browser: refused to open an address: {}", ok.Message());
        return ok;
    }
    // A string_view need not end in a null character, and argv needs one, hence the owned copy.
    const std::string address(url);
    if (_headless) {
        Log::Info("browser: headless run, not opening {}", address);
        return {};
    }
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::string program = _program;
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    int status[2];
    // With O_CLOEXEC a successful exec closes the grandchild's write end, which the parent sees as
    // end of file.
    if (pipe2(status, O_CLOEXEC) != 0) return Fail(std::string("browser: pipe failed: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        return Fail(std::string("browser: fork failed: ") + std::strerror(errno));
    }
    if (child == 0) {
        // The child starts the opener in a grandchild and leaves at once, so the opener is
        // nobody's zombie; the grandchild reports a failed exec through the pipe.
        close(status[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            if (devnull > 2) close(devnull);
        }
        execvp(argv[0], argv);
        const int error = errno;
        (void)!write(status[1], &error, sizeof error);
        _exit(127);
    }
    // The parent must drop its own write end, or the read below would wait forever after a
    // successful exec.
    close(status[1]);
    int childStatus = 0;
    while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    while ((got = read(status[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    // A full int means exec failed and holds its errno; zero bytes mean that no error was
    // reported.
    if (got == static_cast<ssize_t>(sizeof execError))
        return Fail("browser: cannot start " + _program + ": " + std::strerror(execError));
    if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) return Fail("browser: could not start " + _program);
    return {};
}

}  // namespace gr
