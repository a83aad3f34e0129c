/*
 * Puts the running program on the session bus as one object and turns incoming calls into
 * ProgramCommands calls. publish() registers the object and then requests the name; from then on
 * QtDBus passes calls on that path to handleMessage(), which checks the arguments, runs the
 * command and sends the reply or a named error itself. The destructor takes this down again and
 * closes the connection last.
 */
#include "platform/session/ProgramService.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

// Written by hand and not tied to the dispatch: handleMessage() decides what is accepted, so a
// changed method or signature has to be changed in both. The interface names repeat the ProgramBus
// constants.
const char *const IntrospectionXml
    = "  <interface name=\"org.freedesktop.Application\">\n"
      "    <method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" "
      "direction=\"in\"/></method>\n"
      "    <method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" "
      "direction=\"in\"/><arg type=\"av\" name=\"parameter\" direction=\"in\"/><arg "
      "type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>\n"
      "    <method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/><arg "
      "type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>\n"
      "  </interface>\n"
      "  <interface name=\"io.github.xqtimer.XQTimer\">\n"
      "    <method name=\"After\"><arg type=\"q\" name=\"hours\" direction=\"in\"/><arg "
      "type=\"q\" name=\"minutes\" direction=\"in\"/><arg type=\"q\" name=\"seconds\" "
      "direction=\"in\"/></method>\n"
      "    <method name=\"At\"><arg type=\"q\" name=\"hours\" direction=\"in\"/><arg type=\"q\" "
      "name=\"minutes\" direction=\"in\"/><arg type=\"q\" name=\"seconds\" "
      "direction=\"in\"/></method>\n"
      "    <method name=\"Reset\"/>\n"
      "    <method name=\"Quit\"/>\n"
      "    <method name=\"Status\"><arg type=\"s\" name=\"state\" direction=\"out\"/><arg "
      "type=\"i\" name=\"left\" direction=\"out\"/><arg type=\"s\" name=\"at\" "
      "direction=\"out\"/></method>\n"
      "  </interface>\n";

// The words are part of the bus protocol: ProgramClient::status() compares them literally and
// fails on one it does not know.
QString stateName(TimerStatus::State state)
{
    switch (state) {
    case TimerStatus::State::Counting:
        return QStringLiteral("counting");
    case TimerStatus::State::Paused:
        return QStringLiteral("paused");
    case TimerStatus::State::Alarm:
        return QStringLiteral("alarm");
    case TimerStatus::State::Idle:
        break;
    }
    return QStringLiteral("idle");
}

// The map of an a{sv} argument, however QtDBus hands it over.
QVariantMap mapOf(const QVariant &argument)
{
    // In a raw message an a{sv} arrives still marshalled as a QDBusArgument, on which toMap()
    // would give nothing. A plain string ends as an empty map, so the call goes on without a
    // token.
    if (argument.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
    return argument.toMap();
}

// The token that a launcher hands over: Wayland's activation token or X11's startup id.
QString tokenOf(const QVariantMap &platformData)
{
    // An empty activation token counts as missing, so the startup id still gets its chance.
    const QString token = platformData.value(QStringLiteral("activation-token")).toString();
    if (!token.isEmpty())
        return token;
    return platformData.value(QStringLiteral("desktop-startup-id")).toString();
}

// Three fields of type q.
bool fields(const QList<QVariant> &arguments, std::uint16_t (&out)[3])
{
    if (arguments.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        // The exact type is required, not a convertible one: an int such as 70000 does not fit 16
        // bits. Only count and type are tested, so 61 seconds passes on unchanged. On false, out
        // may be partly filled and must not be used.
        if (arguments[i].metaType() != QMetaType::fromType<ushort>())
            return false;
        out[i] = arguments[i].value<ushort>();
    }
    return true;
}

} // namespace

// The commands are held by reference and must outlive the service.
ProgramService::ProgramService(QDBusConnection bus, ProgramCommands &commands)
    : m_bus(std::move(bus))
    , m_commands(commands)
{}

ProgramService::~ProgramService()
{
    // m_registered speaks of the object alone; the name may have stayed with another program, and
    // then the bus simply has nothing of ours to release.
    if (m_registered) {
        m_bus.unregisterObject(ProgramBus::Path);
        m_bus.unregisterService(ProgramBus::Name);
    }
    // Deliveries still queued for this object go while its connection lives: Qt 6.8 reaches into
    // the connection when such an event is deleted.
    QCoreApplication::removePostedEvents(this);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool ProgramService::publish()
{
    if (!m_bus.isConnected())
        return false;
    // The object is registered before the name is requested, so a client that sees the name finds
    // the object behind it. A repeated publish() skips this step and asks for the name again.
    if (!m_registered)
        m_registered = m_bus.registerVirtualObject(ProgramBus::Path, this);
    if (!m_registered)
        return false;
    // Asked without waiting for the answer, so that a slow bus holds up nothing; without
    // queueing, so that a name another program holds stays with it.
    constexpr uint DoNotQueue = 4;
    QDBusMessage request = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("RequestName"));
    // The flag is a uint because RequestName expects type u; an int would change the signature of
    // the call.
    request.setArguments({ProgramBus::Name, DoNotQueue});
    // True means the request was sent, not that the name was granted.
    return m_bus.send(request);
}

