#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The table of contents of a compiled help file: its sitemap page (".hhc"), whose nested lists
// hold one <object type="text/sitemap"> per entry with the parameters "Name" and "Local". Any text
// gives a tree, empty when it holds no entries; nesting deeper than MaxDepth is flattened.
class ChmContents final
{
public:
    struct Item
    {
        QString name;
        QString local; // the page as the file names it, relative to its root; may be empty
        std::vector<Item> children;
    };

    static constexpr int MaxDepth = 32;

    static std::vector<Item> parse(QStringView sitemap);
};
