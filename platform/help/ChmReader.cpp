/*
 * Runs a separate reader program on a help file and turns its standard output into an archive,
 * without blocking the caller. read starts the process and the deadline, collect gathers output,
 * and conclude or fail ends the read. Both of these go through abandon before they emit, which
 * stops the timer and cuts the process off, so a read emits finished at most once. A read replaced
 * by a newer one emits nothing.
 */
#include "platform/help/ChmReader.h"

#include "settings/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString ProgramName = QStringLiteral("xqtm-chmread");
constexpr qsizetype MaxAnswerSize = qsizetype{256} << 20;
// Long enough for any real help file; a reader stuck in a damaged one is given up after it.
constexpr int ReaderMilliseconds = 20000;

} // namespace

ChmReader::ChmReader(QString program, QObject *parent)
    : QObject(parent)
    , m_program(std::move(program))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(ReaderMilliseconds);
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail(ChmArchive::Error::Damaged); });
}

ChmReader::~ChmReader()
{
    abandon();
}

QString ChmReader::besideProgram()
{
    return QDir(QString::fromStdString(ProgramFolder())).filePath(ProgramName);
}

void ChmReader::read(const QString &fileName)
{
    abandon();
    m_answer.clear();
    // abandon cannot cancel an early answer already queued below. If read 1 finds no file and read
    // 2 follows at once, the handler compares 1 with 2 and stays silent.
    const quint64 request = ++m_request;

    const QFileInfo info(fileName);
    ChmArchive::Error early = ChmArchive::Error::None;
    QFile probe(fileName);
    if (!info.exists())
        early = ChmArchive::Error::Missing;
    else if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
        early = ChmArchive::Error::Unreadable;
    else if (probe.size() == 0)
        early = ChmArchive::Error::Damaged;
    if (early != ChmArchive::Error::None) {
        // Answered from the event loop like every other read, so callers see one order of events.
        QTimer::singleShot(0, this, [this, early, request] {
            if (request == m_request)
                fail(early);
        });
        return;
    }

    auto *process = new QProcess(this);
    m_process = process;
    process->setProgram(m_program);
    // An absolute path also keeps a file name starting with "-" from looking like an option.
    process->setArguments({QDir::toNativeSeparators(info.absoluteFilePath())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &ChmReader::collect);
    connect(process, &QProcess::finished, this, &ChmReader::conclude);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(ChmArchive::Error::NoReader);
    });
    // Started before the process, so that a failure reported from within start() stops the timer;
    // the other way round it would run on and report a second time.
    m_deadline.start();
    process->start();
}

void ChmReader::collect()
{
    if (!m_process)
        return;
    m_answer += m_process->readAllStandardOutput();
    if (m_answer.size() > MaxAnswerSize)
        fail(ChmArchive::Error::Damaged);
}

void ChmReader::conclude()
{
    if (!m_process)
        return;
    // Output may still be unread when the process finishes. Taking it can exceed the limit and
    // fail the read, hence the second check of m_process.
    collect();
    if (!m_process)
        return;
    // Read before abandon(), which lets go of the process.
    const bool done = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    abandon();
    const auto archive = std::make_shared<const ChmArchive>(
        done ? ChmArchive::fromAnswer(m_answer) : ChmArchive(ChmArchive::Error::Damaged));
    // Cleared before the signal, as a slot may call read() again from inside it.
    m_answer.clear();
    emit finished(archive);
}

void ChmReader::fail(ChmArchive::Error error)
{
    abandon();
    m_answer.clear();
    emit finished(std::make_shared<const ChmArchive>(error));
}

void ChmReader::abandon()
{
    m_deadline.stop();
    QProcess *process = m_process;
    m_process = nullptr;
    if (!process)
        return;
    // Comes before the kill, whose own signals would otherwise be taken for the end of a read.
    process->disconnect(this);
    // Deleted later, not at once, because this can run inside a signal of that very process.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Killed and left to end on its own, so that nothing here waits for it.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}
