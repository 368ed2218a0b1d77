/*
 * Checks which update files validateUpdateFile accepts and how classifyContent names flash content
 * from its first eight bytes. The helpers build headers with a count or size field at fixed
 * offsets and then pad the data to a chosen total size. This lets each row sit exactly on, or one
 * byte off, the size the header demands.
 */
#include "devicelink/flashcontent.h"
#include "devicelink/validateupdatefile.h"
#include "support/kvtestmain.h"

#include <QtEndian>

namespace {

// Pads with `fill` or truncates `head` so the result is exactly `size` bytes long.
QByteArray sized(const QByteArray &head, qsizetype size, char fill = 'x')
{
    QByteArray d = head;
    d.resize(size, fill);
    return d;
}

QByteArray qrx(const char digits[11], qsizetype size)
{
    // The decimal size is placed at offsets 46..55. Appending `digits` copies the ten digits up to
    // their terminating zero.
    QByteArray d = sized("QRX", 46);
    d.append(digits);
    d.resize(size, 'x');
    return d;
}

QByteArray kvu(quint32 n, qsizetype size)
{
    // The 32-bit count is stored big-endian at offsets 27..30.
    QByteArray d = sized("KVU", 27);
    char be[4];
    qToBigEndian(n, be);
    d.append(be, 4);
    d.resize(size, 'x');
    return d;
}

const QByteArray Trailer(kvFirmwareTrailerLine);

} // namespace

class TestValidateUpdateFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trailerLineShape();
    void kinds_data();
    void kinds();
    void classify_data();
    void classify();
};

void TestValidateUpdateFile::trailerLineShape()
{
    // The trailer is four digits followed by CRLF.
    QCOMPARE(Trailer.size(), 6);
    QCOMPARE(kvFirmwareTrailerLineSize, 6);
    for (int i = 0; i < 4; ++i)
        QVERIFY(Trailer.at(i) >= '0' && Trailer.at(i) <= '9');
    QVERIFY(Trailer.endsWith("\r\n"));
}

void TestValidateUpdateFile::kinds_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty, even as .bin") << QByteArray() << "x.bin" << false;

    // TU and RK text files are accepted only when the data ends exactly with the trailer. Anything
    // after the trailer, or other digits in its place, is rejected.
    const QByteArray tu = "TU eerste regel\r\n0A1B2C\r\n" + Trailer;
    QTest::newRow("TU with trailer") << tu << "tu.txt" << true;
    QTest::newRow("RK with trailer") << "RK eerste regel\r\n00\r\n" + Trailer << "rk" << true;
    QTest::newRow("TU, line end after trailer") << tu + "\r\n"
                                                << "tu.bin" << false;
    QTest::newRow("TU without trailer") << QByteArray("TU eerste regel\r\n00\r\n") << "" << false;
    QTest::newRow("TU, other trailer digits")
        << QByteArray("TU eerste regel\r\n9999\r\n") << "" << false;
    // TUN2 needs a ".bin" file name, even when it ends with the trailer.
    QTest::newRow("TUN2 needs .bin") << "TUN2 eerste regel\r\n" + Trailer << "t.txt" << false;
    QTest::newRow("TUN2 as .bin") << "TUN2 eerste regel\r\n" + Trailer << "t.bin" << true;

    // The three digits at offsets 3..5 ("004") count 32768-byte blocks, so the size must be
    // exactly 4 * 32768 = 131072.
    QTest::newRow("QRI 4 x 32768") << sized("QRI00400", 131072) << "q" << true;
    QTest::newRow("QRI one short") << sized("QRI00400", 131071) << "q.bin" << false;
    QTest::newRow("QRI letter") << sized("QRI00A00", 131072) << "q" << false;
    QTest::newRow("QRI 0 and size 0 impossible") << sized("QRI000", 6) << "q" << false;
    QTest::newRow("QRI shorter than offset 5") << QByteArray("QRI00") << "q.bin" << false;

    // The size must equal the number at offset 46 plus 64: 65536 + 64 = 65600.
    QTest::newRow("QRX 65536 + 64") << qrx("0000065536", 65600) << "x" << true;
    QTest::newRow("QRX wrong size") << qrx("0000065536", 65601) << "x" << false;
    QTest::newRow("QRX not a number") << qrx("00000655x6", 65600) << "x" << false;
    QTest::newRow("QRX shorter than offsets") << sized("QRX", 50) << "x.bin" << false;

    // These tags are accepted on the tag alone, even as bare three-byte files.
    for (const char *tag : {"KTL", "TL2", "CAU", "MP3", "TLX", "BLT"})
        QTest::newRow(tag) << QByteArray(tag) << "any.txt" << true;
    QTest::newRow("TL3 by name only") << sized("TL3", 100) << "list.txt" << false;
    QTest::newRow("TL3 as .bin") << sized("TL3", 100) << "list.bin" << true;

    // The size must equal the big-endian count plus 64: 1000 + 64 = 1064.
    QTest::newRow("KVU 1000 + 64") << kvu(1000, 1064) << "k" << true;
    QTest::newRow("KVU other size") << kvu(1000, 1063) << "k" << false;
    QTest::newRow("KVU top bit") << kvu(0x80000000u, 100) << "k" << false;
    // With only 30 bytes the count field cannot be read and counts as 0, so the expected size
    // would be 64.
    QTest::newRow("KVU too short reads 0") << sized("KVU", 30) << "k.bin" << false;

    // Content of any other kind is accepted only for a file name ending in ".bin". The suffix
    // check is case-sensitive and looks only at the last suffix.
    QTest::newRow("other .bin") << QByteArray("hello") << "x.bin" << true;
    QTest::newRow("other .BIN") << QByteArray("hello") << "x.BIN" << false;
    QTest::newRow("other .tar.bin") << QByteArray("hello") << "x.tar.bin" << true;
    QTest::newRow("other .bin.txt") << QByteArray("hello") << "x.bin.txt" << false;
    QTest::newRow("other no suffix") << QByteArray("hello") << "bin" << false;
}

