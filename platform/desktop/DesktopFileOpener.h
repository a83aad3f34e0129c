#pragma once

#include "platform/desktop/FileOpener.h"

#include <string>

// Hands the file to the desktop as a file URL (fileUrl), so no part of the path ever reaches a
// shell.
class DesktopFileOpener final : public FileOpener
{
public:
    void openFile(const std::string &path) override;
};

// "file://" and the absolute path with every byte but the unreserved ones and "/"
// percent-encoded, so that a name that is not UTF-8 reaches the application as the same bytes.
std::string fileUrl(const std::string &path);
