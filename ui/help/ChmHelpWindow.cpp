/*
 * Builds the help window and keeps its contents tree and page browser in step. A choice in the
 * tree goes through openItem() to the browser's source, and a change of source comes back through
 * markPage() to the tree's current entry; m_marking is set while code changes the tree, which
 * stops the circle there. showLoading(), showTopic() and showFailure() switch what is on view, and
 * m_fileName tells whether the next topic belongs to the same file as the last.
 */
#include "ui/help/ChmHelpWindow.h"

#include "chm/ChmContextMap.h"
#include "platform/desktop/QuitKey.h"
#include "ui/help/ChmBrowser.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Data role for an entry's page path; entries that lead nowhere leave it unset.
constexpr int PageRole = Qt::UserRole;

// The window's title when the file names none.
QString plainTitle()
{
    return ChmHelpWindow::tr("ヘルプ");
}

void addItems(QTreeWidgetItem *parent,
              QTreeWidget *tree,
              const std::vector<ChmContents::Item> &items)
{
    for (const ChmContents::Item &item : items) {
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, item.name);
        if (!item.local.isEmpty()) {
            const std::string path = ChmContextMap::normalizedPath(item.local.toStdString());
            node->setData(0, PageRole, QString::fromStdString(path));
        }
        addItems(node, tree, item.children);
    }
}

// A page path without its anchor, compared as the help format compares names.
QString pageKey(const QString &path)
{
    // "/Intro.htm#top" and "/intro.htm" both give "/intro.htm".
    return path.section(u'#', 0, 0).toLower();
}

} // namespace

