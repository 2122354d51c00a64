/*
 * Checks the portfolio database module against real SQLite files. It covers the DbValue
 * conversions, the creation and opening of the file, values bound into statements, the client-side
 * recordset and its scope, and failures from locks, read-only files and bad statements. Most tests
 * use the DbTest fixture's db, path and dir with helpers such as Insert, Count and Open, and
 * ErrorOf compares a failure by its RuntimeError number. Locks come from a second raw sqlite3
 * connection on the same file that begins a transaction; each test rolls it back before writing
 * again. WritesRefused keeps a file unwritable even for an account that could override its
 * permission bits.
 */
#include "portfoliodb/portfolio_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/runtime_error.h"
#include "common/test_support.h"
#include "portfoliodb/portfolio_db_test_support.h"

namespace ml {
namespace {

using test::DbTest;
using test::ErrorOf;
using test::Trade;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs sql on the shared recordset and collects one field of every row as text. The scope q closes
// the recordset on return, so the next call can open it again. A Null field fails through
// FieldText with 94, and a field position beyond the query's columns fails with 3265.
std::vector<std::string> Strings(PortfolioDb& db, const std::string& sql, int field = 0) {
  std::vector<std::string> out;
  auto q = OpenRecordset(db.Recordset, db.Connection, sql);
  for (; !db.Recordset.Eof(); db.Recordset.MoveNext()) out.push_back(db.Recordset.FieldText(field));
  return out;
}

// The host and Windows trees link different SQLite builds; header and library must agree.
TEST(SqliteBuild, HeaderMatchesLibrary) {
  // sqlite3_libversion reports the linked library, while SQLITE_VERSION is fixed from the header
  // at compile time. A mismatch means the tree was compiled against one build and linked with
  // another.
  EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
  EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
}

TEST(DbValueTest, TextOfEachKind) {
  // The writer puts a leading D on its output, so the result shows the date went through it. With
  // nullptr, the yyyy-MM-dd form is used instead.
  DateTextFn dashes = [](DateNumber d) { return "D" + std::to_string(d); };
  EXPECT_EQ(DbValue::Text("O'Neil").ToText(dashes), "O'Neil");
  EXPECT_EQ(DbValue::Date(20051107).ToText(dashes), "D20051107");
  EXPECT_EQ(DbValue::Date(20051107).ToText(nullptr), "2005-11-07");
  struct Case {
    double number;
    const char* text;
  };
  // The float cases pin the seven-digit rule. The float nearest 0.1 must read "0.1", not its
  // longer double expansion. The float for 1234567.9 is 1234567.875 (floats there step by 0.125),
  // which rounds to 1234568 at seven significant digits.
  for (const Case& c :
       {Case{-1, "-1"}, Case{0, "0"}, Case{12.5, "12.5"}, Case{static_cast<float>(0.1), "0.1"},
        Case{0.1, "0.1"}, Case{static_cast<float>(1234567.9), "1234568"}}) {
    EXPECT_EQ(DbValue::Number(c.number).ToText(nullptr), c.text) << c.number;
  }
}

TEST(DbValueTest, ConversionFailures) {
  // A Null read gives 94 whatever the target, and a text or date gives the type-mismatch number.
  // 1e300 lies far beyond the largest float, so it overflows. -3.25 is exact in a float, so plain
  // equality holds.
  EXPECT_EQ(ErrorOf([] { DbValue().ToText(nullptr); }), 94);
  EXPECT_EQ(ErrorOf([] { DbValue().ToFloat(); }), 94);
  EXPECT_EQ(ErrorOf([] { DbValue::Text("1").ToFloat(); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { DbValue::Date(20051107).ToFloat(); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { DbValue::Number(1e300).ToFloat(); }), err::kOverflow);
  EXPECT_EQ(DbValue::Number(-3.25).ToFloat(), -3.25f);
}

TEST_F(DbTest, MissingFileIsCreatedWithBothTables) {
  // The fixture's opening of a missing file at path must have created it; the table list comes
  // from sqlite_master, sorted by name.
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_THAT(Strings(db, "select name from sqlite_master where type = 'table' order by name"),
              ElementsAre("MyPortfolio", "Portfolio_Profile"));
  EXPECT_THAT(Strings(db, "pragma table_info(MyPortfolio)", 1),
              ElementsAre("Profile", "Symbol", "SymbolInterval", "ActDate", "ActTime",
                          "MarketPrice", "Position", "LAvgPrice", "LAmount", "Loffset", "LAccum",
                          "LUnrealised", "LRealised", "SAvgPrice", "SAmount", "Soffset", "SAccum",
                          "SUnrealised", "SRealised", "BalancePoint", "Commission", "Portfolio"));
  EXPECT_THAT(Strings(db, "pragma table_info(Portfolio_Profile)", 1),
              ElementsAre("Profile Name", "Start Period", "End Period"));
}

TEST_F(DbTest, ExistingFileIsOpenedAsItIs) {
  Insert(Trade{});
  // The row inserted before Open is still counted, so the existing file was reused and not
  // recreated.
  Open(test::MonthFirst);
  EXPECT_EQ(Count("MyPortfolio"), 1);

  // A file made by someone else keeps exactly its own tables.
  db.Release();
  std::string other = (dir.Path() / "other.db").string();
  {
    sqlite3* raw = nullptr;
    // A raw connection builds a file holding only a one-column MyPortfolio. OpenConnection must
    // neither add Portfolio_Profile nor alter that table.
    ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "create table MyPortfolio (Symbol TEXT); insert into MyPortfolio "
                           "values ('OLD')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  OpenConnection(db.Connection, other, false, "");
  EXPECT_THAT(Strings(db, "select name from sqlite_master"), ElementsAre("MyPortfolio"));
  EXPECT_THAT(Strings(db, "select Symbol from MyPortfolio"), ElementsAre("OLD"));
}

TEST_F(DbTest, FolderNameBeyondAscii) {
  db.Release();
  // The folder name holds non-ASCII letters. u8string gives its UTF-8 bytes, which reach
  // OpenConnection unchanged inside a std::string.
  std::filesystem::path folder =
      dir.Path() / std::u8string(u8"Portf\u00f6ljer \u0e1e\u0e2d\u0e23\u0e4c\u0e15");
  std::filesystem::create_directories(folder);
  std::u8string file = (folder / kPortfolioDbFileName).u8string();
  OpenConnection(db.Connection, std::string(file.begin(), file.end()), false, "");
  Insert(Trade{});
  db.Release();
  // The file is looked up through the path object, so the UTF-8 bytes given to OpenConnection must
  // have named this same folder.
  EXPECT_TRUE(std::filesystem::exists(folder / kPortfolioDbFileName));
}

TEST_F(DbTest, FailedOpeningLeavesTheConnectionClosed) {
  db.Release();
  std::string notDb = (dir.Path() / "notes.db").string();
  // notDb holds plain text and is no database file; noFolder names a file in a folder that does
  // not exist.
  std::ofstream(notDb) << "These are not the pages of a database file, only some plain text.\n";
  std::string noFolder = (dir.Path() / "missing" / "Portfolio.db").string();

  struct Case {
    std::string path;
    bool usePassword;
    int number;
  };
  // A missing folder cannot receive a new file, a text file is rejected as no database, and a good
  // file still fails when a password is asked for.
  for (const Case& c : {Case{noFolder, false, SQLITE_CANTOPEN}, Case{notDb, false, SQLITE_NOTADB},
                        Case{path, true, SQLITE_AUTH}}) {
    EXPECT_EQ(ErrorOf([&] { OpenConnection(db.Connection, c.path, c.usePassword, "secret"); }),
              c.number)
        << c.path;
    EXPECT_FALSE(db.Connection.IsOpen());
    // Every statement on the closed connection fails the same way.
    EXPECT_EQ(ErrorOf([&] { InsertRow(db.Connection, kTradeTable, test::TradeRow({})); }), 3704);
    EXPECT_EQ(ErrorOf([&] { DeleteAll(db.Connection, kTradeTable); }), 3704);
    // OpenConnection threw, so OpenRecordset must throw 3704 before any scope exists, and the
    // recordset stays closed.
    EXPECT_EQ(ErrorOf([&] { auto q = OpenRecordset(db.Recordset, db.Connection, "select 1"); }),
              3704);
    EXPECT_FALSE(db.Recordset.IsOpen());
  }
  // The failed attempts left nothing behind that blocks the next good opening.
  EXPECT_FALSE(std::filesystem::exists(noFolder));
  OpenConnection(db.Connection, path, false, "");
  EXPECT_TRUE(db.Connection.IsOpen());
}

TEST_F(DbTest, TypedValuesComeBackUnchanged) {
  Trade t;
  t.symbol = "O'REILLY";
  t.time = "09:05:00";
  t.price = 12.35;
  t.position = "Offset Short";
  t.lAvgPrice = 0.1f;
  t.sAccum = 1234567.9f;
  t.sRealised = -0.3f;
  t.commission = 6.3f;
  t.portfolio = 16777217.0f; // no float: stored as the float it became
  Insert(t);

  // The fields are selected in this order, so the positions below follow this list, not the
  // table's column order.
  auto q = OpenRecordset(db.Recordset, db.Connection,
                         "select Symbol, SymbolInterval, ActDate, ActTime, MarketPrice, Position, "
                         "LAvgPrice, SAccum, SRealised, Commission, Portfolio from MyPortfolio");
  Recordset& rs = db.Recordset;
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Field(0), DbValue::Text("O'REILLY"));
  EXPECT_EQ(rs.FieldText(1), "-1");
  EXPECT_EQ(rs.Field(2), DbValue::Date(20051107));
  // Field(2) is compared as the stored date kind, while FieldText renders it through the fixture's
  // date writer.
  EXPECT_EQ(rs.FieldText(2), "11/7/2005");
  EXPECT_EQ(rs.FieldText(3), "09:05:00");
  // The price is compared as a double; the float columns come back through FieldFloat equal to the
  // floats they were set from.
  EXPECT_EQ(rs.Field(4).AsNumber(), 12.35);
  EXPECT_EQ(rs.FieldText(5), "Offset Short");
  EXPECT_EQ(rs.FieldFloat(6), 0.1f);
  EXPECT_EQ(rs.FieldFloat(7), 1234567.9f);
  EXPECT_EQ(rs.FieldFloat(8), -0.3f);
  EXPECT_EQ(rs.FieldFloat(9), 6.3f);
  // 16777217 is 2^24 + 1; above 2^24 floats step by 2, so the value became 16777216 and reads back
  // as such.
  EXPECT_EQ(rs.FieldFloat(10), 16777216.0f);
}

TEST_F(DbTest, ValuesNeverChangeTheStatement) {
  Trade t;
  // The symbol carries a quote and a second statement. As a bound value it is stored as plain
  // text, and the table survives.
  t.symbol = "X'); DROP TABLE MyPortfolio; --";
  Insert(t);
  std::string file = "C:\\Charts\\Bob's \"best\" chart.bmp";
  // Column names are given with and without brackets. Both forms must name the same columns, which
  // the reads below confirm.
  InsertRecord(db.Connection, kProfileTable,
               {{"[Profile Name]", DbValue::Text(file)},
                {"[Start Period]", DbValue::Text("01/01/06")},
                {"End Period", DbValue::Text("01/01/07")}});

  EXPECT_THAT(Strings(db, "select Symbol from MyPortfolio"), ElementsAre(t.symbol));
  EXPECT_THAT(Strings(db, "select [Profile Name] from Portfolio_Profile"), ElementsAre(file));
  EXPECT_THAT(Strings(db, "select [End Period] from Portfolio_Profile"), ElementsAre("01/01/07"));
}

TEST_F(DbTest, FailingInsertWritesNothing) {
  auto row = test::TradeRow({});
  auto withUnknown = row;
  // Volume is no column of MyPortfolio. SQLite rejects the whole statement with SQLITE_ERROR and
  // names the column in its message.
  withUnknown.push_back({"Volume", DbValue::Number(5)});
  try {
    InsertRow(db.Connection, kTradeTable, withUnknown);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), SQLITE_ERROR);
    EXPECT_THAT(e.Description(), HasSubstr("Volume"));
  }
  EXPECT_EQ(ErrorOf([&] { InsertRow(db.Connection, "NoSuchTable", row); }), SQLITE_ERROR);
  // An empty row is refused too, and none of the three refused inserts left a row.
  EXPECT_EQ(ErrorOf([&] { InsertRow(db.Connection, kTradeTable, {}); }), SQLITE_ERROR);
  EXPECT_EQ(Count("MyPortfolio"), 0);
}

TEST_F(DbTest, DeleteAllEmptiesTheTable) {
  DeleteAll(db.Connection, kTradeTable); // empty already: nothing to do, no error
  EXPECT_EQ(Count("MyPortfolio"), 0);
  Insert(Trade{});
  Insert(Trade{});
  // The picture row shows that DeleteAll empties only the table it is given.
  InsertRecord(db.Connection, kProfileTable, {{"Profile Name", DbValue::Text("a.bmp")}});
  DeleteAll(db.Connection, kTradeTable);
  EXPECT_EQ(Count("MyPortfolio"), 0);
  EXPECT_EQ(Count("Portfolio_Profile"), 1);
  EXPECT_EQ(ErrorOf([&] { DeleteAll(db.Connection, "NoSuchTable"); }), SQLITE_ERROR);
}

TEST_F(DbTest, RecordsetMovesLikeAClientCursor) {
  for (double p : {1.0, 2.0, 3.0}) {
    Trade t;
    t.portfolio = static_cast<float>(p);
    Insert(t);
  }
  // Only Symbol is set, so Portfolio and ActTime read as Null for this row, which comes last by
  // rowid.
  InsertRow(db.Connection, kTradeTable, {{"Symbol", DbValue::Text("NULLS")}});
  Recordset& rs = db.Recordset;
  {
    auto q = OpenRecordset(rs, db.Connection,
                           "select Portfolio, ActTime from MyPortfolio order by rowid");
    EXPECT_TRUE(rs.IsOpen());
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.FieldCount(), 2);
    std::vector<float> seen;
    for (; !rs.Eof(); rs.MoveNext()) {
      // On the Null row, FieldText and FieldFloat fail with 94, and that row stays out of seen.
      if (rs.Field(0).IsNull()) {
        EXPECT_EQ(ErrorOf([&] { rs.FieldText(1); }), 94);
        EXPECT_EQ(ErrorOf([&] { rs.FieldFloat(0); }), 94);
      } else {
        seen.push_back(rs.FieldFloat(0));
      }
    }
    EXPECT_THAT(seen, ElementsAre(1.0f, 2.0f, 3.0f));
    // Past the last row, both moving and reading fail with 3021 until MoveFirst returns to the
    // first row.
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3021);
    EXPECT_EQ(ErrorOf([&] { rs.Field(0); }), 3021);
    rs.MoveFirst(); // read again from the start
    EXPECT_EQ(rs.FieldFloat(0), 1.0f);
    // This query has two fields, so only 0 and 1 are valid; 2 and -1 both fail with 3265.
    EXPECT_EQ(ErrorOf([&] { rs.Field(2); }), 3265);
    EXPECT_EQ(ErrorOf([&] { rs.Field(-1); }), 3265);
  }
  // Leaving the block destroyed q, which closed the recordset; any count or end-of-file test now
  // fails with 3704.
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_EQ(ErrorOf([&] { rs.RecordCount(); }), 3704);
  EXPECT_EQ(ErrorOf([&] { rs.Eof(); }), 3704);

