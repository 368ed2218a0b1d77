#pragma once
// The About window: the application's name, version, copyright and web address over a
// frameless picture. A click anywhere on it closes it.
#include <QDialog>

namespace Ui {
class AboutDialog;
}

class kvAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit kvAboutDialog(QWidget *parent = nullptr);
    ~kvAboutDialog() override;

    Ui::AboutDialog *form() const { return ui; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::AboutDialog *ui;
};
