/*
 * Serves a text browser from the stored files of a help archive. Setting a source makes the
 * browser ask loadResource() for the page and then for its style sheets and pictures, each looked
 * up by path in the current archive; clicked links arrive in followLink(). The archive has to be
 * set before the source, or there is nothing to load from.
 */
#include "ui/help/ChmBrowser.h"

#include <QDesktopServices>

namespace {

const QString Scheme = QStringLiteral("chm");

} // namespace

ChmBrowser::ChmBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // Links are followed here, so that pages of the file never go to the desktop's browser.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ChmBrowser::followLink);
}

void ChmBrowser::setArchive(std::shared_ptr<const ChmArchive> archive,
                            const ChmTextDecoder &decoder)
{
    m_archive = std::move(archive);
    m_decoder = decoder;
}

QUrl ChmBrowser::urlFor(const QString &path, const QString &anchor)
{
    QUrl url;
    url.setScheme(Scheme);
    // Decoded mode takes the text literally, so a '%' or '#' in a stored name is escaped instead
    // of being read as URL syntax.
    url.setPath(path, QUrl::DecodedMode);
    if (!anchor.isEmpty())
        url.setFragment(anchor, QUrl::DecodedMode);
    return url;
}

QVariant ChmBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (url.scheme() != Scheme || !m_archive)
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    // Only a missing page gets a readable notice; a missing picture or style sheet yields an empty
    // value.
    if (!m_archive->contains(path)) {
        if (type != QTextDocument::HtmlResource)
            return {};
        //: A link to a page the help file does not hold; %1 is the page's path.
        return tr("<p>ページ %1 はこのヘルプファイルにありません。</p>").arg(path.toHtmlEscaped());
    }
    const QByteArray bytes = m_archive->object(path);
    switch (type) {
    case QTextDocument::HtmlResource:
        return m_decoder.decodePage(bytes);
    case QTextDocument::StyleSheetResource:
        return m_decoder.decodeText(bytes);
    default:
        return bytes;
    }
}

void ChmBrowser::followLink(const QUrl &url)
{
    if (url.scheme() == Scheme)
        setSource(url);
    else if (url.scheme() == u"http" || url.scheme() == u"https" || url.scheme() == u"mailto")
        QDesktopServices::openUrl(url);
}
