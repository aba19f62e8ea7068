// Plug-ins find the executable's model interface by name at load time: every
// name of the executable's export list must be exported with C linkage by the
// test programs too, which are linked like the executable.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <string>

#include "sdk/velmora.h"

TEST(Sdk, ModelInterfaceIsExportedByName)
{
    std::ifstream list(VELMORA_SOURCE_DIR "/cmake/exports/velmora.txt");
    ASSERT_TRUE(list.good());
    int names = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        ++names;
        EXPECT_NE(dlsym(RTLD_DEFAULT, line.c_str()), nullptr) << line;
    }
    EXPECT_GT(names, 0);
}
