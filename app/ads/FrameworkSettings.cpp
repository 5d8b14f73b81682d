/*
 * Reads the BannerAds group of the settings file into a private data object and serves plain
 * getters from it. The first instance() call builds the object; reload() reads the file again and
 * swaps the data in, so changes to the file are not seen until then. A missing key takes its
 * built-in value, while numbers, the website address and the fallback salt are also checked and
 * replaced with a warning when unusable.
 */
#include "FrameworkSettings.h"

#include "BannerLog.h"
#include "FrameworkDefaults.h"
#include "Paths.h"
#include "ReadableSettings.h"

#include <QSettings>

#include <memory>

namespace BannerAdFramework {

namespace {

const int SaltLength = 8;
const int DefaultPort = 444;
const int DefaultRequestTimeoutSecs = 30;
const int DefaultProbeTimeoutSecs = 10;
// sizeof counts the literal's closing zero byte, so 8 characters give 9.
static_assert(sizeof(TAVIX_ADS_FALLBACK_SALT) == SaltLength + 1,
              "TAVIX_ADS_FALLBACK_SALT must be 8 characters long");

// A byte given as decimal or 0x-prefixed hexadecimal text.
bool parseByte(const QString& text, quint8* value)
{
    bool ok = false;
    // Base 0 follows the C prefixes: "31" and "0x1F" both give 31, and a leading zero means octal,
    // so "010" gives 8.
    const uint number = text.trimmed().toUInt(&ok, 0);
    if (!ok || number > 0xFF)
        return false;
    *value = quint8(number);
    return true;
}

// A local static is built on first use, so the start-up order of static objects does not matter;
// the reference lets instance() fill the empty pointer.
std::unique_ptr<FrameworkSettings>& current()
{
    static std::unique_ptr<FrameworkSettings> settings;
    return settings;
}

} // namespace

class FrameworkSettingsPrivate
{
public:
    QString cipherKeyData;
    QString caCertificateData;
    QString cipherSalt;
    QByteArray fallbackSalt;
    quint8 keyDataMask = 0;
    quint8 keyDataAddend = 0;
    QString host;
    quint16 port = 0;
    QString uploadToken;
    int requestTimeoutMs = 0;
    int probeTimeoutMs = 0;
    QString adNetworkAppId;
    QUrl websiteUrl;

    // The fallback applies only to an absent key. A key present with an empty value yields empty
    // text, so an empty Host makes hasAdServer() false.
    QString text(const QSettings& store, const QString& key, const char* fallback) const
    {
        return store.value(key, QString::fromLatin1(fallback)).toString();
    }

    quint8 byte(const QSettings& store, const QString& key, const char* fallback) const
    {
        quint8 value = 0;
        if (parseByte(text(store, key, fallback), &value))
            return value;
        // Reached for text such as 300 or abc; parseByte leaves value alone when it fails, so the
        // fallback is parsed into it afterwards.
        bannerWarning() << "The setting" << key << "is not a number from 0 to 255; using the built-in value.";
        parseByte(QString::fromLatin1(fallback), &value);
        return value;
    }

