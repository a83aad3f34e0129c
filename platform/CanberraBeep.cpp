#include "CanberraBeep.h"

#include <QApplication>

#include <canberra.h>

CanberraBeep::CanberraBeep() = default;

CanberraBeep::~CanberraBeep()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void CanberraBeep::messageBeep()
{
    if (!playBell())
        QApplication::beep();
}

bool CanberraBeep::playBell()
{
    if (!m_context) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        const QByteArray name = QApplication::applicationDisplayName().toUtf8();
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
    }
    const int result = ca_context_play(
        m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Alarm", nullptr);
    // Event sounds switched off by the user stay off.
    return result == CA_SUCCESS || result == CA_ERROR_DISABLED;
}
