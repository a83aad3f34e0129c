#pragma once

#include "platform/desktop/FileOpener.h"

// Hands the file to the desktop as a file URL, so no part of the path ever reaches a shell.
class DesktopFileOpener final : public FileOpener
{
public:
    void openFile(const QString &path) override;
};
