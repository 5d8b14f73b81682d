#ifndef BANNERADFRAMEWORK_FRAMEWORKSETTINGS_H
#define BANNERADFRAMEWORK_FRAMEWORKSETTINGS_H

#include <QByteArray>
#include <QScopedPointer>
#include <QString>
#include <QUrl>

namespace BannerAdFramework {

class FrameworkSettingsPrivate;

// The one place that knows how the banner framework is configured: key material, salts
// and the ad server's address. Values come from the group "BannerAds" of the
// program's settings store, read once at the first use; a key that is missing there takes
// the value the build was configured with. Values are never logged.
class FrameworkSettings
{
public:
    static const FrameworkSettings& instance();

    // Reads the settings store again; instance() keeps its address. Objects that took
    // values before keep what they took.
    static void reload();

    // Base64 key data from which the cipher's pass phrase is derived.
    QString cipherKeyData() const;
    // The CA certificate's PEM text, encrypted by the framework's cipher, in Base64.
    QString caCertificateData() const;
    // The key-derivation salt, 8 characters in a working deployment.
    QString cipherSalt() const;
    // The salt a cipher uses when given one of the wrong length; always 8 bytes.
    QByteArray fallbackSalt() const;
    // The byte pair that scrambles the key data: b' = ((b XOR mask) - addend) mod 256
    // unscrambles it.
    quint8 keyDataMask() const;
    quint8 keyDataAddend() const;

    // Whether an ad server is configured: a host name and the CA certificate that vouches
    // for it. Without one the framework shows its built-in banners and stays off the network.
    bool hasAdServer() const;
    // The ad server: its host name (also sent as the "Host" header) and HTTPS port.
    QString host() const;
    quint16 port() const;
    // The "name=value" pair that ends every event-log upload.
    QString uploadToken() const;
    // How long an ad-server request may go without data, and how long a reachability
    // probe may take, in milliseconds.
    int requestTimeoutMs() const;
    int probeTimeoutMs() const;

    // The application identifier the ad-network kit is started with.
    QString adNetworkAppId() const;
    // The framework's web site, opened by a tap on the built-in banner; empty when none is
    // configured.
    QUrl websiteUrl() const;

    ~FrameworkSettings();

private:
    FrameworkSettings();
    Q_DISABLE_COPY(FrameworkSettings)
    QScopedPointer<FrameworkSettingsPrivate> d;
};

} // namespace BannerAdFramework

#endif
