#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/json.hpp"

namespace tumblo::server {

/// Appends `key` as JSON text and ":" to `out` (the start of an object's member).
void append_json_key(const std::string& key, std::string& out);

/// The text of one database write as immutable pieces: the loop builds it from encoded row
/// chunks it keeps between writes, the writer thread joins the pieces. Nothing in it points
/// into the live database.
struct DbImage {
  /// One top-level table: `head` (`"key":{` with a leading comma after the first table),
  /// its chunks of rows joined by commas, then `close` ('}' or ']'; 0 when `head` holds the
  /// whole value).
  struct Table {
    std::string head;                                         ///< Text before the rows.
    std::vector<std::shared_ptr<const std::string>> chunks;   ///< Rows, several per chunk.
    char close = 0;                                           ///< Closing bracket, or 0.
  };
  /// The tables in file order.
  std::vector<Table> tables;
  /// The whole JSON text (replacing `out`'s content, keeping its room).
  void assemble(std::string& out) const;
};

/// Encoded rows of one table (an object's members or an array's elements), kept in chunks of
/// consecutive rows so that a write encodes again only the chunks whose rows may have changed.
/// The table's owner reports every change by position; anything it cannot name is `invalidate`.
class RowChunks {
 public:
  /// Rows a chunk is built with.
  static constexpr size_t CHUNK_ROWS = 48;

  /// Every row must be encoded again at the next image.
  void invalidate() { _whole = true; }
  /// Row `pos` may have changed.
  void touched(size_t pos);
  /// A row was added at the end.
  void appended();
  /// Row `pos` was removed.
  void erased(size_t pos);
  /// A row was inserted at `pos`.
  void inserted(size_t pos);
  /// Brings the chunks up to date with `table` (an object or array) and adds them to `out`;
  /// returns how many rows it encoded.
  size_t image(const engine::Json& table, DbImage::Table& out);

 private:
  struct Chunk {
    size_t count = 0;
    std::shared_ptr<const std::string> text;  // null: encode again
  };
  size_t _locate(size_t pos);

  std::vector<Chunk> _chunks;
  std::vector<size_t> _starts;
  bool _starts_stale = true;
  bool _whole = true;
};

}  // namespace tumblo::server