  // A query with no matching rows opens with a count of zero and is at end of file at once.
  auto q = OpenRecordset(rs, db.Connection, "select * from MyPortfolio where Profile = 99");
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_TRUE(rs.Eof());
}

TEST_F(DbTest, OneQueryAtATime) {
  Insert(Trade{});
  Recordset& rs = db.Recordset;
  auto first = OpenRecordset(rs, db.Connection, "select Symbol from MyPortfolio");
  try {
    // OpenRecordset throws before returning, so no second scope exists whose destruction would
    // close the first query's recordset.
    auto second = OpenRecordset(rs, db.Connection, "select Position from MyPortfolio");
    FAIL() << "second query opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 3705);
  }
  // The open query is untouched by the refused one.
  ASSERT_TRUE(rs.IsOpen());
  // PTT is the symbol stored by the inserted default Trade.
  EXPECT_EQ(rs.FieldText(0), "PTT");
  // Statements still run while a query is open.
  Insert(Trade{});
  // The rows were all read when the query opened, so the later insert does not change the count.
  EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(DbTest, EveryPathOutOfAQueryClosesIt) {
  Insert(Trade{});
  Recordset& rs = db.Recordset;
  // With where 0 the query returns no rows, so Field(0) throws 3021 inside the block, and the
  // scope still closes the recordset as the exception leaves.
  EXPECT_THROW(
      {
        auto q = OpenRecordset(rs, db.Connection, "select Symbol from MyPortfolio where 0");
        rs.Field(0); // no row: fails inside the query
      },
      RuntimeError);
  EXPECT_FALSE(rs.IsOpen());

  try {
    // The unknown column fails while SQLite prepares the query. OpenRecordset throws its message
    // and leaves rs closed.
    auto q = OpenRecordset(rs, db.Connection, "select Nothing From MyPortfolio");
    FAIL() << "query opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), SQLITE_ERROR);
    EXPECT_THAT(e.Description(), HasSubstr("Nothing"));
  }
  EXPECT_FALSE(rs.IsOpen());
  // A statement SQLite cannot read fails as a whole, and a second statement in the text never runs.
  EXPECT_EQ(
      ErrorOf([&] { auto q = OpenRecordset(rs, db.Connection, "Delete * From MyPortfolio"); }),
      SQLITE_ERROR);
  // A text with a second statement is refused with SQLITE_MISUSE before anything runs, so the row
  // count stays 1.
  EXPECT_EQ(ErrorOf([&] {
              auto q = OpenRecordset(rs, db.Connection, "select 1; delete from MyPortfolio");
            }),
            SQLITE_MISUSE);
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_EQ(Count("MyPortfolio"), 1);
  {
    // A comment after the semicolon is no second statement, so this text opens normally.
    auto q = OpenRecordset(rs, db.Connection, "select Symbol from MyPortfolio; -- the symbol\n");
    EXPECT_EQ(rs.FieldText(0), "PTT");
  }
  EXPECT_FALSE(rs.IsOpen());
}

TEST_F(DbTest, LockedFileFailsInsteadOfWaitingForever) {
  Insert(Trade{});
  sqlite3* other = nullptr;
  // The second connection takes an exclusive lock. The insert waits the short while, then fails
  // with SQLITE_BUSY instead of hanging.
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    Insert(Trade{});
    FAIL() << "insert into a locked file went through";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), SQLITE_BUSY);
    EXPECT_THAT(e.Description(), HasSubstr("locked"));
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Once the other connection has rolled back and closed, inserts go through; a count of 2 shows
  // the refused insert wrote nothing.
  Insert(Trade{});
  EXPECT_EQ(Count("MyPortfolio"), 2);
}

