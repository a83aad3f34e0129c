/*
 * Checks that the HTML-like sitemap text of a contents list becomes the right tree of entries. The
 * rows build their input with entry(), and parse() flattens the resulting tree into one line with
 * outline(), so a whole tree is compared as a single string. Deep nesting has a test of its own,
 * which walks the tree instead of printing it.
 */
#include "chm/ChmContents.h"

#include <QTest>

namespace {

// The tree as text: one "name=local" per entry, children in brackets.
QString outline(const std::vector<ChmContents::Item> &items)
{
    QStringList parts;
    for (const ChmContents::Item &item : items) {
        // The equals sign is written even when there is no page, so a mere heading shows as
        // "Book=" and, with children, as "Book=[One=1.html]".
        QString part = item.name + u'=' + item.local;
        if (!item.children.empty())
            part += u'[' + outline(item.children) + u']';
        parts.append(part);
    }
    return parts.join(u", ");
}

// Leaves the Local parameter out altogether when no page is given, which is how a heading without
// a page is written. The li element stays open, so the rows also cover markup without its end
// tags.
QString entry(const QString &name, const QString &local = {})
{
    QString text
        = QStringLiteral("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">")
              .arg(name);
    if (!local.isEmpty())
        text += QStringLiteral("<param name=\"Local\" value=\"%1\">").arg(local);
    return text + QStringLiteral("</object>");
}

} // namespace

class TestChmContents final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void deepNestingIsFlattened();
};

void TestChmContents::parse_data()
{
    QTest::addColumn<QString>("sitemap");
    QTest::addColumn<QString>("tree");

    // The + operator binds tighter than <<, so the joined pieces form one column value.
    QTest::newRow("flat list") << "<html><body><ul>" + entry("A", "a.html") + entry("B", "b/b.html")
                                      + "</ul></body></html>"
                               << "A=a.html, B=b/b.html";
    QTest::newRow("a list after an entry holds its children")
        << "<ul>" + entry("Book") + "<ul>" + entry("One", "1.html") + entry("Two", "2.html")
               + "</ul>" + entry("After", "3.html") + "</ul>"
        << "Book=[One=1.html, Two=2.html], After=3.html";
    // Two list ends in a row must climb two levels: D lands beside A, not beside B.
    QTest::newRow("two levels down and back")
        << "<ul>" + entry("A") + "<ul>" + entry("B") + "<ul>" + entry("C", "c.html") + "</ul></ul>"
               + entry("D", "d.html") + "</ul>"
        << "A=[B=[C=c.html]], D=d.html";
    QTest::newRow("a list opened twice at the top stays at the top")
        << "<ul>" + entry("A", "a.html") + "</ul><ul>" + entry("B", "b.html") + "</ul>"
        << "A=a.html, B=b.html";
    QTest::newRow("case, single quotes, unquoted values and entities")
        << "<UL><LI><OBJECT TYPE='text/sitemap'><PARAM NAME=name VALUE='R&amp;D &#x65E5;&#26412;'>"
           "<param name=local value=r.html></OBJECT></UL>"
        << QStringLiteral("R&D 日本=r.html");
    QTest::newRow("the first name and page of an entry count")
        << "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"First\">"
           "<param name=\"Name\" value=\"Second\"><param name=\"Local\" value=\"1.html\">"
           "<param name=\"Local\" value=\"2.html\"></object></ul>"
        << "First=1.html";
    QTest::newRow("objects of other types and entries without a name are left out")
        << "<ul><object type=\"text/site properties\"><param name=\"Name\" value=\"X\"></object>"
               + entry("", "x.html") + entry("Kept", "k.html") + "</ul>"
        << "Kept=k.html";
    // The hidden entry contains ">" characters of its own, so the comment has to be skipped up to
    // its "-->" and not to the first ">".
    QTest::newRow("comments are not read")
        << "<ul><!-- " + entry("Hidden", "h.html") + " -->" + entry("Shown", "s.html") + "</ul>"
        << "Shown=s.html";
    QTest::newRow("more list ends than starts")
        << "</ul></ul>" + entry("A", "a.html") + "</ul>" << "A=a.html";
    QTest::newRow("cut inside a tag")
        << "<ul>" + entry("A", "a.html") + "<li><object type=\"text/si" << "A=a.html";
    // The object is never closed here, so the entry begun is dropped and A, already complete, is
    // kept.
    QTest::newRow("cut inside a quoted value")
        << "<ul>" + entry("A", "a.html")
               + "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"B"
        << "A=a.html";
    QTest::newRow("not a sitemap") << "This is not a contents file."
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestChmContents::parse()
{
    QFETCH(QString, sitemap);
    QFETCH(QString, tree);
    QCOMPARE(outline(ChmContents::parse(sitemap)), tree);
}

void TestChmContents::deepNestingIsFlattened()
{
    QString sitemap;
    // The lists are never closed, so each entry lies one level deeper than the one before.
    for (int level = 0; level < 1000; ++level)
        sitemap += "<ul>" + entry(QString::number(level), QString::number(level) + ".html");
    std::vector<ChmContents::Item> items = ChmContents::parse(sitemap);

    int depth = 0;
    int count = 0;
    // Points into items, which must stay unchanged during the walk.
    const std::vector<ChmContents::Item> *level = &items;
    while (!level->empty()) {
        ++depth;
        count += int(level->size());
        // Following the last entry is enough, because the input gives each list one entry and
        // deeper ones are expected to pile up at the lowest level.
        level = &level->back().children;
    }
    // Both checks are needed: the depth shows that the limit holds, the count that entries below
    // it were moved up and not lost.
    QCOMPARE(depth, ChmContents::MaxDepth);
    QCOMPARE(count, 1000);
}

QTEST_GUILESS_MAIN(TestChmContents)
#include "test_chmcontents.moc"
