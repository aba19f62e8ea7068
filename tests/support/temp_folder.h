// Folders of a test's own in the temporary folder: their names are unique to
// the process and the moment, so runs sharing a machine never meet, and they
// go, with what they hold, when their object does. Nothing outside them is
// touched.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vtest {

// A user of its own inside `root`: the variables that name a user's folders
// (HOME, the XDG base folders, the runtime folder and TMPDIR), each with its
// folder inside `root`, made here. The runtime folder is private to the
// user (mode 0700), as the base-directory rules ask; the others can be
// passed through but not listed (0711). Empty when a folder cannot be made.
std::vector<std::pair<std::string, std::string>> userFoldersIn(const std::string& root);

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

// A fresh user while it lives: XDG_CONFIG_HOME and XDG_DATA_HOME name the
// empty folders "config" and "data" of a temporary folder (the registry store
// and the program's data folder start empty); the variables get their former
// values back at the end, so the next test starts from the same place.
class FreshUser {
  public:
    FreshUser();
    ~FreshUser();
    FreshUser(const FreshUser&) = delete;
    FreshUser& operator=(const FreshUser&) = delete;

    const std::string& home() const { return folder_.path(); }
    std::string config() const { return folder_.file("config"); }
    std::string data() const { return folder_.file("data"); }

  private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    TempFolder folder_{"user"};
    Saved saved_[2];
};

}  // namespace vtest
