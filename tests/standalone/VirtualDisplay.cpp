#include "VirtualDisplay.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Far from the numbers that desktops and the developers' own servers use.
constexpr int firstNumber = 400;
constexpr int numbers = 200;
constexpr int attempts = 20;
constexpr int startTimeoutMs = 20000;

/** One line from the pipe, without its newline; empty when the writer ends first or takes
    too long. */
std::string readLine (int pipeEnd)
{
    std::string line;
    char next = 0;
    pollfd ready { pipeEnd, POLLIN, 0 };

    while (poll (&ready, 1, startTimeoutMs) == 1 && read (pipeEnd, &next, 1) == 1)
    {
        if (next == '\n')
            return line;

        line += next;
    }

    return {};
}

void stopServer (pid_t server)
{
    kill (server, SIGTERM);
    waitpid (server, nullptr, 0);
}
} // namespace

VirtualDisplay::VirtualDisplay (int width, int height)
{
    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";

    for (int attempt = 0; attempt < attempts && ! running(); ++attempt)
    {
        const auto number = firstNumber + (int) ((getpid() + attempt * 37) % numbers);

        if (! displayNumberInUse (number))
            start (number, screen);
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (running())
        stopServer (server);
}

bool VirtualDisplay::start (int number, const std::string& screen)
{
    int readyPipe[2] {};

    if (pipe (readyPipe) != 0)
        return false;

    // Everything the child needs is made before the fork: it only redirects and replaces itself.
    const auto name = ":" + std::to_string (number);
    const auto readyFd = std::to_string (readyPipe[1]);
    const auto child = fork();

    if (child == 0)
    {
        const auto devNull = open ("/dev/null", O_RDWR);
        dup2 (devNull, STDIN_FILENO);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        close (readyPipe[0]);
        execlp ("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                "-displayfd", readyFd.c_str(), static_cast<char*> (nullptr));
        _exit (127);
    }

    close (readyPipe[1]);

    // The server writes its number and a newline once it accepts clients, and ends without a
    // word when the number was taken meanwhile. The whole line is read before the pipe closes:
    // a server whose newline meets a closed pipe dies of it.
    const auto reply = child > 0 ? readLine (readyPipe[0]) : std::string();
    close (readyPipe[0]);

    if (child <= 0)
        return false;

    if (reply.empty() || std::atoi (reply.c_str()) != number)
    {
        stopServer (child);
        return false;
    }

    server = child;
    displayName = name;
    return true;
}

bool xvfbAvailable()
{
    return std::system ("command -v Xvfb > /dev/null 2>&1") == 0;
}

bool displayNumberInUse (int number)
{
    struct stat info {};
    return stat (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), &info) == 0
           || stat (("/tmp/.X11-unix/X" + std::to_string (number)).c_str(), &info) == 0;
}
