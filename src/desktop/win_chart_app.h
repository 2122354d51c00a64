#pragma once
// The charting application reached through the Win32 API: windows found by their titles,
// activation that takes the foreground, CreateProcess for its command line, SendInput for the
// keystrokes.
#include "common/ports.h"

namespace ml::win {

class Win32ChartApp : public ChartApp {
 public:
  void AppActivate(const std::string& title) override;
  void Shell(const std::string& commandLine) override;
  void SendKeys(const std::string& keys) override;
  bool SendKeysChecked(const std::string& keys, const std::function<bool()>& beforeKey) override;
  bool ForegroundIsOf(const std::string& title) override;
  std::vector<NativeWindow> TopLevelWindows() override;
  std::string WindowTitle(NativeWindow window) override;
  bool IsWindowVisible(NativeWindow window) override;
  NativeWindow WindowOwner(NativeWindow window) override;
  NativeWindow FindTopWindow(const std::string& className, const std::string& title) override;
  bool Maximize(NativeWindow window) override;
};

} // namespace ml::win
