/*
 * Gives tests private folders on disk, points environment variables at them and undoes both
 * afterwards. TempFolder makes a uniquely named folder and removes the whole tree when destroyed.
 * FreshUser owns one, saves two variables, redirects them into it and has the registry store
 * reselected. Its destructor body runs before its members are destroyed, so the variables are
 * restored while the folder still exists. userFoldersIn just makes folders and returns the pairs;
 * it leaves the environment as it is.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include "platform/winsvc.h"

namespace vtest {

TempFolder::TempFolder(const char* stem)
{
    std::string pattern = ::testing::TempDir() + "velmora_" + stem + "_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp writes the final name over the X's, hence the writable, null-terminated copy. On
    // failure path_ stays empty, which the destructor tests.
    if (mkdtemp(name.data()))
        path_ = name.data();
}

TempFolder::~TempFolder()
{
    if (path_.empty())
        return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::pair<std::string, std::string>> userFoldersIn(const std::string& root)
{
    const std::vector<std::pair<std::string, std::string>> folders = {{"HOME", root},
                                                                      {"XDG_CONFIG_HOME", root + "/config"},
                                                                      {"XDG_DATA_HOME", root + "/data"},
                                                                      {"XDG_CACHE_HOME", root + "/cache"},
                                                                      {"XDG_STATE_HOME", root + "/state"},
                                                                      {"XDG_RUNTIME_DIR", root + "/runtime"},
                                                                      {"TMPDIR", root + "/tmp"}};
    for (const auto& [name, folder] : folders) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Others may pass through, as through /tmp, but see nothing: a test
        // that acts as another user reaches its files by their names.
        if (ec || chmod(folder.c_str(), name == "XDG_RUNTIME_DIR" ? 0700 : 0711) != 0)
            return {};
    }
    return folders;
}

FreshUser::FreshUser()
{
    const char* names[2] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    const std::string folders[2] = {config(), data()};
    for (int i = 0; i < 2; ++i) {
        const char* value = std::getenv(names[i]);
        // The flag tells an unset variable from an empty one, and the value is copied because
        // setenv may invalidate getenv's pointer.
        saved_[i] = Saved{names[i], value != nullptr, value ? value : ""};
        mkdir(folders[i].c_str(), 0700);
        setenv(names[i], folders[i].c_str(), 1);
    }
    // The registry store lives in the configuration folder: read it from
    // there, as a program started now would.
    Registry_UseStore(nullptr);
}

FreshUser::~FreshUser()
{
    for (const Saved& s : saved_) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    Registry_UseStore(nullptr);
}

}  // namespace vtest
