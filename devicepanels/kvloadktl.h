#pragma once
// The speed-trap list picker of the Trelle and ZRT panels: the user picks a Trapola file and
// the picker hands its path to the panel. A format-2 list (".tl2") for a unit that cannot take
// it is refused here, before anything is sent.
#include <QDialog>
#include <QString>

namespace Ui {
class KTLDialog;
}

// The maker's web site named in the pickers' instructions: a deployment value, a placeholder
// under ".invalid" until the maker names it.
inline constexpr char kvMakerWebAddress[] = "www.korvane.invalid";

// Whether a list file needs format-2 support: its name ends in ".tl2", in any case.
bool isFormat2TrapolaFile(const QString &path);
// True (after telling the user with message and giving the picker the focus back) when path is
// a format-2 list and the unit cannot take it.
bool refuseUnsupportedTrapola(QWidget *picker, const QString &path, bool tl2Supported,
                              const QString &message);

class kvloadktl : public QDialog
{
    Q_OBJECT
public:
    explicit kvloadktl(QWidget *parent = nullptr);
    ~kvloadktl() override;

    void setTl2Supported(bool supported) { m_tl2Supported = supported; }
    bool tl2Supported() const { return m_tl2Supported; }
    // Blank-separated patterns of the file dialog's filter ("*.ktl *.tl2" at first).
    void setFileFilter(const QString &patterns) { m_fileFilter = patterns; }
    QString fileFilter() const { return m_fileFilter; }

public Q_SLOTS:
    void loadKTL();

Q_SIGNALS:
    void requestForKTLUpdate(const QString &path);

private:
    Ui::KTLDialog *ui;
    bool m_tl2Supported = false;
    QString m_fileFilter = QStringLiteral("*.ktl *.tl2");
};
