/*
 * Maps a buffer's first bytes to a FlashContent code by comparing three-byte heads in a fixed
 * order, with FlashMileageLog for any other head.
 */
#include "devicelink/flashcontent.h"

int classifyContent(const QByteArray &data)
{
    if (data.size() < 8)
        return FlashTooShort;
    const QByteArrayView head(data.constData(), 3);
    // Byte 4 chooses the starred code of QRI, QRX and MP3; the eight-byte minimum keeps it in
    // range.
    const bool star = data.at(4) == '*';
    if (head == "KTL")
        return FlashKtl;
    if (quint8(data.at(0)) == 0xFF && data.at(1) == 'T' && data.at(2) == 'L')
        return FlashDemoList;
    if (head == "TL2")
        return FlashTl2;
    if (head == "TL3")
        return FlashTl3;
    if (head == "QRI")
        return star ? FlashQriStar : FlashQri;
    if (head == "QRX")
        return star ? FlashQrxStar : FlashQrx;
    if (head == "TU ")
        return FlashTu;
    if (head == "RK ")
        return FlashRk;
    if (head == "MP3")
        return star ? FlashMp3Star : FlashMp3;
    return FlashMileageLog;
}
