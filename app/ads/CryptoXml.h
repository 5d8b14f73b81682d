#ifndef BANNERADFRAMEWORK_CRYPTOXML_H
#define BANNERADFRAMEWORK_CRYPTOXML_H

#include <QSettings>

class QIODevice;

// The framework's settings file format ("CryptoXML"): the settings map as a small XML
// document (one "section" per group, one typed "key" per value), encrypted by the
// framework's cipher and followed by the MD5 digest of the plain document. Registered
// with QSettings::registerFormat.

// Writes the whole file to the open device. Always true.
bool writeCryptoXml(QIODevice& device, const QSettings::SettingsMap& map);

// Reads the file into map. False when the file is refused (too short, damaged, written
// under another key); a refused file is first copied beside itself as "<file>.corrupt".
bool readCryptoXml(QIODevice& device, QSettings::SettingsMap& map);

#endif
