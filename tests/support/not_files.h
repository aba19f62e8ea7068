// Names that are no regular files, for the tests of what must refuse them: a
// pipe, a socket and a character device, each under a name of its own in a
// test's folder. Opening a pipe waits for the other side, for ever if none
// comes: the watchdog plays that side once its time is up, again and again
// until it ends, so that a regression fails its test instead of stopping
// the whole run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vtest {

struct NotAFile {
    const char* kind;
    std::string path;
};

// "<stem>.pipe<ext>" a named pipe, "<stem>.socket<ext>" a listening socket's
// name and "<stem>.device<ext>" a link to /dev/null, in `folder`.
inline std::vector<NotAFile> MakeNotFiles(const std::string& folder, const std::string& stem, const std::string& ext)
{
    std::vector<NotAFile> made{{"pipe", folder + "/" + stem + ".pipe" + ext},
                               {"socket", folder + "/" + stem + ".socket" + ext},
                               {"device", folder + "/" + stem + ".device" + ext}};
    EXPECT_EQ(0, mkfifo(made[0].path.c_str(), 0600)) << made[0].path;
    // A socket's name must fit in 108 bytes: it is given through the folder's
    // descriptor, whatever the length of the folder's own path.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s.socket%s", dir, stem.c_str(),
                  ext.c_str());
    // The socket's name stays after the socket itself is closed.
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(0, bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address)) << made[1].path;
    close(s);
    close(dir);
    EXPECT_EQ(0, symlink("/dev/null", made[2].path.c_str())) << made[2].path;
    return made;
}

class PipeWatchdog {
  public:
    PipeWatchdog(std::vector<std::string> pipes, std::chrono::seconds patience)
        : pipes_(std::move(pipes)), thread_([this, patience] { Watch(patience); })
    {
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        wake_.notify_all();
        thread_.join();
        EXPECT_FALSE(fired_) << "an open waited on a pipe until the watchdog let it go";
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

  private:
    void Watch(std::chrono::seconds patience)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, patience, [this] { return over_; }))
            return;
        fired_ = true;
        do {
            // A reader or a writer that comes and goes ends the other side's
            // wait; a reader then reads the end of the pipe.
            for (const std::string& pipe : pipes_) {
                for (int side : {O_RDONLY, O_WRONLY}) {
                    const int fd = open(pipe.c_str(), side | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        close(fd);
                }
            }
        } while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return over_; }));
    }

    std::vector<std::string> pipes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool over_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace vtest
