#pragma once

#include <QFile>
#include <QString>

#include <filesystem>
#include <system_error>

// Removes a folder with everything in it by the bytes of its names. QTemporaryDir gives up on a
// name that is not valid in the locale's encoding (a Latin-1 file under UTF-8) and leaves the
// folder behind; this goes first, so the fixtures of such names do not outlive the test.
inline void removeTree(const QString &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
}
