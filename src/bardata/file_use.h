#pragma once
// Whether another program holds a file: the one platform question of the data library.
#include <string>

namespace ml {

class FileUseProbe {
 public:
  virtual ~FileUseProbe() = default;
  // True when the file exists and another program holds it so that it cannot be opened for
  // writing without sharing (Windows), or holds a conflicting lock on it (elsewhere).
  virtual bool InUse(const std::string& path) = 0;
};

// The probe of the platform the program runs on.
FileUseProbe& SystemFileUseProbe();

} // namespace ml
