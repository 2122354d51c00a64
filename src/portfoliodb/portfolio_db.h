#pragma once
// The portfolio database: an SQLite file beside the program holding the trade table `MyPortfolio`
// (one row per order) and the picture table `Portfolio_Profile` (one row per saved chart). One
// connection and one shared recordset serve the whole program (`PortfolioDb`).
//
// Values always travel as bound parameters, never inside statement texts. Every failure is a
// RuntimeError: SQLite's result code and message for the database's own failures, and these
// numbers for misuse of the objects:
//   3704 the connection or recordset is closed      3705 the recordset is already open
//   3021 no current row (end of file)               3265 no field with that position
//     94 a Null read where a value is needed          13 a value of the wrong kind
//      6 a number beyond the range of a 32-bit float
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"

struct sqlite3;

namespace ml {

class RecordsetScope;
class RuntimeError;

// Writes a date (YYYYMMDD) as the user's short date text; the program passes its DateText with
// the user's locale. Without one, dates read as text come out as yyyy-MM-dd.
using DateTextFn = std::function<std::string(DateNumber)>;

// One typed value: a statement parameter or a field of a recordset row.
class DbValue {
 public:
  enum class Kind { Null, Number, Text, Date };

  DbValue() = default; // Null
  static DbValue Null() { return DbValue(); }
  static DbValue Number(double value);
  static DbValue Text(std::string value);
  static DbValue Date(DateNumber value); // stored so that dates sort by time

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  double AsNumber() const;           // Number only; otherwise 94 (Null) or 13
  const std::string& AsText() const; // Text only; otherwise 94 (Null) or 13
  DateNumber AsDate() const;         // Date only; otherwise 94 (Null) or 13

  // The value as text: a text as stored, a number as its shortest decimal text with "." ("-1",
  // "12.5"; at most seven significant digits for a value that is a 32-bit float), a date through
  // dateText. Null: 94.
  std::string ToText(const DateTextFn& dateText) const;
  // The value as a 32-bit float: numbers only. Null: 94; text or date: 13; beyond range: 6.
  float ToFloat() const;

  bool operator==(const DbValue&) const = default;

 private:
  Kind kind_ = Kind::Null;
  double number_ = 0;
  std::string text_;
  DateNumber date_ = 0;
};

// A column name and the value a row receives for it.
struct ColumnValue {
  std::string column;
  DbValue value;
};

// The connection to the database file. Closed until OpenConnection succeeds; statements on a
// closed connection fail with 3704. Closing (or destroying) it releases the file.
class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  void Close() noexcept;
  // The database file of the last OpenConnection, whether it opened or not; "" before any.
  const std::string& Path() const { return path_; }

  // The date writer that recordsets opened over this connection use for dates read as text.
  void SetDateText(DateTextFn dateText) { dateText_ = std::move(dateText); }
  const DateTextFn& DateText() const { return dateText_; }

  sqlite3* Handle() const { return db_; } // for this module and its tests

 private:
  friend void OpenConnection(Connection&, const std::string&, bool, const std::string&);
  friend void OpenConnection(Connection&, const std::string&, bool, const std::string&, DateTextFn);
  sqlite3* db_ = nullptr;
  std::string path_;
  DateTextFn dateText_;
};

// The rows of one query, all read when it opens (a client-side cursor): an exact record count at
// once, end of file, moving to the first row again, fields by position (0 first) that may be Null.
// A recordset holds one query at a time.
class Recordset {
 public:
  bool IsOpen() const { return open_; }
  // Forgets the rows; closing a closed recordset does nothing.
  void Close() noexcept;

  int32_t RecordCount() const; // 3704 when closed
  bool Eof() const;            // true past the last row (at once for no rows); 3704 when closed
  void MoveFirst();            // 3704 when closed
  void MoveNext();             // 3021 when already at the end
  int FieldCount() const;      // 3704 when closed
  // Field index of the current row. 3021 at the end of file, 3265 for a position out of range.
  const DbValue& Field(int index) const;
  // Field index as text (dates through the connection's date writer) or as a 32-bit float; the
  // conversion failures of DbValue::ToText and DbValue::ToFloat.
  std::string FieldText(int index) const;
  float FieldFloat(int index) const;

