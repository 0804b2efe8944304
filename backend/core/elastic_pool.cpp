/*
 * Grows a set of threads that take tasks from one queue, all state being guarded by mutex_.
 */
#include "core/elastic_pool.hpp"

namespace tessaly::core {

ElasticPool::ElasticPool(size_t max_workers) : max_workers_(max_workers) {}

ElasticPool::~ElasticPool() { shutdown(); }

void ElasticPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A notified worker counts as idle until it wakes, so idle_ is measured against the queue: one
    // idle worker and two queued tasks start another thread.
    if (idle_ < tasks_.size() && workers_.size() < max_workers_)
      workers_.emplace_back([this] { work(); });
  }
  ready_.notify_one();
}

void ElasticPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& worker : workers_)
    if (worker.joinable()) worker.join();
}

void ElasticPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    // Runs unlocked, so other workers can proceed.
    task();
    lock.lock();
  }
}

}  // namespace tessaly::core
