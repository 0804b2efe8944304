// tessaly-backend [--port N] [--ui DIR]: the local service the Tessaly window talks to.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "core/http_api.hpp"
#include "core/ids.hpp"
#include "core/warm_memory.hpp"

namespace {

struct Arguments {
  int port = 8000;
  std::optional<std::filesystem::path> ui_dir;
};

// Exit status 2 marks bad arguments, apart from the 1 that main returns when it cannot bind or
// listen.
[[noreturn]] void usage(const char* message) {
  std::cerr << "tessaly-backend: " << message << "\nusage: tessaly-backend [--port N] [--ui DIR]\n";
  std::exit(2);
}

Arguments parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A flag given last, without its value, fails the `i + 1` test and ends up in the unknown
    // argument branch.
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      // `*end` rejects trailing characters, as in "80x". An empty value parses as 0 and an
      // overflowing one as the largest or smallest long, so the range test catches both.
      if (*end || port < 1 || port > 65535) usage("--port needs a number from 1 to 65535");
      args.port = static_cast<int>(port);
    } else if (arg == "--ui" && i + 1 < argc) {
      args.ui_dir = std::filesystem::absolute(argv[++i]);
      if (!std::filesystem::is_regular_file(*args.ui_dir / "index.html"))
        usage("--ui needs a folder that holds index.html (run `make build` first)");
    } else {
      usage(("unknown argument: " + arg).c_str());
    }
  }
  return args;
}

// A signal handler is a plain function pointer and cannot capture, so the handlers in main reach
// the server through this pointer.
tessaly::core::HttpApi* g_api = nullptr;

}  // namespace

int main(int argc, char** argv) {
  tessaly::core::keep_large_buffers_warm();
  Arguments args = parse(argc, argv);

  std::string token;
  bool printed_address = false;
  if (const char* given = std::getenv("TESSALY_SESSION_TOKEN"); given && std::strlen(given) >= 32) {
    // Copied into `token` before unsetenv, after which the pointer from getenv may no longer be
    // valid. A value under 32 bytes is ignored and a random token takes its place.
    token = given;
  } else {
    token = tessaly::core::random_token();
    printed_address = true;
  }
  ::unsetenv("TESSALY_SESSION_TOKEN");  // child processes have no business with it

  // Declared before `api` and so destroyed after it, because route handlers such as the help one
  // keep references to services.
  auto services = tessaly::app::make_services();
  tessaly::core::HttpApi api({.port = args.port, .token = token, .ui_dir = args.ui_dir});
  tessaly::app::register_routes(api, *services);

  if (api.bind() == 0) {
    std::cerr << "tessaly-backend: cannot listen on 127.0.0.1:" << args.port
              << " (is another Tessaly running?)\n";
    return 1;
  }
  // Only a token made here is printed, since whoever supplied one already has it. std::endl
  // flushes the address before listen is entered.
  if (printed_address) {
    std::cout << "Tessaly backend on http://localhost:" << api.port() << "/\n"
              << "Open in a browser: http://localhost:" << api.port() << "/?token=" << token
              << std::endl;
  }
  // Set before the handlers are installed, or an early signal would call stop through a null
  // pointer.
  g_api = &api;
  std::signal(SIGINT, [](int) { g_api->stop(); });
  std::signal(SIGTERM, [](int) { g_api->stop(); });
  return api.listen() ? 0 : 1;
}
