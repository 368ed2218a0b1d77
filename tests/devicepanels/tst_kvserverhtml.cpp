// Server HTML laid out in bounded time: what of it is kept and how, the bounds on what comes
// out, and the hostile texts as the server text views and the licence dialog show them.
#include "devicepanels/kvlicensedialog.h"
#include "devicepanels/kvserverhtml.h"
#include "devicepanels/kvservertextview.h"
#include "support/hostilehtml.h"
#include "support/kvtestmain.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The paragraphs of a result made of paragraphs only, without their tags.
QStringList paragraphs(const QString &html)
{
    if (!html.startsWith(QLatin1String("<p>")) || !html.endsWith(QLatin1String("</p>")))
        return {};
    return html.mid(3, html.size() - 7).split(QStringLiteral("</p><p>"));
}

} // namespace

class TestServerHtml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void subset_data();
    void subset();
    void longTextIsSplit_data();
    void longTextIsSplit();
    void longListsAreSplit();
    void spentElementsLeavePlainText_data();
    void spentElementsLeavePlainText();
    void outputIsCapped();
    void marksPerBaseAreBounded_data();
    void marksPerBaseAreBounded();
    void runsAreBounded_data();
    void runsAreBounded();
    void linesOfServerValues_data();
    void linesOfServerValues();
    void hostileTextsAreShownBounded_data();
    void hostileTextsAreShownBounded();
};

