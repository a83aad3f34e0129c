#include "message/MessageLoad.h"

#include <QTextDocument>
#include <QThread>

#include <utility>

MessageLoad::MessageLoad(QObject *parent)
    : QObject(parent)
{}

MessageLoad::~MessageLoad()
{
    // The worker posts nothing once it is joined, and what it posted before goes with this object.
    m_worker.request_stop();
    if (m_worker.joinable())
        m_worker.join();
}

void MessageLoad::start(Reader read)
{
    if (m_worker.joinable())
        return;
    QThread *const target = thread();
    m_worker = std::jthread([this, read = std::move(read), target](std::stop_token stop) {
        std::unique_ptr<QTextDocument> doc;
        std::exception_ptr error;
        try {
            doc = read(stop);
        } catch (...) {
            error = std::current_exception();
        }
        if (stop.stop_requested())
            return;
        // The document has no parent, and only its own thread can give it away.
        if (doc)
            doc->moveToThread(target);
        {
            const std::lock_guard lock(m_mutex);
            m_result = std::move(doc);
            m_error = error;
        }
        QMetaObject::invokeMethod(this, &MessageLoad::finish, Qt::QueuedConnection);
    });
}

void MessageLoad::finish()
{
    m_ready = true;
    emit ready();
}

std::unique_ptr<QTextDocument> MessageLoad::take()
{
    const std::lock_guard lock(m_mutex);
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::move(m_result);
}
