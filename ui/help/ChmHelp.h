#pragma once

#include "platform/help/Help.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ChmArchive;
class ChmHelpWindow;
class ChmReader;

// Help from a compiled help file ("XQTM.chm"), shown in a window of the program's own. The window
// appears at once and the page follows when the reader program has read the file, so the clock
// never waits for help. The file is read at each request, so a file replaced while the program
// runs is shown as it is now.
class ChmHelp final : public QObject, public Help
{
    Q_OBJECT

public:
    // The reader program beside the running program.
    ChmHelp();
    explicit ChmHelp(const QString &readerProgram);
    ~ChmHelp() override;
    ChmHelp(const ChmHelp &) = delete;
    ChmHelp &operator=(const ChmHelp &) = delete;

    void showContext(const QString &helpFile, int context) override;

signals:
    // The key for quitting the program was pressed in the help window.
    void quitRequested();

private:
    void show(const std::shared_ptr<const ChmArchive> &archive);
    ChmHelpWindow *window();
    void present();

    ChmReader *m_reader;
    QPointer<ChmHelpWindow> m_window;
    QString m_fileName;
    int m_context = 0;
};
