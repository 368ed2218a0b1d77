#include "devicepanels/kvservertextview.h"

#include <QByteArray>

kvServerTextView::kvServerTextView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant kvServerTextView::loadResource(int, const QUrl &)
{
    // An empty value rather than a null one: for a null one the document itself would read
    // a local file of that name.
    return QVariant(QByteArray());
}
