// INI text read with every value as text: the format's rules as QSettings reads them (each rule
// without "@" is also checked against QSettings itself), and values that QSettings would turn
// into other types read as the text they are.
#include "devicepanels/kvtextini.h"
#include "support/hostileini.h"
#include "support/kvtestmain.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {

// What QSettings gives for the text: its keys, and each key's value as text and contains().
struct Reading
{
    QStringList keys;
    QStringList values;
    QList<bool> present;
};

Reading readWithQSettings(const QByteArray &ini, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ini) != ini.size())
        return {};
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    Reading r;
    r.keys = settings.allKeys(); // first: QSettings reads sections only as lookups need them
    for (const QString &key : std::as_const(r.keys)) {
        r.values.append(settings.value(key).toString());
        r.present.append(settings.contains(key));
    }
    return r;
}

Reading readAsText(const QByteArray &ini)
{
    const kvTextIni text = kvTextIni::fromBytes(ini);
    Reading r;
    r.keys = text.allKeys();
    for (const QString &key : std::as_const(r.keys)) {
        r.values.append(text.value(key));
        r.present.append(text.contains(key));
    }
    return r;
}

} // namespace

class TestTextIni : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void hostileValuesStayText_data();
    void hostileValuesStayText();

private:
    QTemporaryDir m_dir;
};

void TestTextIni::rules_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    // Sections.
    QTest::newRow("top level") << QByteArray("k=v\n") << "k" << true << "v";
    QTest::newRow("section") << QByteArray("[s]\nk=v\n") << "s/k" << true << "v";
    QTest::newRow("section key not at top level") << QByteArray("[s]\nk=v\n") << "k" << false << "";
    QTest::newRow("[General] is the top level")
        << QByteArray("[s]\na=1\n[General]\nk=v\n") << "k" << true << "v";
    QTest::newRow("[GENERAL] too") << QByteArray("[GENERAL]\nk=v\n") << "k" << true << "v";
    QTest::newRow("[%General] is a section")
        << QByteArray("[%General]\nk=v\n") << "General/k" << true << "v";
    QTest::newRow("section name trimmed") << QByteArray("[ s ]\nk=v\n") << "s/k" << true << "v";
    QTest::newRow("text after ] ignored") << QByteArray("[s]x\nk=v\n") << "s/k" << true << "v";
    QTest::newRow("sections of one name are one")
        << QByteArray("[s]\na=1\n[t]\nb=2\n[s]\nc=3\n") << "s/a" << true << "1";
    QTest::newRow("\\ in a section name is /")
        << QByteArray("[s\\t]\nk=v\n") << "s/t/k" << true << "v";

    // Keys.
    QTest::newRow("key trimmed") << QByteArray("  k \t=v\n") << "k" << true << "v";
    QTest::newRow("keys are case-sensitive") << QByteArray("K=v\n") << "k" << false << "";
    QTest::newRow("\\ in a key is /") << QByteArray("[s]\na\\b=v\n") << "s/a/b" << true << "v";
    QTest::newRow("%XX in a key") << QByteArray("%41%2fb=v\n") << "A/b" << true << "v";
    QTest::newRow("%UXXXX in a key")
        << QByteArray("%U00e9=v\n") << QString::fromUtf16(u"\u00e9") << true << "v";
    QTest::newRow("% without hex digits") << QByteArray("%zz%=v\n") << "%zz%" << true << "v";
    QTest::newRow("UTF-8 key") << QByteArray("k\xc3\xa9y=v\n") << QString::fromUtf16(u"k\u00e9y")
                               << true << "v";
    QTest::newRow("last of a key wins") << QByteArray("k=1\nk=2\n") << "k" << true << "2";
    // Sections are taken in the order of their names, not of the file.
    QTest::newRow("same key from two sections")
        << QByteArray("[a/b]\nc=2\n[a]\nb/c=1\n") << "a/b/c" << true << "2";
    QTest::newRow("lookup drops outer and doubled /")
        << QByteArray("[s]\nk=v\n") << "/s//k/" << true << "v";
    QTest::newRow("top-level /k is not k") << QByteArray("/k=v\n") << "k" << false << "";
    QTest::newRow("empty key has no value") << QByteArray("=v\n") << "" << true << "";
    QTest::newRow("line without =") << QByteArray("junk\nk=v\n") << "junk" << false << "";

    // Comments and line ends.
    QTest::newRow("comment line") << QByteArray(";k=v\n  ; k=w\n") << "k" << false << "";
    QTest::newRow("comment after a value") << QByteArray("k=v ; note\n") << "k" << true << "v";
    QTest::newRow("; inside quotes") << QByteArray("k=\"a;b\"\n") << "k" << true << "a;b";
    QTest::newRow("# is no comment") << QByteArray("#k=v\n") << "#k" << true << "v";
    QTest::newRow("CRLF") << QByteArray("[s]\r\nk=v\r\n") << "s/k" << true << "v";
    QTest::newRow("CR") << QByteArray("[s]\rk=v\r") << "s/k" << true << "v";
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfk=v") << "k" << true << "v";
    QTest::newRow("first key after the mark keeps its blanks")
        << QByteArray("\xef\xbb\xbf\t k=v\n j=w\n") << "\t k" << true << "v";
    QTest::newRow("quoted value over two lines")
        << QByteArray("k=\"a\nb\"\nj=w\n") << "k" << true << "a\nb";
    QTest::newRow("\\ before a line end continues")
        << QByteArray("k=a\\\r\nb\n") << "k" << true << "ab";

    // Values.
    QTest::newRow("empty value") << QByteArray("k=\n") << "k" << true << "";
    QTest::newRow("outer blanks dropped") << QByteArray("k= \t v w \t\n") << "k" << true << "v w";
    QTest::newRow("quoted blanks kept") << QByteArray("k=\"  v  \"  \n") << "k" << true << "  v  ";
    QTest::newRow("quotes anywhere") << QByteArray("k=a\"b\"c\n") << "k" << true << "abc";
    QTest::newRow("= in a value") << QByteArray("k=a=b\n") << "k" << true << "a=b";
    QTest::newRow("escapes") << QByteArray("k=a\\tb\\nc\\\\d\\\"e\\'\\?\n") << "k" << true
                             << "a\tb\nc\\d\"e'?";
    QTest::newRow("hex and octal escapes") << QByteArray("k=\\x41\\102\\x263a\\0z\n") << "k" << true
                                           << QString::fromUtf16(u"AB\u263a") + QChar(0) + "z";
    QTest::newRow("unknown escape dropped") << QByteArray("k=a\\qb\n") << "k" << true << "ab";
    QTest::newRow("escaped blank kept at the end")
        << QByteArray("k=a\\x20 \n") << "k" << true << "a ";
    QTest::newRow("UTF-8 value") << QByteArray("k=\xc3\xa9\n") << "k" << true
                                 << QString::fromUtf16(u"\u00e9");
    QTest::newRow("bad UTF-8") << QByteArray("k=a\xff\n") << "k" << true
                               << QString::fromUtf16(u"a\ufffd");
    QTest::newRow("quoted comma is text") << QByteArray("k=\"a, b\"\n") << "k" << true << "a, b";
    QTest::newRow("unquoted comma: a list, read as empty")
        << QByteArray("k=a, b\n") << "k" << true << "";
    QTest::newRow("trailing comma: a list") << QByteArray("k=\"a\",\n") << "k" << true << "";

    // Values with "@" stay as they are written, but for "@@".
    QTest::newRow("@@ is one @") << QByteArray("k=@@v\n") << "k" << true << "@v";
    QTest::newRow("@@ quoted") << QByteArray("k=\"@@v\"\n") << "k" << true << "@v";
    QTest::newRow("@ alone") << QByteArray("k=@\n") << "k" << true << "@";
    QTest::newRow("@String") << QByteArray("k=@String(v)\n") << "k" << true << "@String(v)";
    QTest::newRow("@DateTime") << QByteArray("k=@DateTime(\\0\\0)\n") << "k" << true
                               << QStringLiteral("@DateTime(") + QChar(0) + QChar(0) + ")";
    QTest::newRow("@ in a key") << QByteArray("@k=v\n") << "@k" << true << "v";
}

