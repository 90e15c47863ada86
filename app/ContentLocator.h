#pragma once
#include <string>
#include <vector>

namespace bramblix {

// Finds the game's content folder. A folder given on the command line always wins, found or not (the caller
// reports a missing one). Otherwise the first existing of: content/ beside the executable (an unpacked
// archive), <prefix>/share/bramblix/content for an executable in <prefix>/bin (an installed game, wherever the
// prefix was moved), the source tree's content/ the build was made from (a build tree), and content/ in the
// working directory as the last resort.
class ContentLocator {
public:
    // The folder of the running executable; empty when the system cannot say.
    static std::string ExecutableDir();
    // Candidates in the order above, for an executable in exeDir (which may be empty).
    static std::vector<std::string> Candidates(const std::string& exeDir);
    static std::string Locate(const std::string& given, const std::string& exeDir = ExecutableDir());
};

}  // namespace bramblix
