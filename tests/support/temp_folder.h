// A folder of a test's own in the temporary folder: its name is unique to
// the process and the moment, so runs sharing a machine never meet, and it
// goes, with what it holds, when the object does. Nothing outside it is
// touched.
#pragma once

#include <string>

namespace vtest {

class TempFolder {
  public:
    explicit TempFolder(const char* stem);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace vtest
