#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class QTextDocument;

// Reads the message on a worker thread and hands the document to the thread that started the
// read, which ready() then tells. The document is built on the worker and nowhere else until
// it is handed over: it is made there, filled there, and moved to the starting thread as a whole,
// so the starting thread spends no time on it.
class MessageLoad final : public QObject
{
    Q_OBJECT

public:
    // Runs on the worker: the document read, belonging to the worker's thread, or null when there
    // is none. Once stop is requested it should end soon; what it returns is then discarded.
    using Reader = std::function<std::unique_ptr<QTextDocument>(std::stop_token stop)>;

    explicit MessageLoad(QObject *parent = nullptr);
    // A read still running is asked to stop and waited for; its document is discarded, as is one
    // that was never taken.
    ~MessageLoad() override;
    MessageLoad(const MessageLoad &) = delete;
    MessageLoad &operator=(const MessageLoad &) = delete;

    // Starts the read, once.
    void start(Reader read);
    // Whether ready() has come.
    bool isReady() const { return m_ready; }
    // Once ready: the document read, now in this object's thread, or null. An error that the
    // reader threw is thrown here.
    std::unique_ptr<QTextDocument> take();

signals:
    // Once the read has ended; in this object's thread.
    void ready();

private:
    void finish();

    std::mutex m_mutex;
    // Guarded by m_mutex until ready.
    std::unique_ptr<QTextDocument> m_result;
    std::exception_ptr m_error;
    bool m_ready = false;
    // Last, so that it is joined before the rest goes.
    std::jthread m_worker;
};
