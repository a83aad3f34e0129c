/*
 * Shows pages of a help file in a browser with back and forward buttons, or a message when there
 * is no page. showTopic and showFailure both replace the browser's archive and decoder before they
 * change what it displays. The browser's signals switch the buttons on and off, so these follow
 * its history, and m_fileName records which file that history belongs to.
 */
#include "platform/help/ChmHelpWindow.h"

#include "platform/help/ChmBrowser.h"

#include <QAction>
#include <QToolBar>

namespace {

const QString PlainTitle = QStringLiteral("ヘルプ");

} // namespace

ChmHelpWindow::ChmHelpWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_browser(new ChmBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    // An open help window never keeps the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(PlainTitle);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    setCentralWidget(m_browser);

    QToolBar *toolBar = addToolBar(QStringLiteral("navigation"));
    toolBar->setObjectName(QStringLiteral("helpToolBar"));
    toolBar->setMovable(false);
    QAction *back = toolBar->addAction(QStringLiteral("戻る"));
    back->setObjectName(QStringLiteral("helpBack"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    QAction *forward = toolBar->addAction(QStringLiteral("進む"));
    forward->setObjectName(QStringLiteral("helpForward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    // Sized by the font: with characters 8 wide and 18 high the window becomes 720 by 648.
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * 90, metrics.height() * 36);
}

void ChmHelpWindow::showTopic(const QString &fileName,
                              std::shared_ptr<const ChmArchive> archive,
                              const ChmTextDecoder &decoder,
                              const QString &title,
                              const QUrl &url)
{
    setWindowTitle(title.isEmpty() ? PlainTitle : title);
    m_browser->setArchive(std::move(archive), decoder);
    // setSource does not load again a page that is already showing, yet the archive may be a newer
    // reading of the file, so the same address needs reload().
    if (m_browser->source() == url)
        m_browser->reload();
    else
        m_browser->setSource(url);
    // History from another file would name pages that this one may not have.
    if (fileName != m_fileName)
        m_browser->clearHistory();
    // Stored only after the comparison. The name is empty at first and after showFailure, so the
    // next topic clears the history then too.
    m_fileName = fileName;
}

void ChmHelpWindow::showFailure(const QString &message)
{
    setWindowTitle(PlainTitle);
    m_browser->setArchive(nullptr, ChmTextDecoder());
    m_fileName.clear();
    // The message is taken as HTML, so callers must escape any plain text they put in it.
    m_browser->setHtml(message);
    m_browser->clearHistory();
}

ChmBrowser *ChmHelpWindow::browser() const
{
    return m_browser;
}
