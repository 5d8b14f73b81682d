#ifndef TAVIX_TEST_ADTESTENVIRONMENT_H
#define TAVIX_TEST_ADTESTENVIRONMENT_H

#include "BannerAdRecipe.h"
#include "FakeAdServer.h"
#include "TestPki.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// What the banner framework's network tests share: a test PKI, a fake ad server on
// 127.0.0.1, the framework configured for both (host, port, the CA certificate encrypted
// by the cipher), the client credentials in the data folder and a device with a network.
class AdTestEnvironment
{
public:
    // Fixed cipher material; the process's cipher service is made from it.
    static const QByteArray PassPhrase;
    static const QByteArray Salt;

    // With caTrusted false, the configured CA certificate data is left empty.
    explicit AdTestEnvironment(bool caTrusted = true);

    TestPki pki;
    FakeAdServer server;

    // Sets one value of the group "BannerAds" and reloads the framework settings.
    static void setBannerSetting(const QString& key, const QVariant& value);
    static QString dataFile(const QString& name);

    bool writeClientCredentials() const;
    static void removeClientCredentials();

    // The records of the banner event log, each as "<id> <status>", oldest first.
    static QStringList loggedEvents();
    // Stores recipes as the queue's current list, from its start, for queues made later.
    static void storeQueue(const BannerAdFramework::BannerAdRecipeList& recipes);

    // Drive the connectivity singleton (its own timer stopped) into a mode; the device's
    // network follows the mode.
    static bool goOnline();
    static void goOffline();
};

#endif
