#include "devicepanels/kvservertextview.h"

#include "devicepanels/kvserverhtml.h"

#include <QByteArray>
#include <QImage>
#include <QTextDocument>

kvServerTextView::kvServerTextView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void kvServerTextView::setServerHtml(const QString &html)
{
    bool cut = false;
    QString safe = kvSafeServerHtml(html, &cut);
    if (cut) {
        safe += QLatin1String("<p>") +
                tr("This text has been shortened: it is too long or too complex to be shown "
                   "in full.")
                    .toHtmlEscaped() +
                QLatin1String("</p>");
    }
    setHtml(safe);
}

QVariant kvServerTextView::loadResource(int type, const QUrl &)
{
    // Not a null value: for one the document itself would read a local file of that name. For
    // an image not even empty data: Qt's image handler takes a picture it cannot decode as
    // missing and then loads the name as a path.
    if (type == QTextDocument::ImageResource) {
        static const QImage blank = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            return image;
        }();
        return blank;
    }
    return QVariant(QByteArray());
}
