// The leak check at exit with many threads of a loaded library still running, each holding a
// dynamic TLS block: it must report the one real leak, not what a live thread's thread_local
// holds, and must not crash its tracer, whatever address glibc gave the blocks.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int THREADS = 600;

thread_local std::unique_ptr<int[]> held;
int* volatile lost = nullptr;
std::atomic<int> touched{0};

__attribute__((noinline)) void held_by_thread_local() { held = std::make_unique<int[]>(8); }

__attribute__((noinline)) void leaked_on_purpose() {
  lost = new int[6];
  lost = nullptr;
}

}  // namespace

int main(int, char** argv) {
  const std::string lib = std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1) +
                          "libtumblo_loaded_tls.so";
  void* h = dlopen(lib.c_str(), RTLD_NOW);
  if (!h) {
    std::fprintf(stderr, "cannot load %s\n", lib.c_str());
    return 2;
  }
  auto touch = reinterpret_cast<char* (*)(int)>(dlsym(h, "touch_loaded_tls"));
  for (int i = 0; i < THREADS; ++i)
    std::thread([touch, i] {
      held_by_thread_local();
      touch(i);
      ++touched;
      pause();
    }).detach();
  for (int i = 0; i < 2000 && touched < THREADS; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  leaked_on_purpose();
  std::puts("exiting with threads alive");
  return 0;
}
