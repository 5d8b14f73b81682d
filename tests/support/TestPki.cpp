/*
 * Generates a small certificate hierarchy in memory: two self-signed authorities and the leaf
 * certificates they sign. The constructor does all the generating, passing a Spec and the signing
 * pair to makeCertificate and storing the results as PEM text. The accessors hand back those
 * stored values, so repeated calls on one object give the same identity. Disk is touched only by
 * writeClientCredentials, which saves the stored client pair.
 */
#include "TestPki.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

const char* const TestPki::ClientName = "Tavix test client";

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

const long Day = 24 * 60 * 60;

Key newKey()
{
    return Key(EVP_RSA_gen(2048), &EVP_PKEY_free);
}

// Takes ownership of bio: the bytes found by BIO_get_mem_data belong to it, so they are copied
// into text before it is freed.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray text(data, int(length));
    BIO_free(bio);
    return text;
}

QByteArray keyPem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // PEM_write_bio_PrivateKey would write a PKCS#8 "PRIVATE KEY" block instead. The null cipher
    // leaves the key unencrypted.
    PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

QByteArray certificatePem(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    return bioText(bio);
}

// Adds one extension from its configuration text, such as "CA:FALSE". The certificate's public key
// must be set first, because "hash" for the subject key identifier is computed from it.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stored a copy, so this one still has to be freed here.
    X509_EXTENSION_free(extension);
}

struct Spec {
    const char* commonName;
    const char* altName;      // subjectAltName, or null
    bool authority = false;
    long validFrom = -Day;    // seconds from now
    long validTo = 365 * Day;
};

// A certificate for key, signed by issuerKey under issuer (itself when issuer is null).
Certificate makeCertificate(const Spec& spec, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey)
{
    // Shared by all calls in the process, so one issuer does not repeat a serial: the first
    // TestPki gives its authorities 1 and 2 and its leaves 3 to 7.
    static long serial = 1;
    Certificate certificate(X509_new(), &X509_free);
    X509* cert = certificate.get();
    // Versions count from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), spec.validFrom);
    X509_gmtime_adj(X509_getm_notAfter(cert), spec.validTo);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tavix tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(spec.commonName), -1,
                               -1, 0);
    X509* signer = issuer ? issuer : cert;
    // The subject must be filled in by now: a self-signed certificate copies its own name here.
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    if (spec.authority) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature,keyEncipherment");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
    }
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (spec.altName)
        addExtension(cert, signer, NID_subject_alt_name, spec.altName);
    // Signing comes last because the signature covers the fields and extensions set above. Without
    // issuerKey the certificate's own key signs, so issuer and issuerKey must be null together.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return certificate;
}

} // namespace

TestPki::TestPki()
{
    const Key caKey = newKey();
    const Key foreignCaKey = newKey();
    const Key leafKey = newKey();
    const QByteArray leafPem = keyPem(leafKey.get());

    Spec caSpec{"Tavix Test CA", "IP:127.0.0.1"};
    // Besides CA:TRUE this brings the digitalSignature and keyEncipherment usages, which let the
    // same certificate serve a TLS handshake in m_caAsServer.
    caSpec.authority = true;
    const Certificate ca = makeCertificate(caSpec, caKey.get(), nullptr, nullptr);
    m_caCertificate = certificatePem(ca.get());
    m_caAsServer = {keyPem(caKey.get()), m_caCertificate};

    Spec foreignCaSpec{"Foreign Test CA", nullptr};
    foreignCaSpec.authority = true;
    const Certificate foreignCa = makeCertificate(foreignCaSpec, foreignCaKey.get(), nullptr, nullptr);

    const Spec serverSpec{"127.0.0.1", "IP:127.0.0.1"};
    // The temporary certificate lives until the end of the full expression, so the pointer from
    // get() is still valid while certificatePem reads it.
    m_server = {leafPem, certificatePem(makeCertificate(serverSpec, leafKey.get(), ca.get(), caKey.get()).get())};
    // Same spec and key as m_server, so a client that trusts only m_caCertificate has just the
    // issuer to object to.
    m_foreign = {leafPem,
                 certificatePem(makeCertificate(serverSpec, leafKey.get(), foreignCa.get(), foreignCaKey.get()).get())};
    Spec expiredSpec = serverSpec;
    // A window of 29 days, from 30 days ago until 24 hours ago; name, key and issuer stay those of
    // m_server.
    expiredSpec.validFrom = -30 * Day;
    expiredSpec.validTo = -Day;
    m_expired = {leafPem, certificatePem(makeCertificate(expiredSpec, leafKey.get(), ca.get(), caKey.get()).get())};
    const Spec otherSpec{"ads.elsewhere.invalid", "DNS:ads.elsewhere.invalid"};
    m_otherName = {leafPem, certificatePem(makeCertificate(otherSpec, leafKey.get(), ca.get(), caKey.get()).get())};
    const Spec clientSpec{ClientName, nullptr};
    m_client = {leafPem, certificatePem(makeCertificate(clientSpec, leafKey.get(), ca.get(), caKey.get()).get())};
}

QByteArray TestPki::caCertificatePem() const
{
    return m_caCertificate;
}

TestPki::Identity TestPki::server() const
{
    return m_server;
}

TestPki::Identity TestPki::caAsServer() const
{
    return m_caAsServer;
}

TestPki::Identity TestPki::foreignServer() const
{
    return m_foreign;
}

TestPki::Identity TestPki::expiredServer() const
{
    return m_expired;
}

TestPki::Identity TestPki::otherNameServer() const
{
    return m_otherName;
}

TestPki::Identity TestPki::client() const
{
    return m_client;
}

// False when a file cannot be opened or a write() count falls short. Opening empties existing
// files, so a failure can leave the folder without a usable pair.
bool TestPki::writeClientCredentials(const QString& folder) const
{
    QDir().mkpath(folder);
    QFile key(QDir(folder).filePath(QStringLiteral("private.key")));
    QFile certificate(QDir(folder).filePath(QStringLiteral("host.crt")));
    if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate) || !certificate.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed while the file is still empty, before the key is written.
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key.write(m_client.keyPem) == m_client.keyPem.size()
        && certificate.write(m_client.certificatePem) == m_client.certificatePem.size();
}
