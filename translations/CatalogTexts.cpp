/*
 * Makes one pass over the XML, filling a record as the parts of a message arrive and adding it to
 * the list at the translation element. The context name is kept apart from the record, because it
 * is given once and serves the messages that follow it.
 */
#include "translations/CatalogTexts.h"

#include <QXmlStreamReader>

QList<CatalogText> FinishedCatalogTexts(QIODevice &catalog)
{
    QList<CatalogText> texts;
    QXmlStreamReader xml(&catalog);
    const auto elementText = [&xml] {
        QString text;
        while (xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isCharacters()) {
                text += xml.text();
            } else if (xml.isStartElement() && xml.name() == u"byte") {
                // value="xd": the character's code in hexadecimal after the "x".
                bool ok = false;
                // "x1b" loses its first character and gives 27; a value that does not parse adds
                // nothing.
                const uint code
                    = xml.attributes().value(QLatin1String("value")).mid(1).toUInt(&ok, 16);
                if (ok)
                    text += QChar(static_cast<char16_t>(code));
            } else if (xml.isEndElement() && xml.name() != u"byte") {
                break;
            }
        }
        return text;
    };
    QString context;
    CatalogText text;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // A fresh record keeps the last message's comment from carrying over to one that has
            // none.
            text = {context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            text.source = elementText();
        } else if (xml.name() == u"comment") {
            text.comment = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // Read before elementText(), which moves the reader off the start tag and its
            // attributes.
            const bool finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            text.translation = elementText();
            // The copy is taken now, so source and comment have to precede the translation.
            if (finished)
                texts << text;
        }
    }
    return texts;
}
