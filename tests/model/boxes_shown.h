// Tests that look at the boxes of model operations (and of the error helpers
// every layer calls) route them to the platform's message box.
#pragma once

#include "platform/windows.h"

#include "model/hooks.h"

namespace coretest {

// The model's questions and failure reports reach the platform's message
// boxes, which the headless platform records and answers, while this lives;
// without it nobody is asked and the default button answers.
class ModelBoxesShown {
  public:
    ModelBoxesShown() : saved_(Model_Hooks().messageBox) { Model_Hooks().messageBox = MessageBox; }
    ~ModelBoxesShown() { Model_Hooks().messageBox = saved_; }
    ModelBoxesShown(const ModelBoxesShown&) = delete;
    ModelBoxesShown& operator=(const ModelBoxesShown&) = delete;

  private:
    int (*saved_)(HWND, const char*, const char*, UINT);
};

}  // namespace coretest
