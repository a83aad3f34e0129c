/*
 * Shows the help page for a numeric context in two stages. showContext() remembers the request,
 * puts up the window with a loading note and starts the reader; when the reader finishes, show()
 * looks the context up in the archive's tables and hands the window either the decoded title,
 * contents and page address or a reason for failure. The window is created on demand and held by a
 * guarded pointer, since a dialog that becomes its parent may destroy it.
 */
#include "ui/help/ChmHelp.h"

#include "chm/ChmArchive.h"
#include "chm/ChmCharset.h"
#include "chm/ChmContents.h"
#include "chm/ChmContextMap.h"
#include "chm/ChmTextDecoder.h"
#include "platform/help/ChmReader.h"
#include "ui/help/ChmBrowser.h"
#include "ui/help/ChmHelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace {

// The view borrows the bytes, so the array must outlive whatever reads through it; show() keeps
// its three tables in named locals.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString reasonFor(ChmArchive::Error error)
{
    switch (error) {
    case ChmArchive::Error::Missing:
        return ChmHelp::tr("ファイルが見つかりません。");
    case ChmArchive::Error::Unreadable:
        return ChmHelp::tr("ファイルを読み取れません。");
    case ChmArchive::Error::NoReader:
        return ChmHelp::tr("ヘルプファイルを読むプログラム xqtm-chmread を起動できません。");
    case ChmArchive::Error::Damaged:
    case ChmArchive::Error::None:
        break;
    }
    return ChmHelp::tr("ファイルが壊れているか、ヘルプファイルの形式ではありません。");
}

QString failureText(const QString &fileName, const QString &reason)
{
    //: %1 is the help file's name, %2 the reason.
    return ChmHelp::tr("<p>ヘルプファイル %1 を開けませんでした。</p><p>%2</p>")
        .arg(QDir::toNativeSeparators(fileName).toHtmlEscaped(), reason);
}

// The file's own sitemap of contents: the first stored ".hhc" file.
QByteArray contentsOf(const ChmArchive &archive)
{
    for (const std::string &entry : archive.entries()) {
        const QString path = QString::fromStdString(entry);
        if (path.endsWith(u".hhc", Qt::CaseInsensitive))
            return archive.object(path);
    }
    return {};
}

// Points every entry at the stored page it names, as the context map does, or at nothing.
void resolvePages(std::vector<ChmContents::Item> &items, const std::vector<std::string> &entries)
{
    for (ChmContents::Item &item : items) {
        const auto topic = item.local.isEmpty()
                               ? std::nullopt
                               : ChmContextMap::findEntry(item.local.toStdString(), entries);
        // A topic with path "/a.htm" and anchor "x" becomes "/a.htm#x", which the window later
        // splits at the '#'. An entry without a match keeps its name and children but opens
        // nothing.
        item.local = !topic ? QString()
                     : topic->anchor.empty()
                         ? QString::fromStdString(topic->path)
                         : QString::fromStdString(topic->path + '#' + topic->anchor);
        resolvePages(item.children, entries);
    }
}

} // namespace

ChmHelp::ChmHelp()
    : ChmHelp(ChmReader::besideProgram())
{}

ChmHelp::ChmHelp(const QString &readerProgram)
    : m_reader(new ChmReader(readerProgram, this))
{
    connect(m_reader, &ChmReader::finished, this, &ChmHelp::show);
}

ChmHelp::~ChmHelp()
{
    // The window is never a child of this object, so it is deleted here; if a dialog took it
    // along, the pointer is already null.
    delete m_window.data();
}

void ChmHelp::showContext(const QString &helpFile, int context)
{
    // The reader hands show() only the archive, so the name and context are stored before the read
    // starts.
    m_fileName = QFileInfo(helpFile).absoluteFilePath();
    m_context = context;
    window()->showLoading();
    present();
    m_reader->read(m_fileName);
}

void ChmHelp::show(const std::shared_ptr<const ChmArchive> &archive)
{
    // The window may have gone with its parent dialog while the file was being read.
    if (!m_window)
        return;
    if (archive->error() != ChmArchive::Error::None) {
        m_window->showFailure(failureText(m_fileName, reasonFor(archive->error())));
        return;
    }

    const QByteArray ivb = archive->object(QStringLiteral("/#IVB"));
    const QByteArray strings = archive->object(QStringLiteral("/#STRINGS"));
    const QByteArray system = archive->object(QStringLiteral("/#SYSTEM"));
    const ChmContextMap map(view(ivb), view(strings), view(system));
    const auto topic = map.topicFor(m_context, archive->entries());
    if (!topic) {
        // In an incomplete archive the topic may just not have been read, so damage is reported
        // instead of a missing page.
        const QString reason = archive->isComplete()
                                   ? tr("表示するページがファイルの中にありません。")
                                   : reasonFor(ChmArchive::Error::Damaged);
        m_window->showFailure(failureText(m_fileName, reason));
        return;
    }

    // Title and contents are bytes in a code page that follows from the file's language; 0 is
    // passed when the map has no language.
    const ChmTextDecoder decoder(ChmCharset::codePageForLanguage(map.languageId().value_or(0)));
    const QString title = decoder.decodeText(QByteArray::fromStdString(map.title()));
    std::vector<ChmContents::Item> contents
        = ChmContents::parse(decoder.decodePage(contentsOf(*archive)));
    resolvePages(contents, archive->entries());
    m_window->showTopic(m_fileName,
                        archive,
                        decoder,
                        title,
                        contents,
                        ChmBrowser::urlFor(QString::fromStdString(topic->path),
                                           QString::fromStdString(topic->anchor)));
}

ChmHelpWindow *ChmHelp::window()
{
    if (!m_window) {
        m_window = new ChmHelpWindow;
        connect(m_window, &ChmHelpWindow::quitRequested, this, &ChmHelp::quitRequested);
    }
    // A window opened while a modal dialog is up must belong to that dialog, or the dialog
    // would block it; it then stays with the dialog, which is harmless once that closes.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_window && m_window->parentWidget() != modal) {
        // Reparenting hides the window and can lose its place, so the geometry is read first and
        // put back afterwards; present() shows the window again.
        const QRect geometry = m_window->geometry();
        const bool placed = m_window->isVisible();
        // Passing the old flags keeps it a top-level window; without them it would be embedded in
        // the dialog.
        m_window->setParent(modal, m_window->windowFlags());
        if (placed)
            m_window->setGeometry(geometry);
    }
    return m_window;
}

void ChmHelp::present()
{
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
