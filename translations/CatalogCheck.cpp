/*
 * Walks the catalog as a stream, keeping the current context and the state of the current message,
 * and judges a message at its end tag. The helpers gather an element's text and turn it into a
 * one-line entry. A parse error ends the walk and is reported along with the entries found so far.
 */
#include "translations/CatalogCheck.h"

#include <QXmlStreamReader>

namespace {

// A <byte value="..."/>: hexadecimal after an "x", else decimal.
QChar byteValue(QStringView value)
{
    const bool hex = value.startsWith(u'x');
    // "x1b" is read in base 16 and gives 27, as "27" does in base 10. Where toUInt fails it
    // returns 0, so the result is U+0000.
    return QChar(char16_t(value.mid(hex ? 1 : 0).toUInt(nullptr, hex ? 16 : 10)));
}

// The text of an element, with the <byte/> elements the catalog writes for control characters.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    // The end tag of a byte element does not stop the loop, so text after it is still joined on.
    // Invalid stops it on broken XML.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == u"byte")
            text += byteValue(xml.attributes().value(QLatin1String("value")));
        else if (xml.isEndElement() && xml.name() != u"byte")
            break;
    }
    return text;
}

QString shown(const QString &context, const QString &source)
{
    QString line = context + QStringLiteral(": ") + source;
    return line.replace(QLatin1String("\r"), QLatin1String("\\r"))
        .replace(QLatin1String("\n"), QLatin1String("\\n"));
}

} // namespace

CatalogCheck::Result CatalogCheck::check(QIODevice &catalog)
{
    Result result;
    QXmlStreamReader xml(&catalog);
    if (!xml.readNextStartElement() || xml.name() != u"TS") {
        result.error = QStringLiteral("not a translation catalog");
        return result;
    }
    QString context;
    QString source;
    bool translated = false;
    bool counts = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"context") {
                context.clear();
            } else if (xml.name() == u"name") {
                context = xml.readElementText();
            } else if (xml.name() == u"message") {
                source.clear();
                // Reset here, so a message without a translation element reaches its end tag as
                // untranslated.
                translated = false;
                counts = true;
            } else if (xml.name() == u"source") {
                source = elementText(xml);
            } else if (xml.name() == u"translation") {
                const auto type = xml.attributes().value(QLatin1String("type"));
                counts = type != u"obsolete" && type != u"vanished";
                // An unfinished translation is not read here; the main loop passes over its
                // content.
                translated = type != u"unfinished" && !elementText(xml).isEmpty();
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            if (counts && !translated)
                result.untranslated << shown(context, source);
        }
    }
    // atEnd() is also true after an error, so the loop's end alone does not mean that the whole
    // catalog was read.
    if (xml.hasError())
        result.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return result;
}
