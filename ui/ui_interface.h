#pragma once

// The screen contract: every screen component implements it.
class UIInterface {
 public:
  virtual ~UIInterface() = default;
  virtual void Show() = 0;   // activate the screen's root object (and the screen's own work)
  virtual void Hide() = 0;   // deactivate it; it stays loaded with its state
  virtual void Close() = 0;  // destroy it at the end of the frame
};