void TestServerHtml::subset_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("whitespace only") << " \n\t\r\n "
                                     << "";
    QTest::newRow("plain text is one paragraph") << "  line one\nline   two \n"
                                                 << "<p>line one line two</p>";
    QTest::newRow("paragraphs") << "<p>One</p>\n<P>Two</P>"
                                << "<p>One</p><p>Two</p>";
    QTest::newRow("blocks end paragraphs") << "a<div>b</div>c<blockquote>d</blockquote><hr>e"
                                           << "<p>a</p><p>b</p><p>c</p><p>d</p><p>e</p>";
    QTest::newRow("empty blocks are left out") << "<p></p><div> </div><ul><li></li></ul><b></b>x"
                                               << "<p>x</p>";
    QTest::newRow("line breaks, at most two in a row") << "a<br>b <br/> c<br><br><br><br>d</br>e"
                                                       << "<p>a<br>b<br>c<br><br>d<br>e</p>";
    const QString half(kvServerHtmlBlockSize / 2, QLatin1Char('x'));
    QTest::newRow("a line break past half the size starts a new block")
        << "<ul><li>" + half + "<p>y</ul>" + half + "<br>z"
        << "<ul><li>" + half + "</li><li>y</li></ul><p>" + half + "</p><p>z</p>";
    QTest::newRow("formatting")
        << "<b>bold</b> <i>it</i> <u>under</u> <strong>s</strong><em>e</em><ins>i</ins>"
        << "<p><b>bold</b> <i>it</i> <u>under</u> <b>s</b><i>e</i><u>i</u></p>";
    QTest::newRow("a space keeps the formatting where it began") << "<u>a </u>b <u>c</u>"
                                                                 << "<p><u>a </u>b <u>c</u></p>";
    QTest::newRow("misnested formatting is nested") << "<b>a<i>b</b>c</i>d"
                                                    << "<p><b>a<i>b</i></b><i>c</i>d</p>";
    QTest::newRow("formatting goes on in the next block")
        << "<p><b>a</p><p>b</b></p>c"
        << "<p><b>a</b></p><p><b>b</b></p><p>c</p>";
    QTest::newRow("headings") << "<h1>Title</h1>text<H3 class=x>Sub</h3>"
                              << "<h1>Title</h1><p>text</p><h3>Sub</h3>";
    QTest::newRow("lists") << "<ul><li>a</li><li>b</li></ul><ol><li>one<li>two</ol>"
                           << "<ul><li>a</li><li>b</li></ul><ol><li>one</li><li>two</li></ol>";
    QTest::newRow("nested list inside its item") << "<ul><li>a<ol><li>b</li></ol>c</li></ul>"
                                                 << "<ul><li>a<ol><li>b</li></ol>c</li></ul>";
    QTest::newRow("items deeper than four levels stay in the fourth")
        << "<ul><li>1<ul><li>2<ul><li>3<ul><li>4<ul><li>5<ol><li>6</ol></ul>7</ul></ul>8</ul>9"
        << "<ul><li>1<ul><li>2<ul><li>3<ul><li>4</li><li>5</li><li>6<br>7</li></ul></li></ul>8</li>"
           "</ul>9</li></ul>";
    QTest::newRow("formatting around a nested list")
        << "<ul><li><b>a<ul><li>b</ul>c</b></ul>"
        << "<ul><li><b>a</b><ul><li><b>b</b></li></ul><b>c</b></li></ul>";
    QTest::newRow("list in a list without an item") << "<ul><ul><li>x</li></ul></ul>"
                                                    << "<ul><li><ul><li>x</li></ul></li></ul>";
    QTest::newRow("text in a list outside an item") << "<ul>loose</ul>"
                                                    << "<ul><li>loose</li></ul>";
    QTest::newRow("paragraphs around a list") << "intro<ul><li>x</ul>after"
                                              << "<p>intro</p><ul><li>x</li></ul><p>after</p>";
    QTest::newRow("blocks inside an item are lines") << "<ol><li><p>a</p><p>b</p></li></ol>"
                                                     << "<ol><li>a<br>b</li></ol>";
    QTest::newRow("items outside a list are paragraphs") << "<li>x</li><li>y"
                                                         << "<p>x</p><p>y</p>";
    QTest::newRow("table rows are paragraphs, cells words")
        << "<table border=1><tr><td>Name</td><td>Value</td></tr><tr><th>a</th><td>b</td></tr>"
           "</table>"
        << "<p>Name Value</p><p>a b</p>";
    QTest::newRow("links, images, spans and attributes are dropped")
        << "<a href=\"file:///etc/passwd\">link</a> <img src=x.png alt=\"pic\"> <span "
           "style=\"font-size:900px\">big</span> <font size=7>text</font>"
        << "<p>link big text</p>";
    QTest::newRow("head, title, style and script")
        << "<html><head><title>T</title><style>p{}</style></head><body><script>x('<p>no</p>');"
           "</script >Body<SCRIPT type=a>y</scripts></SCRIPT></body></html>"
        << "<p>Body</p>";
    QTest::newRow("unclosed script") << "a<script>b<p>c"
                                     << "<p>a</p>";
    QTest::newRow("comments") << "a<!-- <p>hidden</p> -->b<!-->c<!--->d<!-- unclosed"
                              << "<p>abcd</p>";
    QTest::newRow("doctype and processing instruction") << "<!DOCTYPE html><?xml x?>ok"
                                                        << "<p>ok</p>";
    QTest::newRow("entities")
        << "&lt;b&gt; &amp;amp; &quot;&apos; &eacute;&#233;&#xE9; &euro;&#128;&hellip; x&nbsp;y"
        << "<p>&lt;b&gt; &amp;amp; \"' \u00e9\u00e9\u00e9 \u20ac\u20ac\u2026 x&nbsp;y</p>";
    QTest::newRow("ampersands that start no entity")
        << "AT&T &bogus; a & b &#; &#x;"
        << "<p>AT&amp;T &amp;bogus; a &amp; b &amp;#; &amp;#x;</p>";
    QTest::newRow("Latin-1 names without a semicolon")
        << "&copy2024 &amp &notit &euro"
        << "<p>\u00a92024 &amp; \u00acit &amp;euro</p>";
    QTest::newRow("numeric references out of range")
        << "&#0;&#xD800;&#x110000;&#99999999999999999999;&#129;"
        << "<p>\ufffd\ufffd\ufffd\ufffd\ufffd</p>";
    QTest::newRow("character beyond the first plane") << "&#x1F600;\U0001F600"
                                                      << "<p>\U0001F600\U0001F600</p>";
    QTest::newRow("whitespace by reference collapses") << "a&#32;&#10; b"
                                                       << "<p>a b</p>";
    QTest::newRow("stray angle brackets") << "a < b <3 <> c </ d"
                                          << "<p>a &lt; b &lt;3 &lt;&gt; c</p>";
    QTest::newRow("tag at the end of the text") << "text<a href='x"
                                                << "<p>text</p>";
    QTest::newRow("quoted '>' inside a tag") << "<a title=\"x>y\" b='>'>z</a >"
                                             << "<p>z</p>";
    QTest::newRow("end tags without a start") << "</p></ul></li></b></h2></pre>x"
                                              << "<p>x</p>";
    QTest::newRow("preformatted lines")
        << "<pre>\nline 1\n  line 2\r\nline 3\r\rline 5</pre>after"
        << "<p>line 1<br>line 2<br>line 3<br><br>line 5</p><p>after</p>";
    QTest::newRow("controls and separators") << "a\x01"
                                                "b\u2028"
                                                "c\ufeff"
                                                "d\u2029e\ufffcf"
                                             << "<p>a b cd e\ufffdf</p>";
    // Qt's frame markers and the other non-characters, raw and by reference.
    QTest::newRow("non-characters")
        << QStringLiteral("a\ufdd0b\ufdd1c\ufdefd\ufffee\uffff\U0001FFFE\U0010FFFFf")
        << "<p>abcdef</p>";
    QTest::newRow("non-characters by reference")
        << "a&#xFDD0;b&#64977;c&#xfdef;d&#xFFFE;e&#x1fffF;f&#1114111;g&#xfffc;&#x2028;&#8233;h"
        << "<p>abcdefg\ufffd h</p>";
}

