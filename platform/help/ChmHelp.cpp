/*
 * Answers a help request by reading the help file afresh, finding the page for a context number
 * and showing it, or the reason for a failure, in one reused window. showContext feeds the
 * archive's lookup tables to the context map and hands the window the page address together with
 * the shared archive and a decoder. window() creates or reparents the window and has to run before
 * present(), which uses m_window unchecked.
 */
#include "platform/help/ChmHelp.h"

#include "platform/help/ChmArchive.h"
#include "platform/help/ChmBrowser.h"
#include "platform/help/ChmContextMap.h"
#include "platform/help/ChmHelpWindow.h"
#include "platform/help/ChmTextDecoder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace {

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString reasonFor(ChmArchive::Error error)
{
    switch (error) {
    case ChmArchive::Error::Missing:
        return QStringLiteral("ファイルが見つかりません。");
    case ChmArchive::Error::Unreadable:
        return QStringLiteral("ファイルを読み取れません。");
    case ChmArchive::Error::Damaged:
    case ChmArchive::Error::None:
        break;
    }
    return QStringLiteral("ファイルが壊れているか、ヘルプファイルの形式ではありません。");
}

QString failureText(const QString &fileName, const QString &reason)
{
    // The window shows this as HTML, so the file name is escaped, while reason goes in as it is.
    // Both are filled in one call, so a "%2" within the file name is not replaced.
    return QStringLiteral("<p>ヘルプファイル %1 を開けませんでした。</p><p>%2</p>")
        .arg(QDir::toNativeSeparators(fileName).toHtmlEscaped(), reason);
}

} // namespace

ChmHelp::~ChmHelp()
{
    // The window may have been deleted with a dialog that owned it; the pointer is then null and
    // nothing happens.
    delete m_window.data();
}

void ChmHelp::showContext(const QString &helpFile, int context)
{
    // The window compares this name with the last one to decide whether its history still holds,
    // so one file should have one spelling.
    const QString fileName = QFileInfo(helpFile).absoluteFilePath();
    const auto archive = std::make_shared<const ChmArchive>(ChmArchive::read(fileName));
    if (archive->error() != ChmArchive::Error::None) {
        window()->showFailure(failureText(fileName, reasonFor(archive->error())));
        present();
        return;
    }

    // A missing object yields empty bytes. The views borrow from these arrays, which therefore
    // stay in scope as long as the map.
    const QByteArray ivb = archive->object(QStringLiteral("/#IVB"));
    const QByteArray strings = archive->object(QStringLiteral("/#STRINGS"));
    const QByteArray system = archive->object(QStringLiteral("/#SYSTEM"));
    const ChmContextMap map(view(ivb), view(strings), view(system));
    const auto topic = map.topicFor(context, archive->entries());
    if (!topic) {
        // In an incomplete archive the page may be among the files that were lost, so damage is
        // the reason given.
        const QString reason = archive->isComplete()
                                   ? QStringLiteral("表示するページがファイルの中にありません。")
                                   : reasonFor(ChmArchive::Error::Damaged);
        window()->showFailure(failureText(fileName, reason));
        present();
        return;
    }

    const ChmTextDecoder decoder(
        QByteArray(map.languageCharset().data(), qsizetype(map.languageCharset().size())));
    const QString title = decoder.decodeText(QByteArray::fromStdString(map.title()));
    window()->showTopic(fileName,
                        archive,
                        decoder,
                        title,
                        ChmBrowser::urlFor(QString::fromStdString(topic->path),
                                           QString::fromStdString(topic->anchor)));
    present();
}

ChmHelpWindow *ChmHelp::window()
{
    if (!m_window)
        m_window = new ChmHelpWindow;
    // A window opened while a modal dialog is up must belong to that dialog, or the dialog
    // would block it; it then stays with the dialog, which is harmless once that closes.
    QWidget *modal = QApplication::activeModalWidget();
    // The modal widget can be the help window itself, which must not become its own parent.
    if (modal && modal != m_window && m_window->parentWidget() != modal) {
        // Read before setParent, which hides the window and moves it. Passing the flags along
        // keeps it a top-level window; present() shows it again.
        const QRect geometry = m_window->geometry();
        const bool placed = m_window->isVisible();
        m_window->setParent(modal, m_window->windowFlags());
        if (placed)
            m_window->setGeometry(geometry);
    }
    return m_window;
}

void ChmHelp::present()
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
