#pragma once

#include "chm/ChmArchive.h"
#include "chm/ChmContents.h"
#include "chm/ChmTextDecoder.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class ChmBrowser;
class QDockWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The one help window: the file's table of contents beside a page with back and forward, a note
// while the file is being read, or why there is no page.
class ChmHelpWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit ChmHelpWindow(QWidget *parent = nullptr);

    void showLoading();
    void showTopic(const QString &fileName,
                   std::shared_ptr<const ChmArchive> archive,
                   const ChmTextDecoder &decoder,
                   const QString &title,
                   const std::vector<ChmContents::Item> &contents,
                   const QUrl &url);
    void showFailure(const QString &message);

signals:
    // The desktop's key for quitting a program was pressed here.
    void quitRequested();

private:
    void fillContents(const std::vector<ChmContents::Item> &contents);
    void fitContentsPane();
    void openItem(QTreeWidgetItem *item);
    void markPage(const QUrl &url);

    ChmBrowser *m_browser;
    QDockWidget *m_contentsDock;
    QTreeWidget *m_contents;
    QString m_fileName;
    bool m_marking = false; // the tree follows the page; that must not open the page again
};
