#ifndef TAVIX_TEST_TESTPKI_H
#define TAVIX_TEST_TESTPKI_H

#include <QByteArray>
#include <QString>

// Keys and certificates made at test time with libcrypto (RSA 2048, SHA-256): a CA, the
// server certificates a TLS test needs and a client identity. Servers are for 127.0.0.1.
class TestPki
{
public:
    struct Identity {
        QByteArray keyPem;         // "RSA PRIVATE KEY", no pass phrase
        QByteArray certificatePem;
    };

    TestPki();

    QByteArray caCertificatePem() const;

    // Issued by the CA, for IP 127.0.0.1.
    Identity server() const;
    // The CA's own certificate and key; the CA is named for IP 127.0.0.1 too.
    Identity caAsServer() const;
    // For 127.0.0.1, issued by a CA nobody trusts.
    Identity foreignServer() const;
    // Issued by the CA for 127.0.0.1, expired yesterday.
    Identity expiredServer() const;
    // Issued by the CA for another machine's name.
    Identity otherNameServer() const;
    // The client, issued by the CA; its common name is ClientName.
    Identity client() const;

    // Writes the client's "private.key" (owner-only) and "host.crt" into folder.
    bool writeClientCredentials(const QString& folder) const;

    static const char* const ClientName;

private:
    QByteArray m_caCertificate;
    Identity m_caAsServer;
    Identity m_server;
    Identity m_foreign;
    Identity m_expired;
    Identity m_otherName;
    Identity m_client;
};

#endif
