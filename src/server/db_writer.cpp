#include "src/server/db_writer.hpp"

#include "engine/io/files.hpp"

namespace tumblo::server {

DbWriter::DbWriter(std::string path) : _path(std::move(path)) {
  _thread = std::thread([this] { _run(); });
}

DbWriter::~DbWriter() {
  {
    std::lock_guard<std::mutex> lock(_mu);
    _stop = true;
  }
  _cv.notify_all();
  _thread.join();
}

void DbWriter::submit(std::shared_ptr<const DbImage> image, bool refresh_backup) {
  {
    std::lock_guard<std::mutex> lock(_mu);
    _image = std::move(image);
    _refresh = refresh_backup;
    _result.reset();
    _busy = true;
  }
  _cv.notify_all();
}

std::optional<bool> DbWriter::poll() {
  if (!_busy) return std::nullopt;
  std::lock_guard<std::mutex> lock(_mu);
  if (!_result) return std::nullopt;
  std::optional<bool> r = _result;
  _result.reset();
  _busy = false;
  return r;
}

bool DbWriter::wait() {
  if (!_busy) return false;
  std::unique_lock<std::mutex> lock(_mu);
  _cv.wait(lock, [&] { return _result.has_value(); });
  const bool ok = *_result;
  _result.reset();
  _busy = false;
  return ok;
}

void DbWriter::_run() {
  std::unique_lock<std::mutex> lock(_mu);
  for (;;) {
    _cv.wait(lock, [&] { return _stop || _image; });
    if (!_image) return;
    std::shared_ptr<const DbImage> image = std::move(_image);
    const bool refresh = _refresh;
    lock.unlock();
    image->assemble(_text);
    image.reset();
    const bool ok = write_now(_path, _text, refresh);
    lock.lock();
    _result = ok;
    _cv.notify_all();
  }
}

bool DbWriter::write_now(const std::string& path, const std::string& text, bool refresh_backup) {
  const std::string bak = path + ".bak";
  const std::string tmp = engine::temp_path_for(path);
  if (!engine::write_file(tmp, text)) {
    engine::remove_file(tmp);
    return false;
  }
  // The previous file becomes the ".bak"; between the two moves a crash leaves only the
  // ".bak", which the loader falls back to.
  const bool had_main = engine::is_file(path);
  if (had_main && !engine::rename_file(path, bak)) {
    engine::remove_file(tmp);
    return false;
  }
  if (!engine::rename_file(tmp, path)) {
    if (had_main) engine::rename_file(bak, path);
    engine::remove_file(tmp);
    return false;
  }
  if (!refresh_backup) return true;
  // The new file is in place; the ".bak" gets the same text, or goes, so that it keeps nothing
  // the new file no longer holds.
  const std::string tmp2 = engine::temp_path_for(path);
  if (engine::write_file(tmp2, text) && engine::rename_file(tmp2, bak)) return true;
  engine::remove_file(tmp2);
  // A ".bak" that can be neither refreshed nor removed still holds what was removed: the write
  // has not done its work and counts as failed.
  return engine::remove_file(bak);
}

}  // namespace tumblo::server
