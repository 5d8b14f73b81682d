// A stand-in D-Bus service for tests, run in its own process so that blocking calls
// from the program under test get their answers.
//
//   tavix-fake-dbus-service --bus session|system --service NAME --path PATH [--silent]
//                           [--answer MEMBER]...
//
// It takes NAME on the bus, answers every method call on PATH with an empty reply
// (or, with --silent, never answers; with --answer, only the members named and the others
// with the bus's "unknown method" error) and prints each call as one line on standard
// output: "CALL", the interface, the member and each argument (a dictionary as
// "{key=value, …}"), separated by tabs,
// with tabs, newlines and backslashes in texts escaped as \t, \n and \\.
// "READY" is printed once the name is taken. "Notify" is answered as a desktop's notification
// service answers it: with the note's id, the replaced one's or else a new one (1, 2, …).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTextStream>

#include <cstdio>

namespace {

QString escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// A text for one argument; a dictionary ("a{sv}") as "{key=value, …}" in key order.
QString printable(const QVariant& argument)
{
    if (argument.userType() != qMetaTypeId<QDBusArgument>())
        return argument.toString();
    const QDBusArgument dbusArgument = argument.value<QDBusArgument>();
    if (dbusArgument.currentType() != QDBusArgument::MapType)
        return argument.toString();
    const QVariantMap map = qdbus_cast<QVariantMap>(dbusArgument);
    QStringList pairs;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A byte (the urgency of a note) as its number.
        const QString value = it.value().userType() == QMetaType::UChar ? QString::number(it.value().value<uchar>())
                                                                         : it.value().toString();
        pairs.append(it.key() + QLatin1Char('=') + value);
    }
    return QLatin1Char('{') + pairs.join(QLatin1String(", ")) + QLatin1Char('}');
}

class Recorder : public QDBusVirtualObject
{
public:
    Recorder(QDBusConnection bus, bool silent, const QStringList& answered)
        : m_bus(bus)
        , m_silent(silent)
        , m_answered(answered)
    {
    }

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        QStringList fields{QStringLiteral("CALL"), message.interface(), message.member()};
        for (const QVariant& argument : message.arguments())
            fields.append(escaped(printable(argument)));
        QTextStream out(stdout);
        out << fields.join(QLatin1Char('\t')) << '\n';
        out.flush();
        if (m_silent)
            return true;
        if (!m_answered.isEmpty() && !m_answered.contains(message.member()))
            m_bus.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        else if (message.member() == QLatin1String("Notify"))
            m_bus.send(message.createReply(QVariant::fromValue(noteId(message))));
        else
            m_bus.send(message.createReply());
        return true;
    }

private:
    quint32 noteId(const QDBusMessage& notify)
    {
        const quint32 replaced = notify.arguments().value(1).toUInt();
        return replaced != 0 ? replaced : ++m_lastNoteId;
    }

    QDBusConnection m_bus;
    quint32 m_lastNoteId = 0;
    bool m_silent;
    QStringList m_answered;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption busOption("bus", "session or system", "bus", "session");
    const QCommandLineOption serviceOption("service", "bus name to take", "name");
    const QCommandLineOption pathOption("path", "object path to serve", "path", "/");
    const QCommandLineOption silentOption("silent", "never answer calls");
    const QCommandLineOption answerOption("answer", "answer only this member (repeatable)", "member");
    parser.addOptions({busOption, serviceOption, pathOption, silentOption, answerOption});
    parser.process(app);

    QDBusConnection bus = parser.value(busOption) == QLatin1String("system") ? QDBusConnection::systemBus()
                                                                              : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Recorder recorder(bus, parser.isSet(silentOption), parser.values(answerOption));
    if (!bus.registerVirtualObject(parser.value(pathOption), &recorder, QDBusConnection::SubPath)
        || !bus.registerService(parser.value(serviceOption))) {
        std::fprintf(stderr, "cannot serve: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
