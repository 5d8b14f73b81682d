/*
 * Keeps one state that two sources change: the timer's look at the device network and the results
 * of the probes. A tick can only take the state offline; going online takes a probe that reached
 * the ad server. Signals are sent only when the state changes, so a listener hears of each change
 * once.
 */
#include "OfflineMode.h"

#include "BannerConfig.h"
#include "FrameworkSettings.h"
#include "NetworkStatus.h"

#include <QTimer>

namespace BannerAdFramework {

namespace {

const int OnlineTickMs = 1000;
// With a probe on every tenth tick, probes come about 10 s apart at 1000 ms and 2.5 s apart at 250
// ms.
const int OfflineTickMs = 250;
// A probe of the ad server on every tenth tick.
const int TicksPerProbe = 10;

} // namespace

OfflineMode* OfflineMode::instance()
{
    static OfflineMode* watch = new OfflineMode;
    return watch;
}

OfflineMode::OfflineMode(QObject* parent)
    : QObject(parent)
    , config(Config::instance())
{
    config->load();
    watchTimer = new QTimer(this);
    watchTimer->setObjectName(QStringLiteral("watchTimer"));
    connect(watchTimer, &QTimer::timeout, this, &OfflineMode::timerTick);

    networkStatus = new NetworkStatus(this);
    connect(networkStatus, &NetworkStatus::pingCheckFinished, this, &OfflineMode::pingCheckFinished);
    if (!FrameworkSettings::instance().hasAdServer()) {
        // Nothing to reach: the built-in banners show, quietly and without a look at the network.
        state = Offline;
        return;
    }
    networkStatus->checkConnection();
    watchTimer->start(OnlineTickMs);
}

OfflineMode::~OfflineMode() = default;

bool OfflineMode::isOnline() const
{
    // Undecided counts as not online, so callers hold back until the first probe succeeds.
    return state == Online;
}

void OfflineMode::stop()
{
    watchTimer->stop();
}

void OfflineMode::timerTick()
{
    if (!FrameworkSettings::instance().hasAdServer())
        return;
    const bool deviceOnline = NetworkStatus::isDeviceOnline();
    if (!deviceOnline && state != Offline) {
        state = Offline;
        watchTimer->setInterval(OfflineTickMs);
        emit offlineModeStarted();
    }
    // tickCount runs from 0 to 9. It starts over even when the device is offline and the probe is
    // left out.
    if (tickCount == TicksPerProbe - 1) {
        if (deviceOnline)
            networkStatus->checkConnection();
        tickCount = 0;
    } else {
        ++tickCount;
    }
}

void OfflineMode::pingCheckFinished(int result)
{
    const int mode = result == NetworkStatus::Reachable ? Online : Offline;
    // A repeated result stays silent. From Undecided either result is a change and is announced.
    if (mode == state)
        return;
    state = mode;
    if (mode == Online) {
        watchTimer->setInterval(OnlineTickMs);
        emit onlineModeStarted();
    } else {
        emit offlineModeStarted();
    }
}

} // namespace BannerAdFramework
