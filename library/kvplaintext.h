#pragma once
// Text from outside (an update server, a library file, a postal-code database, a key or a
// unit) on screen. Qt takes any text that looks like HTML as rich text and then reads every
// file its images name; a label, box or tooltip shows such a text as the characters it is.
#include <QString>

class QWidget;

// Every label below root (root too, when it is one) shows its text as plain text. For forms
// whose labels are all plain: a label that must stay rich escapes its outside part instead.
void kvPlainTextLabels(QWidget *root);
// A tooltip that shows text as it is: a tooltip has no plain-text switch, so the text goes
// escaped into rich text.
QString kvPlainToolTip(const QString &text);
