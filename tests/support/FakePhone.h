#ifndef TAVIX_TEST_FAKEPHONE_H
#define TAVIX_TEST_FAKEPHONE_H

#include <QObject>
#include <QPair>
#include <QProcess>
#include <QStringList>

// The phone's telephony stack in a process of its own (see fakephone/main.cpp) on the
// private test bus: announces calls and their ends as the real one does.
class FakePhone : public QObject
{
    Q_OBJECT

public:
    // A channel's object path and the caller's number; an empty number: no initiator.
    using Channel = QPair<QString, QString>;

    explicit FakePhone(QObject* parent = nullptr);
    ~FakePhone() override;

    // Starts the process and waits until it is on the bus; false on failure.
    bool start();

    // Each call returns once the signal has gone out on the bus.
    bool newChannels(const QList<Channel>& channels);
    bool call(const QString& path, const QString& number) { return newChannels({{path, number}}); }
    bool newChannelsWithoutArguments();
    bool newChannelsWithString(const QString& text);
    bool callEnded(const QStringList& paths);
    bool callEndedWithObjectPath(const QString& path);
    // One line of the program's input, by its fields ({"END", path}).
    bool send(const QStringList& fields);

private:
    QProcess m_process;
};

#endif