void TestServerHtml::subset()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QCOMPARE(kvSafeServerHtml(html), kept);
}

void TestServerHtml::longTextIsSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cutAt"); // what is left out between two parts
    QTest::addColumn<int>("count");
    QTest::newRow("words") << QStringLiteral("word ").repeated(2000).trimmed() << " " << 5;
    QTest::newRow("one long word") << QString(9000, QLatin1Char('x')) << "" << 3;
    // A pair of surrogates is never cut apart, however the pairs fall.
    QTest::newRow("characters beyond the first plane")
        << QLatin1Char('x') + QStringLiteral("\U0001F600").repeated(2500) << "" << 2;
}

// A long run of text goes on in new paragraphs, or new items, each within the size and at a
// space where there is one.
void TestServerHtml::longTextIsSplit()
{
    QFETCH(QString, text);
    QFETCH(QString, cutAt);
    QFETCH(int, count);
    const QStringList parts = paragraphs(kvSafeServerHtml(text));
    QCOMPARE(parts.size(), count);
    QCOMPARE(parts.join(cutAt), text);
    for (const QString &part : parts) {
        QVERIFY(part.size() <= kvServerHtmlBlockSize);
        QVERIFY(!part.front().isLowSurrogate());
    }
    if (!cutAt.isEmpty()) {
        for (const QString &part : parts.first(parts.size() - 1))
            QVERIFY(part.size() >= kvServerHtmlBlockSize / 2);
    }
    QCOMPARE(kvSafeServerHtml(QStringLiteral("<ul><li>%1</ul>").arg(text)),
             QStringLiteral("<ul><li>%1</li></ul>").arg(parts.join("</li><li>")));
}

// Qt's layout time grows with the square of a list's items: a long list goes on in new lists.
void TestServerHtml::longListsAreSplit()
{
    const QString items = QStringLiteral("<li>n</li>").repeated(2500);
    QCOMPARE(kvSafeServerHtml("<ol>" + items + "</ol>"),
             "<ol>" + QStringLiteral("<li>n</li>").repeated(1000) + "</ol><ol>" +
                 QStringLiteral("<li>n</li>").repeated(1000) + "</ol><ol>" +
                 QStringLiteral("<li>n</li>").repeated(500) + "</ol>");
    // A nested one stays in its item.
    const QString nested = kvSafeServerHtml("<ul><li>outer<ul>" + items + "</ul>end</ul>");
    QVERIFY(nested.startsWith("<ul><li>outer<ul><li>n</li>"));
    QVERIFY(nested.endsWith("<li>n</li></ul>end</li></ul>"));
    QCOMPARE(nested.count("</ul><ul>"), 2);
    QCOMPARE(nested.count("<li>n</li>"), 2500);
}

