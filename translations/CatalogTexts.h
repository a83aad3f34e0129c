#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

// A text of a Qt translation catalog (.ts) with its finished translation. A <byte/> element in a
// text stands for the control character it names.
struct CatalogText
{
    QString context;
    QString source;
    QString comment; // the disambiguation
    QString translation;
};

// Every text of the catalog whose translation is finished (not marked unfinished, obsolete or
// vanished), in the catalog's order; nothing when the catalog cannot be read.
QList<CatalogText> FinishedCatalogTexts(QIODevice &catalog);
