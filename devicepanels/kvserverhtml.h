#pragma once
// HTML from the update server (release notes, licence texts) made fit for Qt's rich-text layout.
// Anyone on the path of a plain http fetch can write that HTML, and Qt lays out nested tables,
// deep lists, long lists, huge paragraphs and many format changes in far more than linear time:
// a few hundred bytes can hold the GUI thread for minutes. The pass reads the text once, in
// linear time, and keeps only a small subset whose layout stays cheap.
//
// Kept: paragraphs (<p>), line breaks (<br>), bold (<b>), italic (<i>), underline (<u>),
// headings (<h1>..<h6>) and lists (<ul>, <ol>, <li>) nested up to kvServerHtmlMaxListDepth;
// the items of deeper lists stay items of the deepest one. <strong>, <em> and <ins> count as
// <b>, <i> and <u>. Every other element (tables, links, images, forms, styles, scripts, ...)
// and every attribute is dropped: the text inside stays, except that of <script>, <style> and
// <title>. Blocks (<div>, <blockquote>, table rows, ...) end the paragraph they are in; table
// cells are separated by a space. Entities are decoded; whitespace is collapsed as HTML does,
// and inside <pre> each line ends with a line break.
//
// The result holds only those elements, without attributes, closed in order, with escaped text
// between them: a paragraph, heading or item holds formatting, text and line breaks, a list
// only items, an item formatting, text, line breaks and lists. Its bounds:
// - no paragraph, heading or item holds more than kvServerHtmlBlockSize characters: a longer
//   run of text goes on in a new one of the same kind, at a space where there is one;
// - at most two line breaks in a row; empty paragraphs and items are left out;
// - a list holds at most kvServerHtmlMaxListItems items, more go on in a new list;
// - past kvServerHtmlMaxElements elements in all (line breaks and formatting included: Qt's
//   time grows with each block, line and format change), the rest is plain text: paragraphs
//   of the size above, with a space for every tag that would have started a new line;
// - the whole result has at most kvServerHtmlMaxSize characters, and at most kvServerHtmlMaxText
//   of them text; a text cut there ends in "…".
// Qt shapes each run of one script and one direction on its own, in more than linear time over
// a paragraph's runs, and a long stack of combining marks on one base slowly too:
// - a paragraph, heading or item holds at most kvServerHtmlMaxBlockRuns runs, more go on in a
//   new one of the same kind; past kvServerHtmlMaxRuns runs in all the text is cut as above;
// - a base carries at most kvServerHtmlMaxMarks combining marks and characters that show
//   nothing (format characters such as the joiners U+200C and U+200D, tag characters, U+200B,
//   U+2060 and direction marks) together, further ones are dropped: a mark after one of those
//   is drawn on the base before it. They do not start a new count, nor does a base that U+200D
//   joins to the cluster before it.
// Non-characters and the characters Qt reads as structure (U+FDD0 and U+FDD1 frame markers,
// U+FFFC objects, U+2028 and U+2029 separators, U+FEFF) never come out as text: the separators
// become spaces (not line breaks: a break is only what the markup asks for), U+FFFC becomes
// U+FFFD, the others are dropped.
#include <QString>

inline constexpr int kvServerHtmlMaxListDepth = 4;
inline constexpr qsizetype kvServerHtmlBlockSize = 4000;
inline constexpr int kvServerHtmlMaxListItems = 1000;
inline constexpr int kvServerHtmlMaxElements = 5000;
inline constexpr qsizetype kvServerHtmlMaxSize = 512 * 1024;
// Release notes and licences are a few KiB; this leaves room for the longest licence.
inline constexpr qsizetype kvServerHtmlMaxText = 64 * 1024;
inline constexpr int kvServerHtmlMaxBlockRuns = 256;
inline constexpr int kvServerHtmlMaxRuns = 8 * 1024;
inline constexpr int kvServerHtmlMaxMarks = 16;
// The blocks a QTextDocument makes of a result at most: one per element, the plain paragraphs
// after the elements are spent (each at least half full, or ended by its runs) and one more.
inline constexpr int kvServerHtmlMaxBlocks =
    kvServerHtmlMaxElements + int(kvServerHtmlMaxText / (kvServerHtmlBlockSize / 2)) +
    kvServerHtmlMaxRuns / kvServerHtmlMaxBlockRuns + 1;

// `cut`, when given, tells whether the text was shortened to keep within the bounds: cut at
// kvServerHtmlMaxSize, kvServerHtmlMaxText or kvServerHtmlMaxRuns, or marks left out.
QString kvSafeServerHtml(const QString &html, bool *cut = nullptr);

// A value from the server shown in a label or list (a title, a version, a file name): one line
// of plain text of at most kvServerLineMaxLength characters, cut with "…". Line breaks and
// other controls are spaces; the direction controls (U+202A-U+202E, U+2066-U+2069, U+200E,
// U+200F, U+061C), which would show the letters in another order than they have, are dropped,
// and so is what the pass above drops, marks past kvServerHtmlMaxMarks included.
inline constexpr qsizetype kvServerLineMaxLength = 120;
QString kvServerLine(const QString &value);