ChmHelpWindow::ChmHelpWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_browser(new ChmBrowser(this))
    , m_contentsDock(new QDockWidget(tr("目次"), this))
    , m_contents(new QTreeWidget(m_contentsDock))
{
    setObjectName(QStringLiteral("helpWindow"));
    // An open help window never keeps the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(plainTitle());
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    setCentralWidget(m_browser);

    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_contents->setHeaderHidden(true);
    m_contents->setColumnCount(1);
    m_contents->header()->setStretchLastSection(true);
    m_contentsDock->setObjectName(QStringLiteral("helpContentsDock"));
    // Closable only: the pane can be put away but not moved or floated.
    m_contentsDock->setFeatures(QDockWidget::DockWidgetClosable);
    m_contentsDock->setWidget(m_contents);
    addDockWidget(Qt::LeftDockWidgetArea, m_contentsDock);
    connect(m_contents, &QTreeWidget::currentItemChanged, this, &ChmHelpWindow::openItem);
    // Pressing Enter on the entry that is already current sends no currentItemChanged, so
    // activation is listened to as well.
    connect(m_contents, &QTreeWidget::itemActivated, this, &ChmHelpWindow::openItem);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &ChmHelpWindow::markPage);

    QToolBar *toolBar = addToolBar(QStringLiteral("navigation"));
    toolBar->setObjectName(QStringLiteral("helpToolBar"));
    toolBar->setMovable(false);
    QAction *contents = m_contentsDock->toggleViewAction();
    contents->setObjectName(QStringLiteral("helpContentsToggle"));
    contents->setText(tr("目次"));
    toolBar->addAction(contents);
    QAction *back = toolBar->addAction(tr("戻る"));
    back->setObjectName(QStringLiteral("helpBack"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction *forward = toolBar->addAction(tr("進む"));
    forward->setObjectName(QStringLiteral("helpForward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    // Escape and the desktop's key for closing a window put the help away, as they do a dialog.
    auto *closing = new QAction(this);
    closing->setObjectName(QStringLiteral("helpClose"));
    QList<QKeySequence> closingKeys = QKeySequence::keyBindings(QKeySequence::Close);
    closingKeys.prepend(QKeySequence(Qt::Key_Escape));
    closing->setShortcuts(closingKeys);
    addAction(closing);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    // The key for quitting ends the whole program, as it does in the program's other windows.
    auto *quitting = new QAction(this);
    quitting->setObjectName(QStringLiteral("helpQuit"));
    quitting->setShortcut(QuitKey());
    addAction(quitting);
    connect(quitting, &QAction::triggered, this, &ChmHelpWindow::quitRequested);

    // Sized for Japanese text: about 40 characters of a page and 16 of the contents.
    const QFontMetrics metrics = fontMetrics();
    // One full-width character is the unit: the window gets 58, of which the pane takes 16 and
    // leaves 42 for the page and the borders.
    const int character = metrics.horizontalAdvance(QChar(0x6642));
    resize(character * 58, metrics.height() * 38);
    resizeDocks({m_contentsDock}, {character * 16}, Qt::Horizontal);
}

void ChmHelpWindow::showLoading()
{
    // This replaces the text but not the browser's source, so showTopic() may find the wanted
    // address already set.
    m_browser->setHtml(tr("<p>読み込み中…</p>"));
}

void ChmHelpWindow::showTopic(const QString &fileName,
                              std::shared_ptr<const ChmArchive> archive,
                              const ChmTextDecoder &decoder,
                              const QString &title,
                              const std::vector<ChmContents::Item> &contents,
                              const QUrl &url)
{
    setWindowTitle(title.isEmpty() ? plainTitle() : title);
    // Order matters: setting the source reads the page from the archive and makes markPage()
    // search the tree, so both must be the new ones by then.
    m_browser->setArchive(std::move(archive), decoder);
    fillContents(contents);
    // The same address can now stand for a newly read file, so it is loaded again.
    if (m_browser->source() == url)
        m_browser->reload();
    else
        m_browser->setSource(url);
    // History from another file would name pages that this one may not have.
    if (fileName != m_fileName) {
        m_browser->clearHistory();
        fitContentsPane();
    }
    m_fileName = fileName;
    // The tree was rebuilt, so the page's entry is marked again whether or not the address
    // changed.
    markPage(url);
}

void ChmHelpWindow::showFailure(const QString &message)
{
    setWindowTitle(plainTitle());
    m_browser->setArchive(nullptr, ChmTextDecoder());
    fillContents({});
    // With no name kept, the next topic counts as coming from another file, which clears the
    // history and fits the pane again.
    m_fileName.clear();
    m_browser->setHtml(message);
    m_browser->clearHistory();
}

void ChmHelpWindow::fitContentsPane()
{
    // Widens the pane until the longest entry shows whole, up to half the window; it never
    // narrows what the user has widened.
    if (!m_contentsDock->isVisible())
        return;
    QHeaderView *header = m_contents->header();
    // A stretched column fills the view, so its width would not tell how much room the text needs.
    header->setStretchLastSection(false);
    m_contents->resizeColumnToContents(0);
    const int missing = m_contents->columnWidth(0) - m_contents->viewport()->width();
    header->setStretchLastSection(true);
    if (missing <= 0)
        return;
    // With a pane of 220, 60 missing and a window 500 wide, 280 is cut to 250; a pane already at
    // 300 stays as it is.
    const int wanted = std::min(m_contentsDock->width() + missing, width() / 2);
    if (wanted > m_contentsDock->width())
        resizeDocks({m_contentsDock}, {wanted}, Qt::Horizontal);
}

void ChmHelpWindow::fillContents(const std::vector<ChmContents::Item> &contents)
{
    // Clearing and filling may move the current entry, which would otherwise open a page through
    // openItem().
    m_marking = true;
    m_contents->clear();
    addItems(nullptr, m_contents, contents);
    m_contents->expandAll();
    m_marking = false;
}

void ChmHelpWindow::openItem(QTreeWidgetItem *item)
{
    if (m_marking || !item)
        return;
    const QString path = item->data(0, PageRole).toString();
    if (path.isEmpty())
        return;
    // Split here because urlFor() takes its path literally and would escape a '#' left in it.
    const auto hash = path.indexOf(u'#');
    const QUrl url = hash < 0 ? ChmBrowser::urlFor(path)
                              : ChmBrowser::urlFor(path.left(hash), path.mid(hash + 1));
    // One click can arrive as both a change and an activation; the second finds the page already
    // set.
    if (url != m_browser->source())
        m_browser->setSource(url);
}

void ChmHelpWindow::markPage(const QUrl &url)
{
    const QString key = pageKey(url.path(QUrl::FullyDecoded));
    m_marking = true;
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(m_contents); *it && !found; ++it) {
        if (pageKey((*it)->data(0, PageRole).toString()) == key)
            found = *it;
    }
    // The first match in tree order is taken, anchors ignored; without a match, null leaves no
    // entry current.
    m_contents->setCurrentItem(found);
    m_marking = false;
}
