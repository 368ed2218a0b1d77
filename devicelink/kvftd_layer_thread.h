#pragma once
// The receive monitor of a port: waits for arriving bytes and announces them.
#include <QThread>
#include <atomic>

class KvFTD_Layer;

class KvFTD_Layer_Thread : public QThread
{
    Q_OBJECT
public:
    explicit KvFTD_Layer_Thread(KvFTD_Layer *port);

    std::atomic<bool> stop{false};
    // Set by the starter, cleared when the loop has ended: a running thread without it is
    // only finishing.
    std::atomic<bool> looping{false};

protected:
    void run() override;

private:
    KvFTD_Layer *m_port;
};
