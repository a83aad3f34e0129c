#pragma once

#include <QString>

#include <string>

// Opens a file with the application the desktop associates with it, as a double-click would.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // Returns at once; whether an application could be found is not reported.
    virtual void openFile(const QString &path) = 0;
};

// The path between the enclosing double quotes of DCFile (UTF-8); text without them is taken whole.
QString unquotedPath(const std::string &DCFile);
