/*
 * Parses the command line and passes it to Run, whose result becomes the exit status; a refused
 * option exits with 2, --help and --version with 0.
 */
#include <cstdio>

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = bramblix::ParseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "bramblix: %s\n%s", error.c_str(), bramblix::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(bramblix::UsageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("bramblix %s\n", BRAMBLIX_VERSION);
        return 0;
    }
    return bramblix::Run(*options);
}
