/*
 * Builds a list of folders in order of preference and picks the first that holds a catalog.json.
 */
#include "app/ContentLocator.h"

#include <filesystem>
#include <system_error>

namespace bramblix {

std::string ContentLocator::ExecutableDir() {
    std::error_code ec;
    // This link is the Linux way to name the running binary; where it cannot be read, ec is set
    // and the result is empty.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::vector<std::string> ContentLocator::Candidates(const std::string& exeDir) {
    std::vector<std::string> out;
    if (!exeDir.empty()) {
        std::filesystem::path dir(exeDir);
        out.push_back((dir / "content").string());
        // For /opt/bin this gives /opt/share/bramblix/content.
        out.push_back((dir.parent_path() / "share" / "bramblix" / "content").lexically_normal().string());
    }
#ifdef BRAMBLIX_CONTENT_DIR
    out.push_back(BRAMBLIX_CONTENT_DIR);
#endif
    out.push_back("content");
    return out;
}

std::string ContentLocator::Locate(const std::string& given, const std::string& exeDir) {
    if (!given.empty()) return given;
    std::vector<std::string> candidates = Candidates(exeDir);
    for (const std::string& c : candidates) {
        std::error_code ec;
        // catalog.json marks a content folder; a stray empty "content" beside the binary does not count.
        if (std::filesystem::is_regular_file(std::filesystem::path(c) / "catalog.json", ec)) return c;
    }
    // The list is never empty, because "content" is added unconditionally, so back() is valid even
    // when nothing matched.
    return candidates.back();
}

}  // namespace bramblix
