#include "portfoliodb/portfolio_db.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "common/conversions.h"
#include "common/runtime_error.h"

namespace ml {

namespace {

// A locked file makes a statement retry for this long before it fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 3000;

// The trade table's columns in the order every insert names them. ActDate holds the date number
// YYYYMMDD (declared DATE, so it reads back as a date and sorts by time); prices, money, volumes
// and points are REAL. A REAL could keep every 32-bit float exactly, but the order rules store
// each book figure rounded to seven significant digits, halves to even (12,345,678 is stored as
// 12,345,680): a row holds the figure's decimal text, not the float's binary tail.
constexpr const char* kCreateSchema =
    "CREATE TABLE \"MyPortfolio\" ("
    "\"Profile\" INTEGER, \"Symbol\" TEXT, \"SymbolInterval\" INTEGER, \"ActDate\" DATE, "
    "\"ActTime\" TEXT, \"MarketPrice\" REAL, \"Position\" TEXT, \"LAvgPrice\" REAL, "
    "\"LAmount\" REAL, \"Loffset\" INTEGER, \"LAccum\" REAL, \"LUnrealised\" REAL, "
    "\"LRealised\" REAL, \"SAvgPrice\" REAL, \"SAmount\" REAL, \"Soffset\" INTEGER, "
    "\"SAccum\" REAL, \"SUnrealised\" REAL, \"SRealised\" REAL, \"BalancePoint\" REAL, "
    "\"Commission\" REAL, \"Portfolio\" REAL);"
    "CREATE TABLE \"Portfolio_Profile\" ("
    "\"Profile Name\" TEXT, \"Start Period\" TEXT, \"End Period\" TEXT);";

[[noreturn]] void ThrowSqlite(sqlite3* db, int rc) {
  // Without a handle (out of memory on open) only the code's own text is known.
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int code = db ? sqlite3_errcode(db) : rc;
  if (code == SQLITE_OK) code = rc; // errmsg of a finished statement may already be reset
  throw RuntimeError(code, msg ? msg : "unknown database error");
}

void RequireOpen(const Connection& conn) {
  if (!conn.IsOpen()) err::ThrowObjectClosed();
}

// A statement that is finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    const char* end = sql.data() + sql.size();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) ThrowSqlite(db, rc);
    if (!stmt_) throw RuntimeError(SQLITE_MISUSE, "the statement text holds no statement");
    // One statement per call: a second one would silently not run. Blanks and comments may follow.
    if (tail && tail < end) {
      sqlite3_stmt* next = nullptr;
      rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
      bool more = rc != SQLITE_OK || next != nullptr;
      sqlite3_finalize(next);
      if (more) {
        sqlite3_finalize(std::exchange(stmt_, nullptr));
        throw RuntimeError(SQLITE_MISUSE, "the statement text holds more than one statement");
      }
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

  void Bind(int index, const DbValue& value) {
    int rc = SQLITE_OK;
    switch (value.kind()) {
      case DbValue::Kind::Null:
        rc = sqlite3_bind_null(stmt_, index);
        break;
      case DbValue::Kind::Number:
        rc = sqlite3_bind_double(stmt_, index, value.AsNumber());
        break;
      case DbValue::Kind::Date:
        rc = sqlite3_bind_int64(stmt_, index, value.AsDate());
        break;
      case DbValue::Kind::Text: {
        const std::string& t = value.AsText();
        rc = sqlite3_bind_text64(stmt_, index, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
  }

  // Runs a statement that gives no rows.
  void Run() {
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) ThrowSqlite(db_, rc);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A table or column name as an SQL name: brackets around it are dropped, then it is put in
// double quotes with any double quote inside doubled, so a name can never end the statement.
std::string QuoteName(std::string_view name) {
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  if (name.empty()) throw RuntimeError(SQLITE_ERROR, "a table or column name is empty");
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string IsoDate(DateNumber d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, (d / 100) % 100, d % 100);
  return buf;
}

bool IsDateColumn(sqlite3_stmt* stmt, int col) {
  const char* decl = sqlite3_column_decltype(stmt, col);
  return decl && sqlite3_stricmp(decl, "DATE") == 0;
}

DbValue ReadColumn(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
      return DbValue::Null();
    case SQLITE_INTEGER: {
      sqlite3_int64 v = sqlite3_column_int64(stmt, col);
      if (IsDateColumn(stmt, col) && v >= std::numeric_limits<DateNumber>::min() &&
          v <= std::numeric_limits<DateNumber>::max()) {
        return DbValue::Date(static_cast<DateNumber>(v));
      }
      return DbValue::Number(static_cast<double>(v));
    }
    case SQLITE_FLOAT:
      return DbValue::Number(sqlite3_column_double(stmt, col));
    default: {
      const unsigned char* t = sqlite3_column_text(stmt, col);
      int n = sqlite3_column_bytes(stmt, col);
      return DbValue::Text(t ? std::string(reinterpret_cast<const char*>(t), n) : std::string());
    }
  }
}

void InsertInto(Connection& conn, std::string_view table, const std::vector<ColumnValue>& row) {
  RequireOpen(conn);
  if (row.empty()) throw RuntimeError(SQLITE_ERROR, "a row to insert names no column");
  std::string sql = "INSERT INTO " + QuoteName(table) + " (";
  std::string params;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) {
      sql += ", ";
      params += ", ";
    }
    sql += QuoteName(row[i].column);
    params += "?" + std::to_string(i + 1);
  }
  sql += ") VALUES (" + params + ")";
  Statement st(conn.Handle(), sql);
  for (std::size_t i = 0; i < row.size(); ++i) st.Bind(static_cast<int>(i + 1), row[i].value);
  st.Run();
}

[[noreturn]] void ThrowKind(const DbValue& v) {
  if (v.IsNull()) err::ThrowInvalidUseOfNull();
  err::ThrowTypeMismatch();
}

} // namespace

// DbValue

DbValue DbValue::Number(double value) {
  DbValue v;
  v.kind_ = Kind::Number;
  v.number_ = value;
  return v;
}

DbValue DbValue::Text(std::string value) {
  DbValue v;
  v.kind_ = Kind::Text;
  v.text_ = std::move(value);
  return v;
}

DbValue DbValue::Date(DateNumber value) {
  DbValue v;
  v.kind_ = Kind::Date;
  v.date_ = value;
  return v;
}

double DbValue::AsNumber() const {
  if (kind_ != Kind::Number) ThrowKind(*this);
  return number_;
}

const std::string& DbValue::AsText() const {
  if (kind_ != Kind::Text) ThrowKind(*this);
  return text_;
}

DateNumber DbValue::AsDate() const {
  if (kind_ != Kind::Date) ThrowKind(*this);
  return date_;
}

std::string DbValue::ToText(const DateTextFn& dateText) const {
  switch (kind_) {
    case Kind::Text:
      return text_;
    case Kind::Date:
      return dateText ? dateText(date_) : IsoDate(date_);
    case Kind::Number: {
      // The columns keep 32-bit floats; such a value is written as the float it is (0.1, not
      // 0.10000000149011612), any other with the digits a double needs.
      float f = static_cast<float>(number_);
      if (std::isfinite(number_) && static_cast<double>(f) == number_) {
        return FloatText(f, NumberSeparators{});
      }
      return DoubleText(number_, NumberSeparators{});
    }
    case Kind::Null:
      break;
  }
  ThrowKind(*this);
}

float DbValue::ToFloat() const {
  if (kind_ != Kind::Number) ThrowKind(*this);
  float f = static_cast<float>(number_);
  if (!std::isfinite(f) && std::isfinite(number_)) {
    err::ThrowOverflow();
  }
  return f;
}

// Connection

Connection::~Connection() { Close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      dateText_(std::move(other.dateText_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
    dateText_ = std::move(other.dateText_);
  }
  return *this;
}

void Connection::Close() noexcept {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void OpenConnection(Connection& conn, const std::string& path, bool usePassword,
                    const std::string& password) {
  OpenConnection(conn, path, usePassword, password, conn.DateText());
}

void OpenConnection(Connection& conn, const std::string& path, bool usePassword,
                    const std::string& password, DateTextFn dateText) {
  conn.Close();
  conn.path_ = path;
  conn.dateText_ = std::move(dateText);
  if (usePassword) {
    throw RuntimeError(SQLITE_AUTH, "the portfolio database cannot be opened with a password");
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Everything below closes the handle again on failure, so a failed opening leaves no file lock.
  struct Guard {
    sqlite3*& db;
    ~Guard() {
      if (db) sqlite3_close_v2(db);
    }
  } guard{db};
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  // Reading the schema is also what tells a file that is no database from a good one.
  bool empty;
  {
    Statement st(db, "SELECT count(*) FROM sqlite_master");
    rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) ThrowSqlite(db, rc);
    empty = sqlite3_column_int64(st.get(), 0) == 0;
  }
  if (empty) {
    // Both tables or neither: a failure part way leaves the file empty for the next attempt.
    char* msg = nullptr;
    std::string script = std::string("BEGIN IMMEDIATE;") + kCreateSchema + "COMMIT;";
    rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
      std::string text = msg ? msg : sqlite3_errstr(rc);
      int code = sqlite3_errcode(db);
      sqlite3_free(msg);
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw RuntimeError(code != SQLITE_OK ? code : rc, text);
    }
  }
  conn.db_ = std::exchange(db, nullptr);
}

void Reconnect(Connection& conn) {
  if (conn.IsOpen()) return;
  if (conn.Path().empty()) err::ThrowObjectClosed();
  const std::string path = conn.Path();
  OpenConnection(conn, path, false, "");
}

std::string NotOpenedMessage(const Connection& conn, const RuntimeError& e) {
  return "The portfolio database " + conn.Path() + " cannot be opened: " + e.Description();
}

// Recordset

void Recordset::Close() noexcept {
  open_ = false;
  rows_.clear();
  fieldCount_ = 0;
  position_ = 0;
  dateText_ = nullptr;
}

namespace {
void RequireOpen(bool open) {
  if (!open) err::ThrowObjectClosed();
}
} // namespace

int32_t Recordset::RecordCount() const {
  RequireOpen(open_);
  return static_cast<int32_t>(rows_.size());
}

bool Recordset::Eof() const {
  RequireOpen(open_);
  return position_ >= rows_.size();
}

void Recordset::MoveFirst() {
  RequireOpen(open_);
  position_ = 0;
}

void Recordset::MoveNext() {
  if (Eof()) {
    err::ThrowNoCurrentRecord();
  }
  ++position_;
}

int Recordset::FieldCount() const {
  RequireOpen(open_);
  return fieldCount_;
}

const DbValue& Recordset::Field(int index) const {
  if (Eof()) {
    err::ThrowNoCurrentRecord();
  }
  if (index < 0 || index >= fieldCount_) {
    err::ThrowItemNotFound();
  }
  return rows_[position_][static_cast<std::size_t>(index)];
}

std::string Recordset::FieldText(int index) const { return Field(index).ToText(dateText_); }

float Recordset::FieldFloat(int index) const { return Field(index).ToFloat(); }

RecordsetScope OpenRecordset(Recordset& rs, Connection& conn, std::string_view sql) {
  if (rs.open_) err::ThrowObjectOpen();
  RequireOpen(conn);
  Statement st(conn.Handle(), sql);
  sqlite3_stmt* stmt = st.get();
  int columns = sqlite3_column_count(stmt);
  std::vector<std::vector<DbValue>> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<DbValue> row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(ReadColumn(stmt, c));
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) ThrowSqlite(conn.Handle(), rc);
  rs.rows_ = std::move(rows);
  rs.fieldCount_ = columns;
  rs.position_ = 0;
  rs.dateText_ = conn.DateText();
  rs.open_ = true;
  return RecordsetScope(rs);
}

void InsertRow(Connection& conn, std::string_view table, const std::vector<ColumnValue>& row) {
  InsertInto(conn, table, row);
}

void InsertRecord(Connection& conn, std::string_view table, const std::vector<ColumnValue>& row) {
  InsertInto(conn, table, row);
}

void DeleteAll(Connection& conn, std::string_view table) {
  RequireOpen(conn);
  Statement st(conn.Handle(), "DELETE FROM " + QuoteName(table));
  st.Run();
}

void CheckDeleteAll(Connection& conn, std::string_view table) {
  RequireOpen(conn);
  sqlite3* db = conn.Handle();
  // An exclusive transaction waits for every other reader and writer of the file as the
  // emptying's own commit would, and the delete inside it meets what the statement would meet.
  struct Rollback {
    sqlite3* db;
    ~Rollback() {
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  } rollback{db};
  const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
  Statement st(db, "DELETE FROM " + QuoteName(table));
  st.Run();
}

void PortfolioDb::Release() noexcept {
  Connection.Close();
  Recordset.Close();
}

} // namespace ml
