// Seeding a fuzzer's corpus folder: only an empty folder is seeded, so a
// grown corpus is never overwritten.
#pragma once

#include <dirent.h>
#include <string>

inline bool Fuzz_CorpusIsEmpty(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    int entries = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            entries++;
    closedir(d);
    return entries == 0;
}
