/*
 * Checks a link and, if it passes, starts the desktop's handler as a separate process. Open runs
 * the check before either launcher, so a replacement launcher also sees just the links that pass.
 */
#include "framework/popup/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "engine/core/Log.h"

// POSIX leaves this declaration to the program; the handler inherits the game's environment
// through it.
extern char** environ;

namespace OrvandiLib::Popup {
namespace {

UrlOpener::Launcher& TestLauncher() {
    static UrlOpener::Launcher launcher;
    return launcher;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return s.size() > i;
}

// The link is one argument of its own: no shell ever sees it.
bool LaunchDesktopHandler(const std::string& link) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(link.c_str()), nullptr};
    pid_t pid = 0;
    // A zero result means the process was started, not that the page was shown.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap it without holding the game up; the handler may live as long as the browser does.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::IsOpenable(const std::string& link) {
    if (!StartsWithNoCase(link, "http://") && !StartsWithNoCase(link, "https://")) return false;
    for (unsigned char c : link) {
        // Covers the control characters, the space and DEL; bytes from 0x80 up pass, so UTF-8 text
        // in a link is accepted.
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool UrlOpener::Open(const std::string& link) {
    if (!IsOpenable(link)) {
        engine::Log::Warning("Refused to open the link \"" + link + "\": only http and https links are opened");
        return false;
    }
    bool opened = TestLauncher() ? TestLauncher()(link) : LaunchDesktopHandler(link);
    if (!opened) engine::Log::Warning("Could not open the link \"" + link + "\"");
    return opened;
}

void UrlOpener::SetLauncherForTests(Launcher launcher) { TestLauncher() = std::move(launcher); }

}  // namespace OrvandiLib::Popup
