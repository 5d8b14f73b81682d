/*
 * Checks where the online answer comes from: a value set in the process beats an environment
 * variable, and without either the machine's network interfaces decide. One test works out the
 * interface answer itself and compares; the data rows feed the other two sources. Both of those
 * are process-wide, so they have to be undone between rows.
 */
#include "DeviceNetwork.h"

#include <QNetworkInterface>
#include <QTest>

using Tavix::DeviceNetwork;

class DeviceNetworkTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this after each data row, failed ones included, so an override or variable set by
    // one row cannot decide the next.
    void cleanup()
    {
        DeviceNetwork::setOverride(DeviceNetwork::Override::None);
        qunsetenv("TAVIX_DEVICE_ONLINE");
    }

    void shouldFollowTheInterfacesWithoutAnOverride()
    {
        // One interface that is up, running, not loopback and has an address is enough; with no
        // interfaces at all the expected answer stays offline.
        bool expected = false;
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            const auto flags = interface.flags();
            if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
                && !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
                expected = true;
        }
        QCOMPARE(DeviceNetwork::isOnline(), expected);
    }

    void shouldTakeTheOverride_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<int>("override");
        QTest::addColumn<bool>("online");

        const int none = int(DeviceNetwork::Override::None);
        QTest::newRow("environment online") << QByteArray("1") << none << true;
        QTest::newRow("environment offline") << QByteArray("0") << none << false;
        QTest::newRow("setter wins over the environment")
            << QByteArray("0") << int(DeviceNetwork::Override::Online) << true;
        QTest::newRow("setter offline") << QByteArray() << int(DeviceNetwork::Override::Offline) << false;
    }

    void shouldTakeTheOverride()
    {
        QFETCH(QByteArray, environment);
        QFETCH(int, override);
        QFETCH(bool, online);
        // A null array leaves the variable unset, which differs from setting it to "0": in the
        // last row the setter alone makes the answer offline.
        if (!environment.isNull())
            qputenv("TAVIX_DEVICE_ONLINE", environment);
        DeviceNetwork::setOverride(DeviceNetwork::Override(override));
        QCOMPARE(DeviceNetwork::isOnline(), online);
    }
};

QTEST_GUILESS_MAIN(DeviceNetworkTest)
#include "devicenetworktest.moc"
