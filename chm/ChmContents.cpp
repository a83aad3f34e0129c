/*
 * Builds a tree of contents entries from the HTML-like sitemap text of a help file. parse() jumps
 * from one "<" to the next, lets readTag() take the tag apart and decode its attribute values, and
 * ignores the text between tags. Objects of the sitemap type become items, and the nesting of the
 * lists decides whose children they are. Broken markup is never an error: the parser keeps what it
 * could read.
 */
#include "chm/ChmContents.h"

#include <QList>

#include <optional>
#include <utility>

namespace {

struct Tag
{
    QString name;                                  // lower case, with a leading "/" for an end tag
    QList<std::pair<QString, QString>> attributes; // names in lower case
};

// Works in a single pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;" and not
// "<".
QString decodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(u';', i);
        // The longest numeric form needed, "&#x10FFFF;", has its semicolon 9 places after the
        // ampersand. With none within 10 places the ampersand is plain text.
        if (end < 0 || end - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView name = text.sliced(i + 1, end - i - 1);
        std::optional<char32_t> c;
        if (name == u"amp")
            c = U'&';
        else if (name == u"lt")
            c = U'<';
        else if (name == u"gt")
            c = U'>';
        else if (name == u"quot")
            c = U'"';
        else if (name == u"apos")
            c = U'\'';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                                  ? name.sliced(2).toUInt(&ok, 16)
                                  : name.sliced(1).toUInt(&ok, 10);
            // Zero, surrogate halves and values beyond Unicode leave c empty, so such a reference
            // stays as written.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                c = char32_t(code);
        }
        if (!c) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&*c, 1);
        i = end;
    }
    return out;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

// The tag that starts at text[pos] == '<'; pos moves past it.
Tag readTag(QStringView text, qsizetype &pos)
{
    Tag tag;
    qsizetype i = pos + 1;
    const qsizetype nameStart = i;
    // The slash of an end tag stays in the name, giving "/ul", while a later one ends it, so
    // "<br/>" gives "br".
    if (i < text.size() && text[i] == u'/')
        ++i;
    while (i < text.size() && !isSpace(text[i]) && text[i] != u'>' && text[i] != u'/')
        ++i;
    tag.name = text.sliced(nameStart, i - nameStart).toString().toLower();
    while (i < text.size() && text[i] != u'>') {
        if (isSpace(text[i]) || text[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype keyStart = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != u'=' && text[i] != u'>')
            ++i;
        const QString key = text.sliced(keyStart, i - keyStart).toString().toLower();
        while (i < text.size() && isSpace(text[i]))
            ++i;
        QString value;
        if (i < text.size() && text[i] == u'=') {
            ++i;
            while (i < text.size() && isSpace(text[i]))
                ++i;
            if (i < text.size() && (text[i] == u'"' || text[i] == u'\'')) {
                const QChar quote = text[i];
                // Inside quotes a ">" or a blank belongs to the value; without a closing quote the
                // value takes all the remaining text.
                const qsizetype close = text.indexOf(quote, i + 1);
                const qsizetype end = close < 0 ? text.size() : close;
                value = decodeEntities(text.sliced(i + 1, end - i - 1));
                i = close < 0 ? text.size() : close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < text.size() && !isSpace(text[i]) && text[i] != u'>')
                    ++i;
                value = decodeEntities(text.sliced(valueStart, i - valueStart));
            }
        }
        tag.attributes.append({key, value});
    }
    // For a tag cut off by the end of the text, pos becomes the text size, which ends the loop in
    // parse().
    pos = i < text.size() ? i + 1 : text.size();
    return tag;
}

QString attribute(const Tag &tag, QStringView name)
{
    // The first of several equal names wins; a missing attribute and an empty one both give an
    // empty string.
    for (const auto &[key, value] : tag.attributes) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

std::vector<ChmContents::Item> ChmContents::parse(QStringView sitemap)
{
    std::vector<Item> root;
    // Each level is the children of the last item one level up, or the same level again where a
    // list opens without an item before it; only the innermost level grows, so the pointers hold.
    struct Level
    {
        std::vector<Item> *items;
        int depth;
    };
    std::vector<Level> levels{{&root, 1}};
    // True only while the last list or item event was a stored item, so that a list opening next
    // becomes its children.
    bool itemBeforeList = false;
    // Holds a value only inside a sitemap object, so that params of other objects are ignored.
    std::optional<Item> current;

    qsizetype pos = 0;
    while (pos < sitemap.size()) {
        const qsizetype open = sitemap.indexOf(u'<', pos);
        if (open < 0)
            break;
        pos = open;
        if (sitemap.sliced(pos).startsWith(u"<!--")) {
            const qsizetype end = sitemap.indexOf(u"-->", pos + 4);
            pos = end < 0 ? sitemap.size() : end + 3;
            continue;
        }
        const Tag tag = readTag(sitemap, pos);
        if (tag.name == u"ul") {
            Level level = levels.back();
            // At the depth limit the same level is pushed again: deeper items are kept as
            // siblings, and each end tag still has an entry to pop.
            if (itemBeforeList && !level.items->empty() && level.depth < MaxDepth)
                level = {&level.items->back().children, level.depth + 1};
            levels.push_back(level);
            itemBeforeList = false;
        } else if (tag.name == u"/ul") {
            // The root level is never popped, so surplus end tags do no harm and levels.back()
            // stays valid.
            if (levels.size() > 1)
                levels.pop_back();
            itemBeforeList = false;
        } else if (tag.name == u"object") {
            if (attribute(tag, u"type").compare(u"text/sitemap", Qt::CaseInsensitive) == 0)
                current.emplace();
        } else if (tag.name == u"param" && current) {
            const QString name = attribute(tag, u"name");
            // The first non-empty name is kept and later ones are ignored; the same goes for
            // local.
            if (name.compare(u"name", Qt::CaseInsensitive) == 0 && current->name.isEmpty())
                current->name = attribute(tag, u"value");
            else if (name.compare(u"local", Qt::CaseInsensitive) == 0 && current->local.isEmpty())
                current->local = attribute(tag, u"value");
        } else if (tag.name == u"/object" && current) {
            // An object without a name is dropped and leaves itemBeforeList as it was, so a list
            // after it still goes to the item before.
            if (!current->name.isEmpty()) {
                levels.back().items->push_back(std::move(*current));
                itemBeforeList = true;
            }
            current.reset();
        }
    }
    return root;
}
