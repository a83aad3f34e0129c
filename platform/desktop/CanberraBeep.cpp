#include "platform/desktop/CanberraBeep.h"

#include "platform/loader/LazyLibrary.h"

#include <QApplication>

#include <canberra.h>

namespace {

// libcanberra, loaded at the first beep rather than at start-up with the five libraries behind
// it. Without it the beep falls back to the window system's bell.
struct Canberra
{
    decltype(&::ca_context_create) ca_context_create = nullptr;
    decltype(&::ca_context_destroy) ca_context_destroy = nullptr;
    decltype(&::ca_context_change_props) ca_context_change_props = nullptr;
    decltype(&::ca_context_play) ca_context_play = nullptr;

    template<typename Bind>
    void bind(Bind &&resolve)
    {
        resolve(ca_context_create, "ca_context_create");
        resolve(ca_context_destroy, "ca_context_destroy");
        resolve(ca_context_change_props, "ca_context_change_props");
        resolve(ca_context_play, "ca_context_play");
    }
};

const Canberra *canberra()
{
    static LazyLibrary<Canberra> library("libcanberra.so.0");
    return library.functions();
}

} // namespace

CanberraBeep::CanberraBeep() = default;

CanberraBeep::~CanberraBeep()
{
    // A context was made through the library, so it is loaded.
    if (m_context)
        canberra()->ca_context_destroy(m_context);
}

void CanberraBeep::messageBeep()
{
    if (!playBell())
        QApplication::beep();
}

bool CanberraBeep::playBell()
{
    const Canberra *ca = canberra();
    if (!ca)
        return false;
    if (!m_context) {
        if (ca->ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        const QByteArray name = QApplication::applicationDisplayName().toUtf8();
        ca->ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
    }
    const int result = ca->ca_context_play(
        m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Alarm", nullptr);
    // Event sounds switched off by the user stay off.
    return result == CA_SUCCESS || result == CA_ERROR_DISABLED;
}
