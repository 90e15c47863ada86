#pragma once
#include <functional>
#include <string>

namespace OrvandiLib::Popup {

// Hands web links to the desktop's URL handler. Only http and https links leave the game; anything else
// (files, other programs' schemes) is refused with a message.
class UrlOpener {
public:
    // True for "http://…" and "https://…" (scheme in any case) without spaces or control characters.
    static bool IsOpenable(const std::string& link);
    // Opens the link (or refuses it); true when it was handed over.
    static bool Open(const std::string& link);

    // Tests replace the launcher so nothing is started; null restores the desktop's handler.
    using Launcher = std::function<bool(const std::string& link)>;
    static void SetLauncherForTests(Launcher launcher);
};

}  // namespace OrvandiLib::Popup
