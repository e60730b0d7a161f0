/*
 * Fills in, once at construction, the device description that HeadlessDisplay answers from then
 * on, with the platform name chosen at compile time.
 */
#include "src/services/display_host.hpp"

#include <thread>

namespace tumblo {

namespace {

const char* platform_name() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

}  // namespace

HeadlessDisplay::HeadlessDisplay() {
  _device.platform = platform_name();
#if defined(__ANDROID__)
  _device.mobile = true;
#endif
  // The standard lets this answer 0 when the count is unknown; one core is reported then.
  const unsigned n = std::thread::hardware_concurrency();
  _device.cores = n > 0 ? static_cast<int>(n) : 1;
  _device.gpu = "null";
  _device.vendor = "none";
  _device.graphics_api = "";
  _device.display = "headless";
}

}  // namespace tumblo
