// A loaded library with a small dynamic TLS block, like a GL driver's.

namespace {
thread_local char block[40];
}

extern "C" __attribute__((visibility("default"))) char* touch_loaded_tls(int i) {
  block[i % 40] = 1;
  return block;
}
