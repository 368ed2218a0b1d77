// The import checksum text and the "Last checked" label the device panels share.
#include "devicepanels/kvpaneltexts.h"
#include "library/kvdatabase.h"
#include "support/kvtestmain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// A 100-byte log header whose checksum is the given value (the last two bytes are chosen).
QByteArray headerWithChecksum(quint16 wanted)
{
    // Every byte except the last two is fixed at 0x5a; the loop tries all 65536 values of bytes 98
    // and 99, high byte first, and returns the first header whose importChecksum matches, or an
    // empty array if none does.
    QByteArray header(100, '\x5a');
    for (int v = 0; v <= 0xFFFF; ++v) {
        header[98] = char(v >> 8);
        header[99] = char(v & 0xFF);
        if (importChecksum(header) == wanted)
            return header;
    }
    return {};
}

} // namespace

class TestPanelTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checksum_data();
    void checksum();
    void checksumTextSurvivesSettingsTable();
    void repeatedImportIsRecognised_data();
    void repeatedImportIsRecognised();
    void lastCheckedLabel_data();
    void lastCheckedLabel();
    void lastCheckedRoundTrip();
};

void TestPanelTexts::checksum_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("checksum");
    QTest::addColumn<QString>("text");
    // Rows give a header, the checksum importChecksum must return, and the one-character text made
    // of it, which is the character whose code is the checksum; an empty header gives 0 and a text
    // holding one null character.
    QTest::newRow("check value") << QByteArray("123456789") << 0x906E << QString(QChar(0x906E));
    QTest::newRow("empty") << QByteArray() << 0x0000 << QString(QChar(0));
    // Only the first 100 bytes count.
    const QByteArray hundred(100, 'x');
    // The expected sum is qChecksum over 100 bytes alone, so appending a differing tail must leave
    // both the checksum and its text unchanged.
    const int sum = qChecksum(hundred);
    QTest::newRow("longer header") << hundred + "tail differs" << sum << QString(QChar(sum));
}

void TestPanelTexts::checksum()
{
    QFETCH(QByteArray, header);
    QFETCH(int, checksum);
    QFETCH(QString, text);
    QCOMPARE(int(importChecksum(header)), checksum);
    QCOMPARE(importChecksumText(header), text);
}

// Every value is stored in a real library and read back: the one-character form is used
// exactly for the values that come back unchanged; the others use the "crc:" form, which
// does.
void TestPanelTexts::checksumTextSurvivesSettingsTable()
{
    QTemporaryDir dir;
    QVERIFY(openDatabase(dir.filePath("round.kvdl")));
    QSqlDatabase db = QSqlDatabase::database();
    // All 65536 writes run in one transaction that is rolled back at the end, so nothing the test
    // stores stays in the library.
    QVERIFY(db.transaction());
    QList<int> lost;
    for (int value = 0; value <= 0xFFFF; ++value) {
        const QString one{QChar(char16_t(value))};
        QVERIFY(setSetting("probe", one, db));
        // lost collects each code whose one-character string comes back changed from the settings
        // table; this is measured against the real library, not assumed.
        if (getSetting("probe", db).toString() != one)
            lost.append(value);
        const QString text = importChecksumText(quint16(value));
        // checksumStoresAsCharacter has to be true exactly when importChecksumText gives the plain
        // character, and any text in the other form has to come back from the table unchanged.
        QCOMPARE(checksumStoresAsCharacter(quint16(value)), text == one);
        if (text != one) {
            QVERIFY(setSetting(kvdb::KeyLastChecksum, text, db));
            QCOMPARE(getSetting(kvdb::KeyLastChecksum, db).toString(), text);
        }
    }
    QVERIFY(db.rollback());
    QList<int> crcForm;
    for (int value = 0; value <= 0xFFFF; ++value) {
        if (!checksumStoresAsCharacter(quint16(value)))
            crcForm.append(value);
    }
    // Codes that were lost but are not in the crc form are printed before the list comparison, so
    // a failure names the codes that still need that form.
    for (int v : std::as_const(lost)) {
        if (!crcForm.contains(v))
            qInfo("lost %04x", v);
    }
    QCOMPARE(lost, crcForm);
    // Fixed examples: 0x0041 stays "A", while 0xD800, 0xDFFF and 0xFFFF become "crc:" followed by
    // four lowercase hex digits.
    QCOMPARE(importChecksumText(quint16(0xD800)), QString("crc:d800"));
    QCOMPARE(importChecksumText(quint16(0xDFFF)), QString("crc:dfff"));
    QCOMPARE(importChecksumText(quint16(0xFFFF)), QString("crc:ffff"));
    QCOMPARE(importChecksumText(quint16(0x0041)), QString("A"));
    db.close();
}

