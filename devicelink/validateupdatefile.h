#pragma once
// Recognises the update files the devices take by their content, before any goes to a device.
#include <QByteArray>
#include <QString>

// The line the maker's firmware texts end with (module firmware and LM firmware alike).
inline constexpr char kvFirmwareTrailerLine[] = "0424\r\n";
inline constexpr int kvFirmwareTrailerLineSize = sizeof(kvFirmwareTrailerLine) - 1;

// True when data ends with the firmware trailer line.
bool endsWithFirmwareTrailer(const QByteArray &data);

// True when data is an update file of a kind the devices take. No state; any thread.
bool validateUpdateFile(const QByteArray &data, const QString &fileName);