// The emptying tried ahead: it changes nothing, and fails where the emptying would, with the
// same error, once the file is held by another connection.
TEST_F(DbTest, CheckDeleteAllTriesTheEmptyingAndUndoesIt) {
  Insert(Trade{});
  Insert(Trade{});
  CheckDeleteAll(db.Connection, kTradeTable);
  EXPECT_EQ(Count("MyPortfolio"), 2);
  EXPECT_EQ(ErrorOf([&] { CheckDeleteAll(db.Connection, "NoSuchTable"); }), SQLITE_ERROR);
  struct Holder {
    const char* name;
    const char* begin;
    bool tryTheEmptying; // each failing attempt waits for the file a while
  };
  // A reader's open transaction already keeps the file from being taken exclusively, so the check
  // fails with it as it does with an exclusive holder.
  for (const Holder& k : {Holder{"a reader", "BEGIN; SELECT count(*) FROM MyPortfolio", true},
                          Holder{"an exclusive holder", "BEGIN EXCLUSIVE", false}}) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, k.begin, nullptr, nullptr, nullptr), SQLITE_OK) << k.name;
    try {
      CheckDeleteAll(db.Connection, kTradeTable);
      ADD_FAILURE() << "the check passed while " << k.name << " held the file";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), SQLITE_BUSY) << k.name;
      EXPECT_EQ(e.Description(), "database is locked") << k.name;
    }
    // With the reader, DeleteAll itself fails the same way, so the check predicted the real
    // emptying.
    if (k.tryTheEmptying) {
      EXPECT_EQ(ErrorOf([&] { DeleteAll(db.Connection, kTradeTable); }), SQLITE_BUSY) << k.name;
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Count("MyPortfolio"), 2) << k.name;
    // No transaction is left open: the connection writes as before.
    Insert(Trade{});
    EXPECT_EQ(Count("MyPortfolio"), 3) << k.name;
    db.Connection.Close();
    OpenConnection(db.Connection, path, false, "");
    EXPECT_EQ(Count("MyPortfolio"), 3) << k.name;
    // The table goes back to two rows, so the next holder case starts as this one did.
    DeleteAll(db.Connection, kTradeTable);
    Insert(Trade{});
    Insert(Trade{});
  }
  db.Connection.Close();
  EXPECT_EQ(ErrorOf([&] { CheckDeleteAll(db.Connection, kTradeTable); }), 3704);
}

