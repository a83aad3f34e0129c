/*
 * Unpacks one flat answer into a path list and a hash of contents. Each record is a 32-bit path
 * length, the path, a 64-bit content length and the content, until an end mark stands in place of
 * a path length. A record that runs past the end discards everything read so far, while one marked
 * unreadable is merely skipped.
 */
#include "chm/ChmArchive.h"

#include "chm/ReaderAnswer.h"

#include <cstdint>
#include <cstring>

namespace {

// Copies bytewise, as the value may be unaligned; pos moves only on success.
template<typename T>
bool take(const QByteArray &bytes, qsizetype &pos, T &value)
{
    if (bytes.size() - pos < qsizetype{sizeof value})
        return false;
    std::memcpy(&value, bytes.constData() + pos, sizeof value);
    pos += qsizetype{sizeof value};
    return true;
}

} // namespace

ChmArchive::ChmArchive(Error error)
    : m_error(error)
{}

ChmArchive ChmArchive::fromAnswer(const QByteArray &answer)
{
    ChmArchive archive(Error::None);
    qsizetype pos = 0;
    for (;;) {
        std::uint32_t pathLength = 0;
        if (!take(answer, pos, pathLength))
            return ChmArchive(Error::Damaged);
        if (pathLength == ReaderAnswer::EndMark)
            break;
        if (answer.size() - pos < qsizetype{pathLength})
            return ChmArchive(Error::Damaged);
        const QByteArray path = answer.mid(pos, pathLength);
        pos += pathLength;
        std::uint64_t length = 0;
        if (!take(answer, pos, length))
            return ChmArchive(Error::Damaged);
        if (length == ReaderAnswer::UnreadableMark) {
            archive.m_complete = false;
            continue;
        }
        if (static_cast<std::uint64_t>(answer.size() - pos) < length)
            return ChmArchive(Error::Damaged);
        archive.m_entries.emplace_back(path.toStdString());
        // Of paths differing only in ASCII case, the later content replaces the earlier, though
        // both stay in the list.
        archive.m_objects.insert(path.toLower(), answer.mid(pos, qsizetype(length)));
        pos += qsizetype(length);
    }
    return archive;
}

ChmArchive::Error ChmArchive::error() const
{
    return m_error;
}

bool ChmArchive::isComplete() const
{
    return m_complete;
}

const std::vector<std::string> &ChmArchive::entries() const
{
    return m_entries;
}

bool ChmArchive::contains(const QString &path) const
{
    return m_objects.contains(path.toUtf8().toLower());
}

QByteArray ChmArchive::object(const QString &path) const
{
    // An empty result may also be a stored file of zero length; contains() tells them apart.
    return m_objects.value(path.toUtf8().toLower());
}