    // A whole number from minimum to maximum, else the built-in value with a warning.
    int number(const QSettings& store, const QString& key, int fallback, int minimum, int maximum) const
    {
        // Checked first so that an absent key takes the fallback without the warning that a
        // present but unusable value gets.
        if (!store.contains(key))
            return fallback;
        bool ok = false;
        const int value = store.value(key).toString().trimmed().toInt(&ok);
        if (ok && value >= minimum && value <= maximum)
            return value;
        bannerWarning().noquote() << QStringLiteral("The setting %1 is not a number from %2 to %3; using the built-in value.")
                                         .arg(key)
                                         .arg(minimum)
                                         .arg(maximum);
        return fallback;
    }
};

FrameworkSettings::FrameworkSettings()
    : d(new FrameworkSettingsPrivate)
{
    // Read through the same check as the program's own settings: whatever else than the
    // user's file stands at the path is never opened, and the built-in values stand.
    const ReadableSettings readable(Tavix::Paths::settingsFile());
    std::unique_ptr<QSettings> none;
    // A QSettings without a file name serves as an empty store, so the lookups below need no
    // second code path.
    if (!readable.settings())
        none = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    QSettings& store = readable.settings() ? *readable.settings() : *none;
    store.beginGroup(QStringLiteral("BannerAds"));
    d->cipherKeyData = d->text(store, QStringLiteral("CipherKeyData"), TAVIX_ADS_CIPHER_KEY_DATA);
    d->caCertificateData = d->text(store, QStringLiteral("CaCertificateData"), TAVIX_ADS_CA_CERTIFICATE_DATA);
    d->cipherSalt = d->text(store, QStringLiteral("CipherSalt"), TAVIX_ADS_CIPHER_SALT);
    d->keyDataMask = d->byte(store, QStringLiteral("KeyDataMask"), TAVIX_ADS_KEY_DATA_MASK);
    d->keyDataAddend = d->byte(store, QStringLiteral("KeyDataAddend"), TAVIX_ADS_KEY_DATA_ADDEND);

    d->host = d->text(store, QStringLiteral("Host"), TAVIX_ADS_HOST);
    // The range 1 to 65535 keeps the cast to quint16 from cutting the number; 70000 gives 444
    // instead.
    d->port = quint16(d->number(store, QStringLiteral("Port"), DefaultPort, 1, 65535));
    d->uploadToken = d->text(store, QStringLiteral("UploadToken"), TAVIX_ADS_UPLOAD_TOKEN);
    // Seconds in the file, milliseconds in memory: 30 becomes 30000, and the limit of 3600 gives
    // 3600000, well within int.
    d->requestTimeoutMs = 1000 * d->number(store, QStringLiteral("RequestTimeout"), DefaultRequestTimeoutSecs, 1, 3600);
    d->probeTimeoutMs = 1000 * d->number(store, QStringLiteral("ProbeTimeout"), DefaultProbeTimeoutSecs, 1, 3600);

    d->adNetworkAppId = d->text(store, QStringLiteral("AdNetworkAppId"), TAVIX_ADS_NETWORK_APP_ID);
    const QString website = d->text(store, QStringLiteral("WebsiteUrl"), TAVIX_ADS_WEBSITE_URL).trimmed();
    d->websiteUrl = QUrl(website);
    // Empty text is accepted and leaves an empty URL; an http address is replaced.
    if (!website.isEmpty() && (!d->websiteUrl.isValid() || d->websiteUrl.scheme() != QLatin1String("https"))) {
        bannerWarning() << "The setting WebsiteUrl is not an https address; using the built-in value.";
        d->websiteUrl = QUrl(QStringLiteral(TAVIX_ADS_WEBSITE_URL));
    }

    // The key derivation reads exactly 8 salt bytes; a fallback of another length would
    // make it read past the end.
    d->fallbackSalt = d->text(store, QStringLiteral("FallbackSalt"), TAVIX_ADS_FALLBACK_SALT).toLatin1();
    if (d->fallbackSalt.size() != SaltLength) {
        bannerWarning() << "The setting FallbackSalt must be 8 characters long; using the built-in value.";
        d->fallbackSalt = QByteArrayLiteral(TAVIX_ADS_FALLBACK_SALT);
    }
}

FrameworkSettings::~FrameworkSettings() = default;

const FrameworkSettings& FrameworkSettings::instance()
{
    if (!current())
        current().reset(new FrameworkSettings);
    return *current();
}

void FrameworkSettings::reload()
{
    if (!current()) {
        instance();
        return;
    }
    // Swapping the data, not the object, keeps references from instance() valid and shows them the
    // new values; the old data goes with fresh. A Crypto already made keeps the key it derived
    // earlier.
    FrameworkSettings fresh;
    current()->d.swap(fresh.d);
}

QString FrameworkSettings::cipherKeyData() const
{
    return d->cipherKeyData;
}

QString FrameworkSettings::caCertificateData() const
{
    return d->caCertificateData;
}

QString FrameworkSettings::cipherSalt() const
{
    return d->cipherSalt;
}

QByteArray FrameworkSettings::fallbackSalt() const
{
    return d->fallbackSalt;
}

quint8 FrameworkSettings::keyDataMask() const
{
    return d->keyDataMask;
}

quint8 FrameworkSettings::keyDataAddend() const
{
    return d->keyDataAddend;
}

bool FrameworkSettings::hasAdServer() const
{
    // Both texts are needed, and blanks alone count as missing. This tests only that the
    // certificate data is present, not that it decrypts.
    return !d->host.trimmed().isEmpty() && !d->caCertificateData.trimmed().isEmpty();
}

QString FrameworkSettings::host() const
{
    return d->host;
}

quint16 FrameworkSettings::port() const
{
    return d->port;
}

QString FrameworkSettings::uploadToken() const
{
    return d->uploadToken;
}

int FrameworkSettings::requestTimeoutMs() const
{
    return d->requestTimeoutMs;
}

int FrameworkSettings::probeTimeoutMs() const
{
    return d->probeTimeoutMs;
}

QString FrameworkSettings::adNetworkAppId() const
{
    return d->adNetworkAppId;
}

QUrl FrameworkSettings::websiteUrl() const
{
    return d->websiteUrl;
}

} // namespace BannerAdFramework
