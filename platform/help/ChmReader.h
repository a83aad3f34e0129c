#pragma once

#include "chm/ChmArchive.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QProcess;

// Reads a compiled help file without waiting for it: the reader program runs in a process of its
// own and its answer arrives through the event loop. A crash, a hang or an oversized answer there
// only marks the file as damaged.
class ChmReader final : public QObject
{
    Q_OBJECT

public:
    explicit ChmReader(QString program, QObject *parent = nullptr);
    ~ChmReader() override;

    // The reader program beside the running program.
    static QString besideProgram();

    // Starts reading; a read still running is abandoned. finished() follows, also for a file that
    // is missing or unreadable.
    void read(const QString &fileName);

signals:
    void finished(std::shared_ptr<const ChmArchive> archive);

private:
    void collect();
    void conclude();
    void fail(ChmArchive::Error error);
    void abandon();

    QString m_program;
    QPointer<QProcess> m_process;
    QByteArray m_answer;
    quint64 m_request = 0; // the latest read; an earlier one's answer is dropped
    QTimer m_deadline;
};
