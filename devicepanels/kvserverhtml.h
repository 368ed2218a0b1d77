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
// - the whole result has at most kvServerHtmlMaxSize characters; a text cut there ends in "…".
#include <QString>

inline constexpr int kvServerHtmlMaxListDepth = 4;
inline constexpr qsizetype kvServerHtmlBlockSize = 4000;
inline constexpr int kvServerHtmlMaxListItems = 1000;
inline constexpr int kvServerHtmlMaxElements = 5000;
inline constexpr qsizetype kvServerHtmlMaxSize = 512 * 1024;

QString kvSafeServerHtml(const QString &html);
