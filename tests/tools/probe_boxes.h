#pragma once
// The message boxes a subcommand's work shows, kept for its answer (each answered OK).
#include <QJsonArray>
#include <QString>

#include "common/platform/Ports.h"

namespace probe {

class KeptBoxes final : public platform::MsgBoxPort {
public:
    KeptBoxes() : m_old(platform::GetMsgBoxPort()) { platform::SetMsgBoxPort(this); }
    ~KeptBoxes() override { platform::SetMsgBoxPort(m_old); }
    KeptBoxes(const KeptBoxes&) = delete;
    KeptBoxes& operator=(const KeptBoxes&) = delete;
    int MsgBoxEx(const QString& sPrompt, int, const QString&) override {
        prompts.append(sPrompt);
        return 1;
    }
    QJsonArray prompts;

private:
    platform::MsgBoxPort* m_old;
};

}  // namespace probe
