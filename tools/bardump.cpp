// bardump: prints a MetaStock data folder as the program's reader sees it.
//   bardump FOLDER                    one line per security, fields separated by one TAB:
//                                     file number, symbol, name, periodicity letter, interval,
//                                     field count, first date, last date (as the index states
//                                     them, YYYYMMDD), bars in the data file (0 when missing)
//   bardump FOLDER SYMBOL PERIODCODE  the bars of one security ("D", "5", "10", "15", "30" or
//                                     "60"): a heading line, then date,time,open,high,low,
//                                     close,volume,openinterest per bar
// Exit status 0 on success; on failure the error's number and description on stderr, and 1.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "bardata/bar_reader.h"
#include "common/runtime_error.h"

namespace {

constexpr const char* kUsage =
    "usage: bardump FOLDER\n"
    "       bardump FOLDER SYMBOL PERIODCODE   (PERIODCODE: D, 5, 10, 15, 30 or 60)\n";

void ListFolder(const std::string& folder) {
  ml::BarReader r;
  r.OpenDirectory(folder);
  while (r.EntriesLeft() > 0) {
    r.NextEntry();
    const ml::SecurityInfo& s = r.Entry();
    std::printf("%d\t%s\t%s\t%c\t%d\t%d\t%d\t%d\t%d\n", s.FileNumber, s.Symbol.c_str(),
                s.Name.c_str(), s.PeriodicityLetter, s.Interval, s.FieldCount, s.FirstDate,
                s.LastDate, r.BarCount());
    r.CloseSecurity();
  }
  r.CloseDirectory();
}

void DumpBars(const std::string& folder, const std::string& symbol, const std::string& code) {
  int periodicity, interval;
  if (code == "D") {
    periodicity = ml::periodicity::kDaily;
    interval = ml::kNoInterval;
  } else if (code == "5" || code == "10" || code == "15" || code == "30" || code == "60") {
    periodicity = ml::periodicity::kIntraday;
    interval = std::stoi(code);
  } else {
    throw ml::RuntimeError(ml::err::kSecurityNotFound,
                           "The period code \"" + code + "\" is none of D, 5, 10, 15, 30, 60.");
  }
  ml::BarReader r;
  r.OpenDirectory(folder);
  r.OpenSecurity(symbol, periodicity, interval);
  r.ReadAllBars();
  std::printf("date,time,open,high,low,close,volume,openinterest\n");
  for (size_t i = 0; i < r.Dates().size(); ++i) {
    std::printf("%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", r.Dates()[i], r.Times()[i],
                static_cast<double>(r.Opens()[i]), static_cast<double>(r.Highs()[i]),
                static_cast<double>(r.Lows()[i]), static_cast<double>(r.Closes()[i]),
                static_cast<double>(r.Volumes()[i]), static_cast<double>(r.OpenInterest()[i]));
  }
  r.CloseSecurity();
  r.CloseDirectory();
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY); // the same bytes as on other systems: LF line ends
#endif
  if (argc != 2 && argc != 4) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  try {
    if (argc == 2) {
      ListFolder(argv[1]);
    } else {
      DumpBars(argv[1], argv[2], argv[3]);
    }
  } catch (const ml::RuntimeError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%d %s\n", e.Number(), e.Description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
