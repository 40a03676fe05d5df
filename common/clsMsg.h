#pragma once
// The last 256 messages of one data source, with a copy of each in the source's log file while the
// debug switch is on.
#include <QString>
#include <array>
#include <cstdint>

#include "common/vb/Date.h"

class clsMsg {
public:
    struct MsgEntry {
        vb::Date tTime = 0.0;
        QString sSource;
        QString sNote;
    };
    static constexpr int kRingSize = 256;

    clsMsg();

    // Empties the ring and remembers the log file's path.
    void Init(const QString& sNewFileName);
    // Accepted for the callers that pass a list view; it has no effect.
    void SetListView(void* NewListView) { (void)NewListView; }
    void Add(const QString& sNewSource, const QString& sNewNote);

    int32_t Count = 0;

    [[nodiscard]] int32_t nWP() const { return m_nWP; }
    [[nodiscard]] const MsgEntry& Entry(int index) const { return m_ring[static_cast<size_t>(index & 0xFF)]; }
    [[nodiscard]] const QString& sFileName() const { return m_sFileName; }

private:
    void WriteLog(vb::Date tTime, const QString& sSource, const QString& sNote);

    std::array<MsgEntry, kRingSize> m_ring;
    int32_t m_nWP = 0;
    QString m_sFileName;
    vb::Date m_tCreate;
    bool m_bBegun = false;
};
