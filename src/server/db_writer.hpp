#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "src/server/db_image.hpp"

namespace tumblo::server {

/// Writes the whole database file `path` on a thread of its own, one image at a time: the
/// text goes to a fresh temporary sibling (written and fsynced), the present file becomes the
/// ".bak" and the temporary file is renamed over `path` (each move fsyncs the folder). With
/// `refresh_backup` the ".bak" is then replaced by a second copy of the new text, so that no
/// copy of what the write removed is left on disk.
class DbWriter {
 public:
  /// A writer of `path`; its thread starts at once and waits for images.
  explicit DbWriter(std::string path);
  /// Finishes the image in hand (if any) and stops the thread.
  ~DbWriter();
  DbWriter(const DbWriter&) = delete;
  DbWriter& operator=(const DbWriter&) = delete;

  /// Hands `image` to the thread; only while not busy().
  void submit(std::shared_ptr<const DbImage> image, bool refresh_backup);
  /// True from submit() until the result has been taken.
  bool busy() const { return _busy; }
  /// The result of the image in hand once it is written (true: the new file is in place),
  /// else nothing; the writer is free again after a result was taken.
  std::optional<bool> poll();
  /// Waits for the image in hand and takes its result.
  bool wait();

  /// The write itself (run on the writer's thread; also used directly by tests). True only when
  /// the new file is in place and, with `refresh_backup`, the ".bak" holds the new text or is
  /// gone.
  static bool write_now(const std::string& path, const std::string& text, bool refresh_backup);

 private:
  void _run();

  const std::string _path;
  std::mutex _mu;
  std::condition_variable _cv;
  std::shared_ptr<const DbImage> _image;
  bool _refresh = false;
  std::optional<bool> _result;
  bool _stop = false;
  bool _busy = false;
  std::string _text;
  std::thread _thread;
};

}  // namespace tumblo::server
