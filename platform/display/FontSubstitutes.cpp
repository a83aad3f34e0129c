/*
 * Fills Qt's application-wide font substitution table, which font matching consults when a
 * requested family is missing. Each Japanese family name gets an ordered list of faces, and three
 * Latin families get one face each.
 */
#include "platform/display/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    const QStringList proportionalGothic{QStringLiteral("IPAPGothic"),
                                         QStringLiteral("Noto Sans CJK JP")};
    const QStringList fixedGothic{QStringLiteral("IPAGothic"),
                                  QStringLiteral("Noto Sans Mono CJK JP")};
    // Order is preference: a request for "MS Mincho" tries IPAPMincho, then Noto Serif CJK JP, and
    // falls to the gothic IPAPGothic only when both are missing.
    const QStringList mincho{QStringLiteral("IPAPMincho"),
                             QStringLiteral("Noto Serif CJK JP"),
                             QStringLiteral("IPAPGothic")};
    const QStringList modern{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")};

    const struct
    {
        const char *name;
        // A reference, not a copy: the lists above must outlive the table.
        const QStringList &faces;
    } table[] = {
        {"MS UI Gothic", proportionalGothic},
        {"ＭＳ UI Gothic", proportionalGothic},
        {"MS PGothic", proportionalGothic},
        {"ＭＳ Ｐゴシック", proportionalGothic},
        {"MS Gothic", fixedGothic},
        {"ＭＳ ゴシック", fixedGothic},
        {"MS Mincho", mincho},
        {"ＭＳ 明朝", mincho},
        {"MS PMincho", mincho},
        {"ＭＳ Ｐ明朝", mincho},
        {"Meiryo", modern},
        {"メイリオ", modern},
        {"Meiryo UI", modern},
        {"Yu Gothic", modern},
        {"游ゴシック", modern},
        {"Yu Gothic UI", modern},
    };
    // The names hold non-ASCII characters as UTF-8 bytes, hence fromUtf8; another decoding would
    // register names that no request matches.
    for (const auto &entry : table)
        QFont::insertSubstitutions(QString::fromUtf8(entry.name), entry.faces);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}
