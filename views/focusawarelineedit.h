#pragma once
// A line edit that reports focus changes, and can be made deaf to them (the edit menu's
// context menu must not end an inline rename by taking the focus).
#include <QLineEdit>

class focusawareLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit focusawareLineEdit(QWidget *parent = nullptr);
    void setFocusEventsBlocked(bool blocked) { m_focusEventsBlocked = blocked; }
    bool focusEventsBlocked() const { return m_focusEventsBlocked; }

signals:
    void focusLost();
    void focusGained();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_focusEventsBlocked = false;
};
