/*
 * Keeps the latest messages in a ring that overwrites its oldest entry, and while the application
 * port reports a debug level also appends each new one to the log file. Without a file name only
 * the ring is filled.
 */
#include "common/clsMsg.h"

#include <QFile>

#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/funlib/WholeFile.h"
#include "common/platform/Ports.h"
#include "common/vb/CodePage.h"
#include "common/vb/Format.h"

clsMsg::clsMsg() : m_tCreate(mdlFunLib::Now()) {}

void clsMsg::Init(const QString& sNewFileName) {
    m_ring = {};
    Count = 0;
    m_nWP = 0;
    m_sFileName = sNewFileName;
}

void clsMsg::Add(const QString& sNewSource, const QString& sNewNote) {
    MsgEntry& e = m_ring[static_cast<size_t>(m_nWP)];
    e.tTime = mdlFunLib::Now();
    e.sSource = sNewSource;
    e.sNote = sNewNote;
    const platform::AppPort* app = platform::GetAppPort();
    if (app && app->DebugLevel() != 0) {
        if (!m_bBegun) {
            // The opening line carries the time this object was created, not that of the first
            // logged message.
            WriteLog(m_tCreate, QStringLiteral("Begin"), QString());
            m_bBegun = true;
        }
        WriteLog(e.tTime, e.sSource, e.sNote);
    }
    // After slot 255 comes slot 0. Once Count has reached 256, m_nWP points at the oldest entry.
    m_nWP = (m_nWP + 1) % kRingSize;
    Count = mdlFunLib::MinVar(Count + 1, static_cast<int32_t>(kRingSize));
}

void clsMsg::WriteLog(vb::Date tTime, const QString& sSource, const QString& sNote) {
    if (m_sFileName.isEmpty()) return;
    // Never through a link planted in the program folder.
    (void)mdlFunLib::AppendToLog(m_sFileName,
                                 vb::ToAnsi(vb::GeneralDate(tTime) + QStringLiteral(", ") + sSource +
                                            QStringLiteral(", ") + sNote + QStringLiteral("\r\n")));
}