void TestValidateUpdateFile::kinds()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    QCOMPARE(validateUpdateFile(data, fileName), accepted);
}

void TestValidateUpdateFile::classify_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");
    // Fewer than eight bytes cannot be classified.
    QTest::newRow("seven bytes") << QByteArray("KTL2012") << int(FlashTooShort);
    QTest::newRow("log") << QByteArray::fromHex("0203040506070809") << int(FlashMileageLog);
    // Content that matches no tag counts as a mileage log, and so does erased flash.
    QTest::newRow("erased") << QByteArray(8, char(0xFF)) << int(FlashMileageLog);
    QTest::newRow("KTL") << QByteArray("KTL20120") << int(FlashKtl);
    QTest::newRow("demo") << QByteArray("\xffTL00000", 8) << int(FlashDemoList);
    QTest::newRow("TL2") << QByteArray("TL2 0000") << int(FlashTl2);
    QTest::newRow("TL3") << QByteArray("TL3 0000") << int(FlashTl3);
    QTest::newRow("QRI") << QByteArray("QRI00400") << int(FlashQri);
    // A '*' at offset 4 selects the star variant. At offset 3 it does not, as the "star at fourth
    // byte" row shows.
    QTest::newRow("QRI*") << QByteArray("QRI0*400") << int(FlashQriStar);
    QTest::newRow("QRX") << QByteArray("QRX00000") << int(FlashQrx);
    QTest::newRow("QRX*") << QByteArray("QRX0*000") << int(FlashQrxStar);
    QTest::newRow("TU") << QByteArray("TU eerst") << int(FlashTu);
    QTest::newRow("RK") << QByteArray("RK eerst") << int(FlashRk);
    QTest::newRow("MP3") << QByteArray("MP3 0000") << int(FlashMp3);
    QTest::newRow("MP3*") << QByteArray("MP3 *000") << int(FlashMp3Star);
    QTest::newRow("star at fourth byte") << QByteArray("MP3*0000") << int(FlashMp3);
    // TUN2 content is classified as a mileage log, not as TU.
    QTest::newRow("TUN2") << QByteArray("TUN2 eer") << int(FlashMileageLog);
}

void TestValidateUpdateFile::classify()
{
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    QCOMPARE(classifyContent(data), code);
}

KV_TEST_MAIN(TestValidateUpdateFile)
#include "tst_validateupdatefile.moc"