void TestPanelTexts::repeatedImportIsRecognised_data()
{
    QTest::addColumn<int>("checksum");
    // The rows cover a plain letter, zero, both surrogate ranges, 0xFEFF and the top value, so
    // both text forms are exercised.
    QTest::newRow("A") << 0x0041;
    QTest::newRow("zero") << 0x0000;
    QTest::newRow("high surrogate") << 0xD9A5;
    QTest::newRow("low surrogate") << 0xDC00;
    QTest::newRow("byte-order mark") << 0xFEFF;
    QTest::newRow("last") << 0xFFFF;
}

// What the panel does: store the text at the end of an import, compare it before the next.
void TestPanelTexts::repeatedImportIsRecognised()
{
    QFETCH(int, checksum);
    const QByteArray header = headerWithChecksum(quint16(checksum));
    QCOMPARE(int(importChecksum(header)), checksum);
    QTemporaryDir dir;
    QVERIFY(openDatabase(dir.filePath("lib.kvdl")));
    QSqlDatabase db = QSqlDatabase::database();
    // A fresh library must not already hold the header's text, or the first import would be taken
    // for a repeat.
    QVERIFY(getSetting(kvdb::KeyLastChecksum, db).toString() != importChecksumText(header));
    QVERIFY(setSetting(kvdb::KeyLastChecksum, importChecksumText(header), db));
    QCOMPARE(getSetting(kvdb::KeyLastChecksum, db).toString(), importChecksumText(header));
    QByteArray other = header;
    // Changing the first byte changes the header's checksum, so its text must no longer match the
    // stored one.
    other[0] = 'q';
    QVERIFY(getSetting(kvdb::KeyLastChecksum, db).toString() != importChecksumText(other));
    db.close();
}

void TestPanelTexts::lastCheckedLabel_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("label");
    QTest::newRow("stored date") << lastCheckStoredText(QDate(2012, 11, 27))
                                 << "Last checked: 27 November 2012";
    QTest::newRow("single-digit day")
        << lastCheckStoredText(QDate(2024, 3, 5)) << "Last checked: 5 March 2024";
    // Written by an older release in another locale: shown as it is.
    QTest::newRow("unparsable") << "dinsdag 27 november 2012"
                                << "Last checked: dinsdag 27 november 2012";
    // With nothing stored, the label is empty rather than "Last checked: " on its own.
    QTest::newRow("nothing stored") << ""
                                    << "";
}

void TestPanelTexts::lastCheckedLabel()
{
    QFETCH(QString, stored);
    QFETCH(QString, label);
    QCOMPARE(lastCheckedLabelText(stored), label);
}

void TestPanelTexts::lastCheckedRoundTrip()
{
    const QDate today = QDate::currentDate();
    const QString stored = lastCheckStoredText(today);
    QVERIFY(!stored.isEmpty());
    // The stored text is the date in the system locale's long format and has to parse back to the
    // same day; the label is then the same whether it is built from that text or from the date, as
    // day number, month name and year.
    QCOMPARE(QLocale::system().toDate(stored, QLocale::LongFormat), today);
    QCOMPARE(lastCheckedLabelText(stored), lastCheckedLabelText(today));
    QCOMPARE(lastCheckedLabelText(today), QString("Last checked: %1 %2 %3")
                                              .arg(today.day())
                                              .arg(QLocale::system().monthName(today.month()))
                                              .arg(today.year()));
}

KV_TEST_MAIN(TestPanelTexts)
#include "tst_kvpaneltexts.moc"
