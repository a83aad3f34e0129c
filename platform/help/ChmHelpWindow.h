#pragma once

#include "platform/help/ChmArchive.h"
#include "platform/help/ChmTextDecoder.h"

#include <QMainWindow>

#include <memory>

class ChmBrowser;

// The one help window: a page of the help file with back and forward, or why there is none.
class ChmHelpWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit ChmHelpWindow(QWidget *parent = nullptr);

    void showTopic(const QString &fileName,
                   std::shared_ptr<const ChmArchive> archive,
                   const ChmTextDecoder &decoder,
                   const QString &title,
                   const QUrl &url);
    void showFailure(const QString &message);

    ChmBrowser *browser() const;

private:
    ChmBrowser *m_browser;
    QString m_fileName;
};
