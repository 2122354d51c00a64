#pragma once
// The score window (frmScore), borderless and skinned: shows the final equity as a score and sends
// it with a user name, the replay's symbol and dates to the score service over HTTP. Nothing in the
// program opens it.
#include <functional>
#include <string>

#include "desktop/controls.h"
#include "desktop/form.h"
#include "desktop/handles.h"

namespace ml {

class Program;

// Control IDs of the score window.
namespace score_window_ids {
inline constexpr int kFrame2 = 901;
inline constexpr int kList1 = 902;
inline constexpr int kLabel3 = 903;
inline constexpr int kTxtScore = 904;
inline constexpr int kLabel4 = 905;
inline constexpr int kTxtName = 906;
inline constexpr int kBtnSend = 907;
inline constexpr int kImage5 = 908;
inline constexpr int kImage1 = 909;
inline constexpr int kLabel1 = 910;
inline constexpr int kLabel2 = 911;
} // namespace score_window_ids

// An HTTP GET of url that returns the reply's body; RuntimeError on any failure.
using HttpGetFn = std::function<std::string(const std::string& url)>;
// The GET through WinINet (the Inet1 transfer control's OpenURL).
std::string WinInetGet(const std::string& url);

class frmScore : public win::Form {
 public:
  explicit frmScore(Program& program);
  ~frmScore() override;
  frmScore(const frmScore&) = delete;
  frmScore& operator=(const frmScore&) = delete;

  std::string Name() const override { return "frmScore"; }

  win::Control Frame2;         // "Top 10 score"
  win::Control List1;          // the top-ten list; stays empty
  win::Control Label3;         // "Last Score"
  win::Control txtScore;       // the score
  win::Control Label4;         // "Your Name"
  win::Control txtName;        // the user name
  win::Control btnSend;        // "&Send Score"
  win::Control Image5;         // close picture (76 x 13), tooltip "Close Program"
  win::Control Image1;         // small picture at the top left
  win::Control Label1, Label2; // grey bars along the bottom and right edge

  // Inet1's OpenURL; WinInetGet unless a test replaces it.
  HttpGetFn Inet1 = WinInetGet;

  void Form_Load() override;
  void btnSend_Click();
  void Image5_Click();

 protected:
  void CreateHidden() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  Program& program_;
  win::Brush panelBrush_; // the ground where the skin is missing
  win::Bitmap skin_;      // 666 x 605, the whole face of the window
  win::Brush skinBrush_;
  win::Bitmap closePicture_;
};

} // namespace ml
