#pragma once
// The download dialog's flow without its window, as a user runs it who lists all files, ticks them
// all and presses Download: real links (the gateway's Ethernet side and the serial port borrowed
// from the gateway), the files saved into a folder of the caller's, the dialog closed once the flow
// has ended. `probe download` and the download's whole-road check share it. Needs gAppAttr.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <optional>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/link/clsDownFlow.h"

namespace downrun {

class AutoView final : public DownView {
public:
    clsDownFlow* flow = nullptr;
    bool bCloseAsked = false;
    void ShowFileList() override {
        if (bListed || flow == nullptr) return;
        bListed = true;
        QTimer::singleShot(0, [this] {
            flow->cboFileType_Click(1);
            flow->cmdSelect_Click(0);
            if (flow->Rows().empty())
                bCloseAsked = true;
            else
                flow->cmdDownload_Click();
        });
    }
    void ShowProgress(int32_t, float) override {}
    void SetControlsEnabled(bool) override {}
    void SetFetching() override {}
    void SetBusy(bool) override {}
    void CloseDialog() override { bCloseAsked = true; }

private:
    bool bListed = false;
};

struct Result {
    std::vector<int32_t> flows;
    int32_t nLinkType = 0;
    std::vector<down::DownFile> files;
    QStringList saved;
};

// Runs the download for at most nMs into sFolder; the user's folder and file type stay in the store.
inline Result Run(const QString& sFolder, int64_t nMs, std::optional<uint16_t> nTcpPort = std::nullopt) {
    Result r;
    if (gAppAttr == nullptr) return r;
    const QString sUserFolder = gAppAttr->sDownloadPath;
    const int32_t nUserType = gAppAttr->nDownLoadFileType;
    gAppAttr->sDownloadPath = sFolder;
    AutoView view;
    clsDownFlow flow(downlink::RealPorts(), view);
    view.flow = &flow;
    flow.Load(nTcpPort);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < nMs && !view.bCloseAsked && flow.nDownloadFlow() != clsDownSession::kEnded)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Out of time while the monitor is awaited or a file is fetched: stopped as the user stops it.
    if (flow.nDownloadFlow() == clsDownSession::kWaitInit ||
        flow.nDownloadFlow() == clsDownSession::kReceiveFiles)
        flow.cmdDownload_Click();
    r.saved = flow.GetDownFiles();
    gAppAttr->sDownloadPath = sUserFolder;
    gAppAttr->nDownLoadFileType = nUserType;
    (void)flow.QueryUnload();
    r.flows = flow.FlowsPassed();
    r.nLinkType = flow.nLinkType();
    r.files = flow.FileList();
    return r;
}

}  // namespace downrun