TEST_F(DbTest, ReconnectOpensTheFileOfTheFailedOpeningOnceItCanBeRead) {
  Insert(Trade{});
  db.Release();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The failed opening still records path and the day-first date writer in the closed connection;
  // Reconnect reuses both.
  EXPECT_EQ(ErrorOf([&] { OpenConnection(db.Connection, path, false, "", test::DayFirst); }),
            SQLITE_BUSY);
  ASSERT_FALSE(db.Connection.IsOpen());
  try {
    Reconnect(db.Connection);
    FAIL() << "a locked file was opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), SQLITE_BUSY);
    EXPECT_EQ(e.Description(), "database is locked");
    // The message joins the recorded path with the error's description.
    EXPECT_EQ(NotOpenedMessage(db.Connection, e),
              "The portfolio database " + path + " cannot be opened: database is locked");
  }
  EXPECT_FALSE(db.Connection.IsOpen());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  Reconnect(db.Connection);
  ASSERT_TRUE(db.Connection.IsOpen());
  EXPECT_EQ(Count("MyPortfolio"), 1);
  {
    // The date writer of the first opening stays.
    auto q = OpenRecordset(db.Recordset, db.Connection, "select ActDate from MyPortfolio");
    EXPECT_EQ(db.Recordset.FieldText(0), "7/11/2005");
  }
  sqlite3* handle = db.Connection.Handle();
  Reconnect(db.Connection); // an open connection stays as it is
  EXPECT_EQ(db.Connection.Handle(), handle);

  // A connection never opened has no recorded file, so Reconnect fails with 3704.
  Connection never;
  EXPECT_EQ(ErrorOf([&] { Reconnect(never); }), 3704);
}

