/*
 * Keeps a table's rows as encoded text in chunks, so a database write encodes again only what
 * changed. Change reports find their chunk by row position and drop its text; the next image call
 * fills the gaps and shares the pieces with a DbImage, whose assemble joins them. Positions mean
 * the table's rows at the time of each report, so reports must come in the order of the changes.
 */
#include "src/server/db_image.hpp"

#include <algorithm>

namespace tumblo::server {

using engine::Json;

void append_json_key(const std::string& key, std::string& out) {
  out += engine::dump_json(Json(key));
  out.push_back(':');
}

void DbImage::assemble(std::string& out) const {
  size_t total = 2;
  for (const auto& t : tables) {
    total += t.head.size() + t.chunks.size() + 1;
    for (const auto& c : t.chunks) total += c->size();
  }
  out.clear();
  out.reserve(total);
  out.push_back('{');
  for (const auto& t : tables) {
    out.append(t.head);
    bool first = true;
    for (const auto& c : t.chunks) {
      // An empty piece is skipped before the comma is placed, otherwise the joined text would hold
      // a stray comma.
      if (c->empty()) continue;
      if (!first) out.push_back(',');
      out.append(*c);
      first = false;
    }
    if (t.close) out.push_back(t.close);
  }
  out.push_back('}');
}

size_t RowChunks::_locate(size_t pos) {
  if (_starts_stale) {
    _starts.resize(_chunks.size());
    size_t at = 0;
    for (size_t i = 0; i < _chunks.size(); ++i) {
      _starts[i] = at;
      at += _chunks[i].count;
    }
    _starts_stale = false;
  }
  // The chunk sought is the last one starting at or before pos: with starts 0, 48 and 96, row 50
  // gives the third entry, and one step back is chunk 1. A position past the end falls to the last
  // chunk.
  auto it = std::upper_bound(_starts.begin(), _starts.end(), pos);
  return it == _starts.begin() ? 0 : static_cast<size_t>(it - _starts.begin()) - 1;
}

void RowChunks::touched(size_t pos) {
  if (_whole || _chunks.empty()) return;
  _chunks[_locate(pos)].text.reset();
}

void RowChunks::appended() {
  if (_whole) return;
  if (_chunks.empty() || _chunks.back().count >= CHUNK_ROWS) {
    _chunks.push_back({});
    _starts_stale = true;
  }
  // Growing the last chunk moves no chunk's start, so the starts stay valid here.
  _chunks.back().count += 1;
  _chunks.back().text.reset();
}

void RowChunks::erased(size_t pos) {
  if (_whole || _chunks.empty()) return;
  const size_t c = _locate(pos);
  Chunk& ch = _chunks[c];
  if (ch.count == 0) return invalidate();
  ch.count -= 1;
  ch.text.reset();
  // An emptied chunk is removed, so chunks in the list normally hold at least one row.
  if (ch.count == 0) _chunks.erase(_chunks.begin() + static_cast<std::ptrdiff_t>(c));
  _starts_stale = true;
}

void RowChunks::inserted(size_t pos) {
  if (_whole) return;
  if (_chunks.empty()) return appended();
  Chunk& ch = _chunks[_locate(pos)];
  ch.count += 1;
  ch.text.reset();
  _starts_stale = true;
}

namespace {

// Rows [from, from + n) of an object or array, joined by commas.
std::string encode_rows(const Json& table, size_t from, size_t n) {
  std::string out;
  if (table.is_object()) {
    const auto& obj = table.get_ref<const Json::object_t&>();
    for (size_t i = from; i < from + n; ++i) {
      const auto& [k, v] = *(obj.begin() + static_cast<std::ptrdiff_t>(i));
      if (i != from) out.push_back(',');
      append_json_key(k, out);
      out += engine::dump_json(v);
    }
  } else {
    const auto& arr = table.get_ref<const Json::array_t&>();
    for (size_t i = from; i < from + n; ++i) {
      if (i != from) out.push_back(',');
      out += engine::dump_json(arr[i]);
    }
  }
  return out;
}

}  // namespace

size_t RowChunks::image(const Json& table, DbImage::Table& out) {
  const size_t n = table.size();
  size_t total = 0;
  for (const auto& c : _chunks) total += c.count;
  // A differing row count reveals an unreported insertion or removal, but an edit in place does
  // not show here and must be reported.
  if (_whole || total != n) {
    // The positions are unknown: the rows are cut into fresh chunks and all encoded.
    _chunks.assign((n + CHUNK_ROWS - 1) / CHUNK_ROWS, Chunk{});
    // 100 rows give chunks of 48, 48 and 4.
    for (size_t i = 0; i < _chunks.size(); ++i)
      _chunks[i].count = std::min(CHUNK_ROWS, n - i * CHUNK_ROWS);
    _whole = false;
    _starts_stale = true;
  }
  size_t encoded = 0;
  std::vector<Chunk> next;
  next.reserve(_chunks.size());
  size_t pos = 0;
  for (auto& c : _chunks) {
    const size_t count = c.count;
    if (!c.text && count > 2 * CHUNK_ROWS) {
      // A chunk grown by insertions is cut back to the usual size.
      for (size_t at = 0; at < count; at += CHUNK_ROWS) {
        const size_t k = std::min(CHUNK_ROWS, count - at);
        next.push_back({k, std::make_shared<const std::string>(encode_rows(table, pos + at, k))});
      }
      encoded += count;
      _starts_stale = true;
    } else {
      if (!c.text) {
        c.text = std::make_shared<const std::string>(encode_rows(table, pos, count));
        encoded += count;
      }
      next.push_back(std::move(c));
    }
    pos += count;
  }
  _chunks = std::move(next);
  out.chunks.reserve(out.chunks.size() + _chunks.size());
  // The text is shared, not copied. A later change only drops this class's pointer, so an image
  // already handed out keeps its content.
  for (const auto& c : _chunks) out.chunks.push_back(c.text);
  return encoded;
}

}  // namespace tumblo::server