// Past the elements the result may hold, the rest is plain text with every word, in paragraphs.
void TestServerHtml::spentElementsLeavePlainText_data()
{
    QTest::addColumn<QString>("unit"); // %1: a word
    QTest::newRow("paragraphs") << "<p>%1</p>";
    QTest::newRow("line breaks") << "%1<br>";
    QTest::newRow("formatting") << "<b>%1</b> <i>%1</i> ";
    QTest::newRow("list items") << "<ul><li>%1<ol><li>%1</ol></ul>";
}

void TestServerHtml::spentElementsLeavePlainText()
{
    QFETCH(QString, unit);
    QString html;
    QStringList words;
    // Short words, so that the text stays within what is shown of it.
    for (int i = 0; i < kvServerHtmlMaxElements + 1000; ++i) {
        const QString word = QString::number(i, 36);
        html += unit.arg(word);
        words << word;
        if (unit.count("%1") == 2)
            words << word;
    }
    bool cut = true;
    const QString kept = kvSafeServerHtml(html, &cut);
    QVERIFY(!cut);
    // Each element opened and closed, and the plain paragraphs, each at least half full.
    QVERIFY(kept.count('<') <=
            2 * kvServerHtmlMaxElements + 2 * kept.size() / (kvServerHtmlBlockSize / 2) + 64);
    QTextDocument document;
    document.setHtml(kept);
    QCOMPARE(document.toPlainText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts), words);
    QCOMPARE(kvtest::unboundedLayout(&document), QString());
}

// Text is kept up to a bound, marked where it is cut.
void TestServerHtml::outputIsCapped()
{
    const QString text = QStringLiteral("<> ").repeated(1024 * 1024 / 3);
    bool cut = false;
    const QString kept = kvSafeServerHtml(text, &cut);
    QVERIFY(cut);
    QVERIFY(kept.size() <= kvServerHtmlMaxSize);
    QVERIFY(kept.endsWith(QStringLiteral(" \u2026</p>")));
    QTextDocument document;
    document.setHtml(kept);
    const QString shown = document.toPlainText().replace('\n', ' ');
    // The paragraphs were split at spaces, which the line ends stand for.
    const qsizetype characters = shown.size() - (document.blockCount() - 1);
    QVERIFY(characters <= kvServerHtmlMaxText);
    QVERIFY(characters > kvServerHtmlMaxText * 9 / 10);
    QVERIFY(shown.endsWith(QStringLiteral(" \u2026")));
    QVERIFY(text.startsWith(shown.chopped(2)));
    // Below the bound nothing is cut.
    kvSafeServerHtml(text.left(kvServerHtmlMaxText / 2), &cut);
    QVERIFY(!cut);
}

