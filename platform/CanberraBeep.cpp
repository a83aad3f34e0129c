#include "platform/CanberraBeep.h"

#include <QApplication>

#include <canberra.h>

#include <dlfcn.h>

namespace {

// libcanberra, loaded at the first beep rather than at start-up with the five libraries behind
// it. Without it every call fails and the beep falls back to the window system's bell.
struct Canberra
{
    void *handle = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    decltype(&ca_context_create) create = bind<decltype(&ca_context_create)>("ca_context_create");
    decltype(&ca_context_destroy) destroy
        = bind<decltype(&ca_context_destroy)>("ca_context_destroy");
    decltype(&ca_context_change_props) changeProps
        = bind<decltype(&ca_context_change_props)>("ca_context_change_props");
    decltype(&ca_context_play) play = bind<decltype(&ca_context_play)>("ca_context_play");

    template<typename F>
    F bind(const char *name) const
    {
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
    bool usable() const { return create && destroy && changeProps && play; }
};

const Canberra &canberra()
{
    static const Canberra library;
    return library;
}

} // namespace

CanberraBeep::CanberraBeep() = default;

CanberraBeep::~CanberraBeep()
{
    if (m_context)
        canberra().destroy(m_context);
}

void CanberraBeep::messageBeep()
{
    if (!playBell())
        QApplication::beep();
}

bool CanberraBeep::playBell()
{
    const Canberra &ca = canberra();
    if (!ca.usable())
        return false;
    if (!m_context) {
        if (ca.create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        const QByteArray name = QApplication::applicationDisplayName().toUtf8();
        ca.changeProps(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
    }
    const int result = ca.play(
        m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Alarm", nullptr);
    // Event sounds switched off by the user stay off.
    return result == CA_SUCCESS || result == CA_ERROR_DISABLED;
}