// Keeps a file without write permission from being written by this process for as long as it
// lives, even where the account may write such files. Root on Linux may through one capability,
// which the process sets aside (from its effective set only, to take it up again after). Wine run
// by root lets it too; there the file is held open by a handle that lets others only read it.
class WritesRefused {
 public:
#if defined(__linux__)
  explicit WritesRefused(const std::string&) {
    // If the capability sets cannot be read, nothing changes and had_ stays false, so the
    // destructor does nothing either.
    if (syscall(SYS_capget, &header_, data_) != 0) return;
    // had_ records whether the override was effective. Only then is the set written back without
    // it, and only then does the destructor restore it.
    had_ = (data_[0].effective & kBit) != 0;
    data_[0].effective &= ~kBit;
    if (had_) syscall(SYS_capset, &header_, data_);
  }
  ~WritesRefused() {
    if (!had_) return;
    data_[0].effective |= kBit;
    syscall(SYS_capset, &header_, data_);
  }
#elif defined(_WIN32)
  explicit WritesRefused(const std::string& path) {
    // The handle is taken only while the file can still be opened for appending. _SH_DENYWR then
    // refuses other writers for as long as fd_ stays open.
    if (std::ofstream(path, std::ios::app).is_open())
      fd_ = _sopen(path.c_str(), _O_RDONLY, _SH_DENYWR);
  }
  ~WritesRefused() {
    if (fd_ >= 0) _close(fd_);
  }
#else
  explicit WritesRefused(const std::string&) {}
#endif
  WritesRefused(const WritesRefused&) = delete;
  WritesRefused& operator=(const WritesRefused&) = delete;