void TestTextIni::rules()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    const kvTextIni text = kvTextIni::fromBytes(ini);
    QTEST(text.contains(key), "present");
    QTEST(text.value(key), "value");

    if (ini.contains('@'))
        return; // QSettings turns these into other types
    QVERIFY(m_dir.isValid());
    // A file name of its own per row: QSettings keeps what it read of a file by its name, and a
    // file rewritten within the same second at the same size counts as unchanged.
    static int rule = 0;
    const Reading expected =
        readWithQSettings(ini, m_dir.filePath(QStringLiteral("rule-%1.ini").arg(++rule)));
    const Reading actual = readAsText(ini);
    QCOMPARE(actual.keys, expected.keys);
    QCOMPARE(actual.values, expected.values);
    QCOMPARE(actual.present, expected.present);
}

void TestTextIni::hostileValuesStayText_data()
{
    kvtest::addHostileIniRows();
}

void TestTextIni::hostileValuesStayText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    const kvTextIni ini =
        kvTextIni::fromBytes("[zrt]\nlatest-version=" + value + "\ntitle=" + value +
                             "\r\n[desktop_linux]\npath=" + value);
    QCOMPARE(ini.allKeys(), (QStringList{"desktop_linux/path", "zrt/latest-version", "zrt/title"}));
    for (const QString &key : ini.allKeys())
        QCOMPARE(ini.value(key), text);
}

KV_TEST_MAIN(TestTextIni)
#include "tst_kvtextini.moc"
