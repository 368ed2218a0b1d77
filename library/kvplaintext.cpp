#include "library/kvplaintext.h"

#include <QLabel>

void kvPlainTextLabels(QWidget *root)
{
    if (!root)
        return;
    if (auto *label = qobject_cast<QLabel *>(root))
        label->setTextFormat(Qt::PlainText);
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
}

QString kvPlainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The paragraph tag makes the tooltip rich text; its lines stay as they are, as a plain
    // tooltip has them.
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}