 private:
#if defined(__linux__)
  // kBit is CAP_DAC_OVERRIDE's bit in the first 32-bit word of each set. Version 3 uses two words,
  // and pid 0 in the header means the calling process.
  static constexpr uint32_t kBit = 1u << CAP_DAC_OVERRIDE;
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data_[_LINUX_CAPABILITY_U32S_3]{};
  bool had_ = false;
#elif defined(_WIN32)
  int fd_ = -1;
#endif
};

// Whichever account runs it: the file is read-only to the test also as root.
TEST_F(DbTest, ReadOnlyFileFailsAtTheFirstWrite) {
  Insert(Trade{});
  db.Release();
  namespace fs = std::filesystem;
  // All write bits are removed. Restore gives the owner back write permission when the test ends,
  // and its error_code keeps a failure from throwing in a destructor.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  struct Restore {
    std::string p;
    ~Restore() {
      std::error_code ec;
      fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
    }
  } restore{path};
  // The bits alone do not stop root, so refused is created after they are removed and before the
  // check below.
  WritesRefused refused(path);
  // If the file still opens for appending, the write failures below would prove nothing, so the
  // test stops here.
  ASSERT_FALSE(std::ofstream(path, std::ios::app).is_open()) << "the file is still writable";
  // The read-only file opens and can be read. Every writing statement, the check included, fails
  // with SQLITE_READONLY and leaves the single row.
  OpenConnection(db.Connection, path, false, "");
  EXPECT_EQ(Count("MyPortfolio"), 1);
  EXPECT_EQ(ErrorOf([&] { Insert(Trade{}); }), SQLITE_READONLY);
  EXPECT_EQ(ErrorOf([&] { DeleteAll(db.Connection, kTradeTable); }), SQLITE_READONLY);
  EXPECT_EQ(ErrorOf([&] { CheckDeleteAll(db.Connection, kTradeTable); }), SQLITE_READONLY);
  EXPECT_EQ(Count("MyPortfolio"), 1);
  // The connection is released before refused and then restore are destroyed, so the database file
  // is closed before its write permission returns.
  db.Release();
}

} // namespace
} // namespace ml
