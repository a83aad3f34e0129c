#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the program was asked to do on its command line. Qt's own options (-platform, -display,
// -style, ...) are passed over with their values, for Qt to read.
struct CommandLine
{
    enum class Action {
        Run,        // no option: the window, or the running program's window brought forward
        Help,       // --help, -h
        Version,    // --version
        OpenFolder, // --open-folder
        After,      // --after DURATION: a countdown of that duration
        At,         // --at TIME: an alarm at that time of day
        Reset,      // --reset: the Reset button
        Quit,       // --quit: the end, as a termination signal asks it
        Status,     // --status, --status=json: the running program's state in one line
    };
    // Why a command line cannot be used.
    enum class Error {
        None,
        UnknownOption,      // an option this program does not have
        UnexpectedArgument, // an argument that is no option
        MissingValue,       // --after or --at at the end
        BadDuration,        // a duration that is no H:MM:SS, MM:SS or 1h30m, or out of range
        BadTime,            // a time of day that is no H:MM or H:MM:SS, or out of range
        TwoActions,         // more than one of the options above
    };

    Action action = Action::Run;
    // The duration of --after, the time of day of --at, as the window's fields take them.
    std::uint16_t hours = 0;
    std::uint16_t minutes = 0;
    std::uint16_t seconds = 0;
    bool json = false;    // --status=json
    std::string platform; // the value of Qt's -platform, when given
    Error error = Error::None;
    std::string offending; // the argument at fault
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string_view> &arguments);
