#pragma once
// A window of the program that comes into being at its first touch and goes at its unload: Load()
// creates it hidden and runs its load step; Unload() runs its unload step and destroys it. The
// program's Forms collection (ui/program.h) does both, so that touching a form that is not
// loaded loads it again, with its load step. Positions and sizes are in twips.
#include <functional>
#include <string>

#include "desktop/window.h"

namespace ml::win {

class Form : public Window {
 public:
  explicit Form(Dialogs& dialogs) : Window(dialogs) {}

  // Creates the window hidden, then runs the load step. When the load step fails the window
  // exists all the same and the failure goes to the caller.
  void Load();
  // Runs the unload step, then destroys the window (also when the unload step fails).
  void Unload();

  // The form's name as the program's code compares it ("Form1", "Form2", ...).
  virtual std::string Name() const = 0;

  void Show();
  void Hide();
  bool Visible() const;

  // Screen position and size in twips.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int twips);
  void SetTop(int twips);
  void Move(int leftTwips, int topTwips);
  void Resize(int widthTwips, int heightTwips);

  // Set by the Forms collection: asks it to unload this form (a close by the user or the system).
  std::function<void()> requestUnload;

 protected:
  // Creates the window, hidden, with its controls.
  virtual void CreateHidden() = 0;
  virtual void Form_Load() {}
  virtual void Form_Unload() {}

  // A close asked of the window goes through the Forms collection, so the form is unloaded.
  bool OnClose() override;

 private:
  RECT ScreenRect() const;
};

} // namespace ml::win