void TestServerHtml::marksPerBaseAreBounded_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("cut");
    const QString acute(1, QChar(0x301));
    const QString most = acute.repeated(kvServerHtmlMaxMarks);
    QTest::newRow("within the bound") << "e" + most + " x"
                                      << "<p>e" + most + " x</p>" << false;
    QTest::newRow("past it") << "e" + most + most + "x" + most + acute
                             << "<p>e" + most + "x" + most + "</p>" << true;
    QTest::newRow("by reference") << "e" + QStringLiteral("&#x301;").repeated(40)
                                  << "<p>e" + most + "</p>" << true;
    // A space between them (collapsed or not) is a base of its own.
    QTest::newRow("after a space") << "e" + most + " \n " + most + "<br>" + most
                                   << "<p>e" + most + " " + most + "<br>" + most + "</p>" << false;
    const QString musical = QStringLiteral("\U0001D167");
    QTest::newRow("beyond the first plane")
        << "x" + musical.repeated(30) << "<p>x" + musical.repeated(kvServerHtmlMaxMarks) + "</p>"
        << true;
    // Joiners, tag characters and the other characters that show nothing keep the marks on
    // one base, and count with them: U+200B, U+2060, a direction mark, the soft hyphen, a
    // language tag, an annotation anchor, a code point kept for tags to come.
    const int pairs = kvServerHtmlMaxMarks / 2;
    for (const char *joiner : {"\u200d", "\u200c", "\U000E0061", "\u200b", "\u2060", "\u200e",
                               "\u00ad", "\U000E0001", "\ufffa", "\U000E0080"}) {
        const QString joined = acute + QString::fromUtf8(joiner);
        QTest::addRow("marks joined by U+%04X", uint(QString::fromUtf8(joiner).toUcs4().first()))
            << "e" + joined.repeated(48) + "x"
            << "<p>e" + joined.repeated(pairs) + "x</p>" << true;
    }
    QTest::newRow("marks joined by reference")
        << "e" + QStringLiteral("&#x301;&zwj;").repeated(48)
        << "<p>e" + (acute + QChar(0x200d)).repeated(pairs) + "</p>" << true;
    // U+200D joins the next base to the cluster: its marks count on.
    const QString man = QStringLiteral("\U0001F468");
    const QString half = acute.repeated(kvServerHtmlMaxMarks / 2);
    QTest::newRow("bases joined by U+200D")
        << man + half + QChar(0x200d) + man + most + " x"
        << "<p>" + man + half + QChar(0x200d) + man + half.chopped(1) + " x</p>" << true;
    // Once the stack is full, the joiner is left out too: the next base starts anew.
    QTest::newRow("a joiner past the bound") << man + most + QChar(0x200d) + man + most + " x"
                                             << "<p>" + man + most + man + most + " x</p>" << true;
    // What emoji sequences and flags hold stays whole.
    const QString family =
        QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467\u200d\U0001F466");
    const QString flag =
        QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F");
    QTest::newRow("an emoji sequence and a flag")
        << family + " " + flag << "<p>" + family + " " + flag + "</p>" << false;
}

// Qt shapes a long stack of marks on one base slowly: past the bound they are left out.
void TestServerHtml::marksPerBaseAreBounded()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QFETCH(bool, cut);
    bool wasCut = !cut;
    QCOMPARE(kvSafeServerHtml(html, &wasCut), kept);
    QCOMPARE(wasCut, cut);
}

// Qt lays out each run of one script and direction on its own, in more than linear time over a
// paragraph's runs: a paragraph or item with too many goes on in a new one, and past the runs
// of a whole text it is cut.
void TestServerHtml::runsAreBounded_data()
{
    QTest::addColumn<QString>("unit"); // one run in each of its characters
    QTest::newRow("Latin and Hebrew") << QStringLiteral("a\u05d0");
    QTest::newRow("Latin and Greek") << QStringLiteral("a\u03b1");
    QTest::newRow("Hebrew and digits") << QStringLiteral("\u05d01");
    QTest::newRow("explicit embeddings") << QStringLiteral("\u202ba\u202c");
}

void TestServerHtml::runsAreBounded()
{
    QFETCH(QString, unit);
    const int perUnit = int(unit.size());
    // Three paragraphs' worth, with a word of one run at the start and one at the end.
    const int units = (3 * kvServerHtmlMaxBlockRuns - 2) / perUnit;
    const QString text = "start " + unit.repeated(units) + " end";
    bool cut = true;
    const QStringList parts = paragraphs(kvSafeServerHtml(text, &cut));
    QVERIFY(!cut);
    QCOMPARE(parts.join(QString()), text);
    QCOMPARE(parts.size(), 3);
    QTextDocument document;
    document.setHtml(kvSafeServerHtml("<ul><li>" + text + "</ul>"));
    QCOMPARE(document.blockCount(), 3);
    QCOMPARE(kvtest::unboundedLayout(&document), QString());

    // A text of runs only is cut once it has as many as a whole text may have.
    const QString runs = unit.repeated(2 * kvServerHtmlMaxRuns / perUnit);
    const QString kept = kvSafeServerHtml(runs, &cut);
    QVERIFY(cut);
    document.setHtml(kept);
    const QString shown = document.toPlainText().remove('\n');
    QVERIFY(shown.endsWith(QStringLiteral(" \u2026")));
    QVERIFY(runs.startsWith(shown.chopped(2)));
    QVERIFY(shown.size() - 2 <= kvServerHtmlMaxRuns);
    QVERIFY(shown.size() - 2 >= kvServerHtmlMaxRuns - perUnit);
    QCOMPARE(kvtest::unboundedLayout(&document), QString());
}

