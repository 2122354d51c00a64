#include <fcntl.h>
#include <unistd.h>

#include "bardata/file_use.h"

namespace ml {
namespace {

// Without Windows' share modes the nearest sign of another holder is a lock on the file. Open
// file description locks are asked for, so that a lock taken through another open of the same
// file, also within this process, counts.
class PosixProbe : public FileUseProbe {
 public:
  bool InUse(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
  }
};

} // namespace

FileUseProbe& SystemFileUseProbe() {
  static PosixProbe probe;
  return probe;
}

} // namespace ml
