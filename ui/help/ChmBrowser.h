#pragma once

#include "chm/ChmArchive.h"
#include "chm/ChmTextDecoder.h"

#include <QTextBrowser>

#include <memory>

// A text browser whose pages, style sheets and pictures come from a help file's stored files,
// addressed as chm:/path/page.html so that relative links resolve as they do in the file.
class ChmBrowser final : public QTextBrowser
{
    Q_OBJECT

public:
    explicit ChmBrowser(QWidget *parent = nullptr);

    void setArchive(std::shared_ptr<const ChmArchive> archive, const ChmTextDecoder &decoder);
    static QUrl urlFor(const QString &path, const QString &anchor = {});

    QVariant loadResource(int type, const QUrl &name) override;

private:
    void followLink(const QUrl &url);

    std::shared_ptr<const ChmArchive> m_archive;
    ChmTextDecoder m_decoder;
};
