#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

// Reads a Qt translation catalog (.ts) and names every text that has no finished translation: one
// whose translation is marked unfinished, is empty, or is missing. Texts the catalog keeps only
// as obsolete or vanished do not count, since the program no longer shows them.
class CatalogCheck final
{
public:
    struct Result
    {
        // "context: source" for each text without a finished translation, line ends as "\n".
        QStringList untranslated;
        // Empty unless the catalog could not be read; then the list above is incomplete.
        QString error;
    };

    static Result check(QIODevice &catalog);
};