QString ProgramService::introspect(const QString &) const
{
    return QString::fromLatin1(IntrospectionXml);
}

bool ProgramService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString interface = message.interface();
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    // Gives true whatever send() returns: the call counts as handled even if its reply could not
    // be sent.
    const auto answer = [&](const QDBusMessage &reply) {
        connection.send(reply);
        return true;
    };
    // The command has already run when this is called; only its result is translated here. None
    // leaves the switch and gets an empty reply, which the client reads as Done.
    const auto refusalReply = [&](ProgramCommands::Refusal refusal) {
        switch (refusal) {
        case ProgramCommands::Refusal::Busy:
            return answer(message.createErrorReply(
                ProgramBus::Busy, QStringLiteral("a box or the alarm dialog is open")));
        case ProgramCommands::Refusal::Counting:
            return answer(
                message.createErrorReply(ProgramBus::Counting, QStringLiteral("a countdown runs")));
        case ProgramCommands::Refusal::None:
            break;
        }
        return answer(message.createReply());
    };
    const auto badArguments = [&] {
        return answer(message.createErrorReply(QDBusError::InvalidArgs,
                                               QStringLiteral("unexpected arguments")));
    };
    // D-Bus lets a caller leave out the interface, so an empty one matches both groups. That stays
    // unambiguous only while no method name occurs in both.
    const bool application = interface == ProgramBus::ApplicationInterface || interface.isEmpty();
    const bool ours = interface == ProgramBus::Interface || interface.isEmpty();

    if (application && member == QLatin1String("Activate")) {
        if (arguments.size() != 1)
            return badArguments();
        m_commands.activate(tokenOf(mapOf(arguments[0])));
        return answer(message.createReply());
    }
    if (application && member == QLatin1String("ActivateAction")) {
        if (arguments.size() != 3)
            return badArguments();
        // Only the action's name is used; the parameter and the platform data are ignored.
        const QString action = arguments[0].toString();
        if (action == QLatin1String("reset"))
            return refusalReply(m_commands.reset());
        if (action == QLatin1String("quit")) {
            m_commands.quit();
            return answer(message.createReply());
        }
        return answer(message.createErrorReply(QDBusError::InvalidArgs,
                                               QStringLiteral("no action %1").arg(action)));
    }
    if (application && member == QLatin1String("Open")) {
        // The program opens no files; it comes forward as for Activate.
        if (arguments.size() != 2)
            return badArguments();
        // The platform data is the second argument here, after the URIs, which are ignored.
        m_commands.activate(tokenOf(mapOf(arguments[1])));
        return answer(message.createReply());
    }
    if (ours && (member == QLatin1String("After") || member == QLatin1String("At"))) {
        std::uint16_t f[3] = {};
        if (!fields(arguments, f))
            return badArguments();
        // Both methods take the same three fields in the same order: At with 7, 30, 0 becomes
        // at(7, 30, 0).
        return refusalReply(member == QLatin1String("After") ? m_commands.after(f[0], f[1], f[2])
                                                             : m_commands.at(f[0], f[1], f[2]));
    }
    if (ours && member == QLatin1String("Reset"))
        return refusalReply(m_commands.reset());
    if (ours && member == QLatin1String("Quit")) {
        // The answer goes out before the end begins, which closes the connection.
        answer(message.createReply());
        // Queued, so it runs from the event loop after this handler has returned. With this object
        // as context, the pending call is dropped if the service is destroyed first.
        QMetaObject::invokeMethod(this, [this] { m_commands.quit(); }, Qt::QueuedConnection);
        return true;
    }
    if (ours && member == QLatin1String("Status")) {
        const TimerStatus s = m_commands.status();
        // The client reads these by position: state, seconds left, time of day, for example
        // "counting", 90, "07:30:00".
        return answer(message.createReply(
            {stateName(s.state), QVariant::fromValue(s.left), QVariant::fromValue(s.at)}));
    }
    // Left to QtDBus, which serves introspection with the text from introspect() and answers an
    // unknown method with an error.
    return false;
}
