#pragma once
#include <functional>

namespace engine {

// A few threads that fill bands of rows of the same picture at once. Only pixel work runs on them, never
// game code: each band is written by one thread in draw order, so the picture is the same for any count.
class RenderWorkers {
public:
    // Threads taking part, the calling one included (1: everything runs on the caller).
    static int count();
    // BRAMBLIX_RENDER_THREADS overrides the default (the machine's cores, at most 8).
    static void SetCount(int threads);
    // Calls job(0) … job(jobs - 1), spread over the threads; returns when all are done.
    static void Run(int jobs, const std::function<void(int)>& job);
};

}  // namespace engine
