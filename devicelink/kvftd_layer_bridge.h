#pragma once
// The port's receive event: a manual-reset event the bridge sets when bytes arrive.
#include "devicelink/kvftd_layer_base.h"
#include "devicelink/rxevent.h"

#include <atomic>

class KvFTD_Layer_Bridge : public KvFTD_Layer_Base
{
    Q_OBJECT
public:
    using KvFTD_Layer_Base::KvFTD_Layer_Base;

    bool terminateMonitorEvent() override;
    // One receive wait: emits readyRead() when bytes arrived (for a reader that awaits more,
    // once they have had their time on the line). False on link loss.
    bool waitForRxEvent() override;

protected:
    // Checked after the event is reset and before waiting, so a stop request made at any
    // moment is never lost.
    virtual bool monitorStopRequested() const = 0;

private:
    void awaitRestOfReply();

    RxEvent m_rxEvent;
    // The next wait is the first of a monitor run.
    std::atomic<bool> m_firstWait{true};
};
