/*
 * Spreads numbered jobs over a pool of threads, with the calling thread taking part. Run publishes
 * a Batch, wakes the workers and helps until every job is finished; threads claim jobs through a
 * shared counter. The pool is built on first need and rebuilt when the wanted count changes.
 */
#include "engine/render/RenderWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// One call of Run: the threads that wake for it keep their own reference, so a late thread from an earlier
// call can never pick up jobs of this one.
struct Batch {
    // Points at the caller's function, which lives as long as Run waits. A thread arriving later
    // finds no job left and never follows the pointer.
    const std::function<void(int)>* job = nullptr;
    int jobs = 0;
    std::atomic<int> next{0};
    std::atomic<int> pending{0};
};

class Pool {
public:
    explicit Pool(int threads) {
        // Starts at 1 because the caller is the remaining thread: a count of 4 creates 3 workers.
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Loop(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    int size() const { return static_cast<int>(workers_.size()) + 1; }

    void Run(int jobs, const std::function<void(int)>& job) {
        auto batch = std::make_shared<Batch>();
        batch->job = &job;
        batch->jobs = jobs;
        batch->pending = jobs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch_ = batch;
            ++generation_;
        }
        wake_.notify_all();
        Work(*batch);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return batch->pending.load() == 0; });
        batch_.reset();
    }

private:
    void Work(Batch& b) {
        while (true) {
            // Each index goes to exactly one thread: with 3 jobs the counter hands out 0, 1 and 2,
            // and whoever draws 3 or more stops.
            int i = b.next.fetch_add(1);
            if (i >= b.jobs) return;
            (*b.job)(i);
            if (b.pending.fetch_sub(1) == 1) {
                // Taking the lock keeps this signal from falling between the caller's check of
                // pending and its sleep, which would leave it waiting forever.
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_all();
            }
        }
    }
    void Loop() {
        uint64_t seen = 0;
        while (true) {
            std::shared_ptr<Batch> batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Comparing generations lets a worker that was busy during the notify still notice
                // the new batch.
                wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
                if (quit_) return;
                seen = generation_;
                batch = batch_;
            }
            // Null when the caller had already finished the batch before this thread woke.
            if (batch) Work(*batch);
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::shared_ptr<Batch> batch_;
    uint64_t generation_ = 0;
    bool quit_ = false;
};

int DefaultCount() {
    if (const char* env = std::getenv("BRAMBLIX_RENDER_THREADS")) {
        int n = std::atoi(env);
        if (n > 0) return std::min(n, 32);
    }
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

std::unique_ptr<Pool>& ThePool() {
    static std::unique_ptr<Pool> pool;
    return pool;
}
int& Wanted() {
    static int n = DefaultCount();
    return n;
}

}  // namespace

int RenderWorkers::count() { return Wanted(); }

void RenderWorkers::SetCount(int threads) {
    Wanted() = std::max(1, threads);
    // Joins the old threads, so this must not be called while a Run is under way. The next Run
    // that needs threads builds the new pool.
    ThePool().reset();
}

void RenderWorkers::Run(int jobs, const std::function<void(int)>& job) {
    if (jobs <= 0) return;
    if (Wanted() <= 1 || jobs == 1) {
        for (int i = 0; i < jobs; ++i) job(i);
        return;
    }
    auto& pool = ThePool();
    if (!pool || pool->size() != Wanted()) pool = std::make_unique<Pool>(Wanted());
    pool->Run(jobs, job);
}

}  // namespace engine
