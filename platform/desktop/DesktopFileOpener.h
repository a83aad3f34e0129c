#pragma once

#include "platform/desktop/FileOpener.h"

// Hands the file to the desktop as a file URL, so no part of the path ever reaches a shell. Every
// byte of the path but the unreserved ones and "/" is percent-encoded, so a name that is not
// UTF-8 reaches the application as the same bytes.
class DesktopFileOpener final : public FileOpener
{
public:
    void openFile(const std::string &path) override;
};
