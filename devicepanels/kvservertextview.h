#pragma once
// A rich-text view for texts that come from the update server (release notes, licence
// agreements). Such a text is shown through kvSafeServerHtml(), so its layout takes little
// time whatever it holds, and loads nothing it names: no image, style sheet or linked page,
// whatever its scheme (a "file:" name could read any local file or device, such as one that
// never ends), and a clicked link goes nowhere.
#include <QTextBrowser>

class kvServerTextView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit kvServerTextView(QWidget *parent = nullptr);

    // Shows HTML from the server; never setHtml() with it. A text the pass shortened ends in a
    // paragraph that tells the reader so.
    void setServerHtml(const QString &html);

    // An image resource is one empty picture, any other resource an empty text: the document
    // then looks no further for it.
    QVariant loadResource(int type, const QUrl &name) override;
};
