// fake-ai-provider [--port N]: the fake OpenAI-compatible provider as a process, for the browser
// journeys. See fake_provider.hpp for its endpoints and control API.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "fake_provider/fake_provider.hpp"

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: fake-ai-provider [--port N]\n");
      return 2;
    }
  }
  // Block the stop signals before any thread starts so only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  try {
    tessaly::testing::FakeProvider provider(port);
    std::printf("fake-ai-provider listening on %s\n", provider.base_url().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop_signals, &received);
    provider.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fake-ai-provider: %s\n", e.what());
    return 1;
  }
  return 0;
}
