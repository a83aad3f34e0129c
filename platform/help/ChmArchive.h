#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <string>
#include <vector>

// The stored files of a compiled help file, read whole when help is asked for. chmlib crashes on
// some damaged files, so it runs in a child process that hands the files over through a pipe;
// a crash, a hang or an oversized answer there only marks the file as damaged.
class ChmArchive final
{
public:
    enum class Error { None, Missing, Unreadable, Damaged };

    static ChmArchive read(const QString &fileName);

    Error error() const;
    // False when some stored file could not be read back, as in a file cut short.
    bool isComplete() const;
    // Paths as the file stores them, each with a leading "/", directories left out.
    const std::vector<std::string> &entries() const;
    bool contains(const QString &path) const;
    // The bytes of a stored file, found ignoring ASCII case as the help format does; empty when
    // there is no such file.
    QByteArray object(const QString &path) const;

private:
    explicit ChmArchive(Error error);

    Error m_error = Error::None;
    bool m_complete = true;
    std::vector<std::string> m_entries;
    QHash<QByteArray, QByteArray> m_objects; // keyed by the lower-cased UTF-8 path
};
