#ifndef BANNERADFRAMEWORK_CRYPTOXML_H
#define BANNERADFRAMEWORK_CRYPTOXML_H

#include <QSettings>

class QIODevice;

// The framework's settings file format ("CryptoXML"): the settings map as a small XML
// document (one "section" per group, one typed "key" per value), encrypted by the
// framework's cipher and followed by the MD5 digest of the plain document. Registered
// with QSettings::registerFormat.

// Files larger than this are refused unread: the stores hold a few counters and the
// banners of one queue, far below it.
const qint64 MaxCryptoXmlFileSize = 32 * 1024 * 1024;

// Writes the whole file to the open device. Always true.
bool writeCryptoXml(QIODevice& device, const QSettings::SettingsMap& map);

// Reads the file into map. False, with the map untouched, when the file is refused (too
// short, damaged, written under another key, a value unsafe to decode or of another type
// than its key holds); a refused file is first copied beside itself as "<file>.corrupt".
// A file larger than MaxCryptoXmlFileSize is moved there unread instead.
bool readCryptoXml(QIODevice& device, QSettings::SettingsMap& map);

#endif