 private:
  friend RecordsetScope OpenRecordset(Recordset&, Connection&, std::string_view);
  bool open_ = false;
  std::vector<std::vector<DbValue>> rows_;
  int fieldCount_ = 0;
  std::size_t position_ = 0;
  DateTextFn dateText_;
};

// Keeps a recordset open for one query and closes it when it goes out of scope, on every path
// out of the query (return or exception).
class [[nodiscard]] RecordsetScope {
 public:
  explicit RecordsetScope(Recordset& rs) : rs_(&rs) {}
  ~RecordsetScope() {
    if (rs_) rs_->Close();
  }
  RecordsetScope(RecordsetScope&& other) noexcept : rs_(other.rs_) { other.rs_ = nullptr; }
  RecordsetScope& operator=(RecordsetScope&&) = delete;
  RecordsetScope(const RecordsetScope&) = delete;
  RecordsetScope& operator=(const RecordsetScope&) = delete;

 private:
  Recordset* rs_;
};

// The one connection and the one recordset of the program, shared by every statement.
struct PortfolioDb {
  ::ml::Connection Connection;
  ::ml::Recordset Recordset;

  // The shut-down's release: the connection first, then the recordset; the next use of either
  // finds a fresh closed object.
  void Release() noexcept;
  // A fresh closed recordset for the next query.
  void ReleaseRecordset() noexcept { Recordset.Close(); }
};

// The database file's name in the program's folder.
inline constexpr const char* kPortfolioDbFileName = "Portfolio.db";
// The tables.
inline constexpr const char* kTradeTable = "MyPortfolio";
inline constexpr const char* kProfileTable = "Portfolio_Profile";

// Opens conn on the database file at path (UTF-8). A missing file is created with both tables;
// an existing file is opened as it is (an empty one receives the two tables). A file that is
// locked by another program makes statements wait a short while, then fail with SQLite's "database
// is locked"; a read-only file opens and fails at the first write. SQLite files have no password:
// usePassword true fails (password is not looked at otherwise). On failure conn stays closed.
// The connection takes the date writer dateText (see Connection::SetDateText).
void OpenConnection(Connection& conn, const std::string& path, bool usePassword,
                    const std::string& password);
void OpenConnection(Connection& conn, const std::string& path, bool usePassword,
                    const std::string& password, DateTextFn dateText);

// Opens conn again on the file of its last OpenConnection when it is closed: a file that was
// locked by another program or unreadable then may be usable now. An open connection is left as
// it is. A connection never opened fails with 3704; a failing opening fails as OpenConnection does
// (the database's code and reason, "database is locked") and leaves conn closed. Every user of the
// program's connection calls it before its statements.
void Reconnect(Connection& conn);
// What the user is told when the file of conn cannot be opened again:
// "The portfolio database C:\...\Portfolio.db cannot be opened: database is locked".
std::string NotOpenedMessage(const Connection& conn, const RuntimeError& e);

// Opens rs on the query sql over conn and reads all its rows. rs already open: 3705, and rs stays
// as it was. Closed conn: 3704. A failing query leaves rs closed. The returned scope closes rs.
RecordsetScope OpenRecordset(Recordset& rs, Connection& conn, std::string_view sql);

// Inserts one row into table: each column receives its bound value. Table and column names are
// quoted as names (a name given in brackets, "[Profile Name]", loses them first). The row is
// written whole or not at all.
void InsertRow(Connection& conn, std::string_view table, const std::vector<ColumnValue>& row);
// The same as InsertRow; the picture rows of Portfolio_Profile go through it.
void InsertRecord(Connection& conn, std::string_view table, const std::vector<ColumnValue>& row);

// Deletes every row of table; an empty table stays empty.
void DeleteAll(Connection& conn, std::string_view table);
// Whether DeleteAll(conn, table) can be made now, tried and undone: a transaction that takes the
// file for itself deletes every row and is rolled back, so the file stays as it was. Fails as
// DeleteAll would (3704 on a closed connection; "database is locked" when another program holds
// the file, after the short wait; a read-only file, a missing table).
void CheckDeleteAll(Connection& conn, std::string_view table);

} // namespace ml
