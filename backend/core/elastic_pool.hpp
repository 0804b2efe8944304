#pragma once
// The server's workers: a task runs on an idle worker, else on a new one, up to a ceiling; only
// past the ceiling do tasks wait. Slow connections therefore never leave the author's own
// requests queued behind them (each connection holds its worker while it lasts).
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaly::core {

class ElasticPool : public httplib::TaskQueue {
 public:
  explicit ElasticPool(size_t max_workers);
  ElasticPool(const ElasticPool&) = delete;
  ElasticPool& operator=(const ElasticPool&) = delete;
  ~ElasticPool() override;

  void enqueue(std::function<void()> task) override;
  /// Runs the tasks already queued, then ends every worker.
  void shutdown() override;

 private:
  void work();

  const size_t max_workers_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace tessaly::core
