#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// What became of a launcher: a program that hands something to the desktop and then ends, such
// as xdg-open, which may also stay as long as the application it started.
struct LaunchResult
{
    enum class Outcome {
        Launched,   // it ended with exit code 0, or was still running when the wait was over
        NotStarted, // it could not be started; code is the system's error number
        Failed,     // it ended with a non-zero exit code, in code
        Killed,     // a signal ended it; code is the signal's number
    };

    Outcome outcome = Outcome::Launched;
    int code = 0;
    // The launcher still running when the wait was over, which is left to run; else 0.
    pid_t running = 0;
};

// Starts argv[0], found on PATH as a shell finds a command, with argv's bytes unchanged (no
// shell reads them), and waits up to wait for it to end. The launcher starts in a session of its
// own, so that a terminal's Ctrl+C or hang-up does not reach it or the application it starts,
// with standard input from /dev/null, every signal at its default and none blocked; it inherits
// the environment, standard output and standard error. A launcher still running when the wait is
// over is neither killed nor waited for.
LaunchResult runLauncher(const std::vector<std::string> &argv, std::chrono::milliseconds wait);
