/*
 * Splits one fuzz input into three index files and a shared data-file body, then runs them twice.
 * The first run passes the bytes in memory to the decoding functions. The second writes them as
 * real files into a scratch folder, reads them with BarReader and changes them with BarWriter.
 * Each step catches only RuntimeError in its own guard, so one refused step does not stop the
 * later ones. Any other exception, a crash or a read past a buffer still reaches the fuzzer.
 */
#include "metastock_harness.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bardata/bar_reader.h"
#include "bardata/bar_writer.h"
#include "bardata/metastock_format.h"
#include "common/runtime_error.h"

namespace ml::fuzz {
namespace fs = std::filesystem;
namespace {

struct Parts {
  std::vector<uint8_t> file[3];
  bool present[3] = {false, false, false};
  std::vector<uint8_t> data;
};

// With fewer than six bytes no file is present and the data is empty. For example, a header of 03
// 00 FF FF 00 00 followed by ten bytes gives MASTER the next three bytes and no EMASTER. XMASTER
// is present but empty, and the last seven bytes become the data.
Parts Split(const uint8_t* data, size_t size) {
  Parts parts;
  size_t at = 6;
  if (size < at) return parts;
  for (int i = 0; i < 3; ++i) {
    size_t length = static_cast<size_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (length == 0xFFFF) continue;
    // A length larger than what is left is cut to the rest, so the later files come out empty
    // instead of reading past the input.
    length = std::min(length, size - at);
    parts.file[i].assign(data + at, data + at + length);
    parts.present[i] = true;
    at += length;
  }
  parts.data.assign(data + at, data + size);
  return parts;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (const RuntimeError&) {
  }
}

// The decoder alone, on the bytes in memory.
void Decode(const Parts& parts) {
  ms::FolderIndex index;
  index.master = parts.file[0];
  index.emaster = parts.file[1];
  index.xmaster = parts.file[2];
  index.hasMaster = parts.present[0];
  index.hasEmaster = parts.present[1];
  index.hasXmaster = parts.present[2];
  Guard([&] {
    ms::ParseIndex(index, "MASTER", "EMASTER", "XMASTER");
    for (auto& entry : index.entries) {
      Guard([&] {
        // Every entry is decoded against the same data bytes. The count comes from those bytes and
        // the entry's layout, and each bar up to that count is decoded, keeping the first and the
        // last for the date update.
        int32_t n = ms::BarCountOf(parts.data.data(), parts.data.size(), entry.layout, "F");
        Bar first, last;
        for (int32_t i = 0; i < n; ++i) {
          last = ms::DecodeBar(parts.data.data(), entry.layout, i);
          if (i == 0) first = last;
        }
        ms::UpdateIndexDates(index, entry, n > 0, first, last, false);
      });
    }
    Guard([&] {
      // Adds a security and parses the index again, so the index the addition leaves behind is
      // checked too.
      ms::AddSecurity(index, {"NEW", "New one", periodicity::kIntraday, 5, 8});
      ms::ParseIndex(index, "MASTER", "EMASTER", "XMASTER");
    });
  });
}

// The reader and the writer on the bytes as files of a folder.
void Files(const Parts& parts) {
  // One folder per process, so that a fuzzer and a test run side by side; removed at exit.
  struct Scratch {
    fs::path path;
    Scratch() {
      auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
      path = fs::temp_directory_path() / ("ml-fuzz-metastock-" + std::to_string(stamp));
      fs::create_directories(path);
    }
    ~Scratch() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  // Being static, the folder is made on the first call and removed by its destructor when the
  // process exits.
  static const Scratch scratch;
  const fs::path& dir = scratch.path;
  // Empties what the previous input left, so that no file from it is read this time.
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
  const char* names[3] = {"MASTER", "EMASTER", "XMASTER"};
  for (int i = 0; i < 3; ++i)
    if (parts.present[i]) WriteFile(dir / names[i], parts.file[i]);

  std::vector<SecurityInfo> securities;
  BarReader reader;
  Guard([&] {
    reader.OpenDirectory(dir.string());
    // At most four securities are listed. Each listed entry gets the same data bytes, written
    // under its own data file name, before any security is opened.
    while (reader.EntriesLeft() > 0 && securities.size() < 4) {
      reader.NextEntry();
      securities.push_back(reader.Entry());
      WriteFile(dir / ms::DataFileName(reader.Entry().FileNumber), parts.data);
    }
    for (const auto& s : securities) {
      Guard([&] {
        reader.OpenSecurity(s.Symbol, s.Periodicity, s.Interval);
        reader.BarCount();
        reader.ReadAllBars();
        // Each step that may refuse has its own guard, so a failed seek or a missing bar still
        // lets the moves and the later steps run.
        Guard([&] { reader.SeekDate(20000101, 0); });
        reader.MoveToEnd();
        // Steps back from past the end, onto the last bar when there is one.
        reader.MoveBy(-1);
        Guard([&] { reader.ReadRecord(); });
      });
    }
  });
  BarWriter writer;
  Guard([&] {
    writer.OpenDirectory(dir.string());
    for (const auto& s : securities) {
      Guard([&] {
        writer.OpenSecurity(s.Symbol, s.Periodicity, s.Interval);
        // Writes bars after and before the 2000 date, then deletes them, so the writer both adds
        // to and removes from whatever the input left.
        Guard([&] { writer.WriteBar(20240105, 93000, 1, 2, 0.5f, 1.5f, 100, 0); });
        Guard([&] { writer.WriteBar(19990105, 93000, 1, 2, 0.5f, 1.5f, 100, 0); });
        Guard([&] { writer.DeleteRange(19990101, 20000101); });
        Guard([&] { writer.DeleteIntradayBar(20240105, 93000); });
        Guard([&] {
          // Two dates out of order, given to the writer in one call.
          const std::vector<int32_t> dates{20240102, 20240101}, times{0, 0};
          const std::vector<float> prices{1, 2}, zeros{0, 0};
          writer.WriteBars(dates, times, prices, prices, prices, prices, zeros, zeros);
        });
      });
    }
    // A new security is made and written to even when nothing was listed; a failure here is caught
    // by the surrounding guard.
    writer.CreateSecurity({"FUZZ", "Fuzz", periodicity::kDaily, kNoInterval, 7});
    writer.WriteBar(20240105, 0, 1, 2, 0.5f, 1.5f, 100, 0);
  });
  // A fresh reader lists the folder as the writer left it.
  Guard([&] {
    BarReader again;
    again.OpenDirectory(dir.string());
    while (again.EntriesLeft() > 0) again.NextEntry();
  });
}

} // namespace

// Both runs get the same parts, and the in-memory run comes first, before any file is written.
void RunMetaStockInput(const uint8_t* data, size_t size) {
  Parts parts = Split(data, size);
  Decode(parts);
  Files(parts);
}

} // namespace ml::fuzz
