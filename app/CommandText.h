#pragma once

#include "app/CommandLine.h"
#include "platform/session/ProgramClient.h"
#include "platform/session/TimerStatus.h"

#include <QString>

// The lines the command line prints, in the language the program speaks: the catalog must be
// installed first.

// --help: one option a line, for the program named program.
QString UsageText(const QString &program);
// The line of a command line that cannot be used, naming the accepted forms.
QString CommandLineErrorText(const CommandLine &command);
// --status: one line, or with json one JSON object.
QString StatusText(const TimerStatus &status, bool json);
// Why the running program did not carry out a command; failure is the bus's reason for Failed.
QString OutcomeText(ProgramClient::Outcome outcome, const QString &failure);
// A program of this folder runs and cannot be reached.
QString AlreadyRunningText(const QString &folder);
