#include "portfoliodb/portfolio_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace ml {
namespace {

// The host and Windows trees link different SQLite builds; header and library must agree.
TEST(SqliteBuild, HeaderMatchesLibrary) {
  EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
  EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
}

} // namespace
} // namespace ml