void TestServerHtml::linesOfServerValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("a title") << "WEN module 3.0.0 <img src=x>"
                             << "WEN module 3.0.0 <img src=x>";
    QTest::newRow("controls and separators") << "a\nb\r\tc\u2028d\u2029e"
                                             << "a b  c d e";
    QTest::newRow("structure and non-characters") << "a\ufdd0b\ufdd1c\ufffcd\ufeffe\U0010FFFF"
                                                  << "abc\ufffdde";
    const QString longest(kvServerLineMaxLength, QLatin1Char('x'));
    QTest::newRow("at the bound") << longest << longest;
    QTest::newRow("past the bound") << longest + "y" << longest.chopped(1) + QChar(0x2026);
    QTest::newRow("a pair at the cut")
        << longest.chopped(2) + QStringLiteral("\U0001F600\U0001F600")
        << longest.chopped(2) + QChar(0x2026);
    QTest::newRow("680 KB") << QString(680 * 1024, QLatin1Char('t'))
                            << QString(kvServerLineMaxLength - 1, QLatin1Char('t')) + QChar(0x2026);
    const QString acute(1, QChar(0x301));
    QTest::newRow("marks") << "e" + acute.repeated(1000) + "f"
                           << "e" + acute.repeated(kvServerHtmlMaxMarks) + "f";
    const QString joined = acute + QChar(0x200d);
    QTest::newRow("marks joined by U+200D")
        << "e" + joined.repeated(48) + "f"
        << "e" + joined.repeated(kvServerHtmlMaxMarks / 2) + "f";
    const QString hidden = acute + QChar(0x200b) + acute + QChar(0x2060);
    QTest::newRow("marks between characters that show nothing")
        << "e" + hidden.repeated(24) + "f"
        << "e" + hidden.repeated(kvServerHtmlMaxMarks / 4) + "f";
    // They would show the letters in another order than they have.
    QTest::newRow("direction controls")
        << "a\u202ab\u202bc\u202cd\u202de\u202ef\u2066g\u2067h\u2068i\u2069j\u200ek\u200fl"
           "\u061cm"
        << "abcdefghijklm";
    QTest::newRow("a file name shown backwards") << "update-\u202egpj.exe"
                                                 << "update-gpj.exe";
}

// A value shown in a label or a list row is one line, short enough to shape at once.
void TestServerHtml::linesOfServerValues()
{
    QFETCH(QString, value);
    QFETCH(QString, line);
    QCOMPARE(kvServerLine(value), line);
}

void TestServerHtml::hostileTextsAreShownBounded_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("shortened");
    for (const kvtest::HostileHtml &hostile : kvtest::hostileHtml())
        QTest::newRow(hostile.name) << hostile.html << hostile.word << hostile.shortened;
}

// Each keeps its words, and comes out as bounded structure in the views that show it, which
// tell the reader when it was cut.
void TestServerHtml::hostileTextsAreShownBounded()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, word);
    QFETCH(bool, shortened);
    const QString text = QString::fromUtf8(html);
    kvServerTextView view;
    view.resize(480, 240);
    view.show();
    view.setServerHtml(text);
    kvLicenseDialog licence;
    licence.show();
    licence.setLicenseText(text);
    for (const QTextBrowser *shown : {static_cast<QTextBrowser *>(&view),
                                      static_cast<QTextBrowser *>(licence.wLicenseAgreement)}) {
        (void)shown->document()->size();
        QVERIFY(shown->toPlainText().contains(word));
        QCOMPARE(kvtest::unboundedLayout(shown->document()), QString());
        QCOMPARE(shown->document()->lastBlock().text() == kvtest::ShortenedText, shortened);
    }
}

KV_TEST_MAIN(TestServerHtml)
#include "tst_kvserverhtml.moc"
