#pragma once
// Content codes of an LM memory bank or of the data written into one, told by the first bytes.
#include <QByteArray>

enum FlashContent : int {
    FlashTooShort = -1,
    FlashEmpty = 0,
    FlashMileageLog = 1,
    FlashKtl = 2,
    FlashDemoList = 3,
    FlashTl2 = 4,
    FlashTl3 = 5,
    FlashQri = 6,
    FlashQriStar = 7,
    FlashQrx = 8,
    FlashQrxStar = 9,
    FlashTu = 10,
    FlashRk = 11,
    FlashMp3 = 12,
    FlashMp3Star = 13,
};

// The code of data by its first bytes: FlashTooShort below 8 bytes, FlashMileageLog for
// anything not recognised. Never FlashEmpty (only the bank table holds that).
int classifyContent(const QByteArray &data);
