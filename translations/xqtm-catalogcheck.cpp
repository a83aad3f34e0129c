// xqtm-catalogcheck CATALOG.ts: prints every text of the catalog without a finished translation
// and fails when there is one, or when the catalog cannot be read.
#include "translations/CatalogCheck.h"

#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: xqtm-catalogcheck CATALOG.ts\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        err << file.fileName() << ": " << file.errorString() << '\n';
        return 2;
    }
    const CatalogCheck::Result result = CatalogCheck::check(file);
    if (!result.error.isEmpty()) {
        err << file.fileName() << ": " << result.error << '\n';
        return 2;
    }
    for (const QString &text : result.untranslated)
        err << "no finished translation: " << text << '\n';
    return result.untranslated.isEmpty() ? 0 : 1;
}
