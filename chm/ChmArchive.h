#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <string>
#include <vector>

// The stored files of a compiled help file, as the reader program (xqtm-chmread) sent them.
class ChmArchive final
{
public:
    enum class Error { None, Missing, Unreadable, Damaged, NoReader };

    explicit ChmArchive(Error error);
    // The reader's whole answer (see ReaderAnswer.h); an answer that does not follow it gives a
    // damaged archive.
    static ChmArchive fromAnswer(const QByteArray &answer);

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
    Error m_error = Error::None;
    bool m_complete = true;
    std::vector<std::string> m_entries;
    QHash<QByteArray, QByteArray> m_objects; // keyed by the lower-cased UTF-8 path
};
