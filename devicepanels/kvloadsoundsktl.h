#pragma once
// The picker of the LM panel: a speed-trap list (Trapola) or a QRI sound set, whose path it
// hands to the panel. A format-2 list for a unit that cannot take it is refused here.
#include <QDialog>
#include <QString>

namespace Ui {
class SoundsKTLDialog;
}

class kvloadsoundsktl : public QDialog
{
    Q_OBJECT
public:
    explicit kvloadsoundsktl(QWidget *parent = nullptr);
    ~kvloadsoundsktl() override;

    void setTl2Supported(bool supported) { m_tl2Supported = supported; }
    bool tl2Supported() const { return m_tl2Supported; }

public Q_SLOTS:
    void loadSounds();
    void loadKTL();

Q_SIGNALS:
    void requestForKTLUpdate(const QString &path);
    void requestForSoundsUpdate(const QString &path);

private:
    QString chooseFile(const QString &caption, const QString &filter);

    Ui::SoundsKTLDialog *ui;
    bool m_tl2Supported = false;
};
