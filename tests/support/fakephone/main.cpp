// A stand-in for the phone's telephony stack in tests: emits, from its own connection on
// the session bus, the telephony connection's "NewChannels" and the telephony policy's
// "call_ended", one signal for each line read on standard input (fields split by tabs):
//
//   NEW <path> <initiator> [<path> <initiator> ...]   channels; "-" as initiator: none
//   EMPTY                                             "NewChannels" without arguments
//   STRING <text>                                     "NewChannels" with a plain string
//   END <path> [...]                                  "call_ended" with string arguments
//   ENDOBJ <path>                                     "call_ended" with an object path
//
// "READY" is printed once connected, "SENT" after each signal went out.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

const char* const ChannelsPath = "/org/freedesktop/Telepathy/Connection/ring/tel/ring";
const char* const ChannelsInterface = "org.freedesktop.Telepathy.Connection.Interface.Requests";
const char* const PolicyPath = "/com/nokia/policy/telephony";
const char* const PolicyInterface = "com.nokia.policy.telephony";

QDBusMessage newChannels()
{
    return QDBusMessage::createSignal(ChannelsPath, ChannelsInterface, "NewChannels");
}

// One announced channel, "(oa{sv})".
struct PhoneChannel
{
    QString path;
    QVariantMap properties;
};

} // namespace

Q_DECLARE_METATYPE(PhoneChannel)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PhoneChannel& channel)
{
    // Registering the type streams an empty channel to learn its signature.
    const QString path = channel.path.isEmpty() ? QStringLiteral("/") : channel.path;
    argument.beginStructure();
    argument << QDBusObjectPath(path) << channel.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PhoneChannel& channel)
{
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> path >> channel.properties;
    argument.endStructure();
    channel.path = path.path();
    return argument;
}

// "a(oa{sv})": each channel with its type and, when given, the caller's number.
QVariant channelList(const QStringList& fields)
{
    QList<PhoneChannel> channels;
    for (int i = 1; i + 1 < fields.size(); i += 2) {
        PhoneChannel channel{fields.at(i), {}};
        channel.properties.insert(QStringLiteral("org.freedesktop.Telepathy.Channel.ChannelType"),
                                  QStringLiteral("org.freedesktop.Telepathy.Channel.Type.StreamedMedia"));
        if (fields.at(i + 1) != QLatin1String("-"))
            channel.properties.insert(QStringLiteral("org.freedesktop.Telepathy.Channel.InitiatorID"), fields.at(i + 1));
        channels.append(channel);
    }
    return QVariant::fromValue(channels);
}

bool emitLine(QDBusConnection& bus, const QStringList& fields)
{
    const QString command = fields.value(0);
    QDBusMessage message;
    if (command == QLatin1String("NEW")) {
        message = newChannels();
        message << channelList(fields);
    } else if (command == QLatin1String("EMPTY")) {
        message = newChannels();
    } else if (command == QLatin1String("STRING")) {
        message = newChannels();
        message << fields.value(1);
    } else if (command == QLatin1String("END")) {
        message = QDBusMessage::createSignal(PolicyPath, PolicyInterface, "call_ended");
        for (int i = 1; i < fields.size(); ++i)
            message << fields.at(i);
    } else if (command == QLatin1String("ENDOBJ")) {
        message = QDBusMessage::createSignal(PolicyPath, PolicyInterface, "call_ended");
        message << QVariant::fromValue(QDBusObjectPath(fields.value(1)));
    } else {
        return false;
    }
    return bus.send(message);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<PhoneChannel>();
    qDBusRegisterMetaType<QList<PhoneChannel>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(count));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList fields = QString::fromUtf8(pending.left(end)).split(QLatin1Char('\t'));
            pending.remove(0, end + 1);
            const bool sent = emitLine(bus, fields);
            std::printf(sent ? "SENT\n" : "FAILED\n");
            std::fflush(stdout);
        }
    });
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
