#pragma once
// The analysis-result file of one FHR channel (<stem>.rpt1 for FHR1, <stem>.rpt12 for FHR2): the
// scored result record and its peak list. Version 1.0 is a 1024-byte head followed by seven blocks
// of one 32-bit value per peak; an older text format of thirteen items is read as well.
#include <QString>
#include <cstdint>

#include "Viewer/recording/FixedRecord.h"
#include "common/vb/Bytes.h"

class clsCTGExpInfo;
class cltCTGPeak;

class clsRpt1 {
public:
    static constexpr int kHeadLen = 1024;
    static constexpr int kPeakBytes = 28;

    clsRpt1();

    // The bound objects; the caller owns them.
    clsCTGExpInfo* CTGExpInfo = nullptr;
    cltCTGPeak* CTGPeakList = nullptr;

    void Init(const QString& sNewFileName) { m_sFileName = sNewFileName; }
    void SetCTGExpInfo(clsCTGExpInfo& NewCTGExpInfo) { CTGExpInfo = &NewCTGExpInfo; }
    void SetCTGPeakList(cltCTGPeak& NewCTGPeakList) { CTGPeakList = &NewCTGPeakList; }
    void Reset() { m_sFileName.clear(); }
    // Magic "rpt1", head length 1024, version 1.0, reserved area blanks.
    void ResetInfo();
    [[nodiscard]] QString FileName() const { return m_sFileName; }
    // 1 for a ".rpt1" file (name ending in "1"), else 2.
    [[nodiscard]] int32_t FHRChannel() const;

    // Result record into the head, and back.
    void SetFileInfo();
    void GetFileInfo(int32_t nVer);

    bool SaveAsFile(const QString& sNewFileName);
    bool SaveFile() { return SaveToFile(m_sFileName); }
    // Writes head and peaks (a result without peaks is the head alone) under the backup rule.
    bool SaveToFile(const QString& sNewFileName);
    // Resets the record and clears the list, then reads the file; on any failure both stay empty.
    bool LoadFile();

    // The file's bytes for the bound objects (head from SetFileInfo, then the peak blocks).
    [[nodiscard]] QByteArray Encode();
    [[nodiscard]] const recording::FixedRecord& Head() const { return m_head; }

private:
    [[nodiscard]] QString GetFileVer(vb::ByteSpan data) const;
    bool LoadFile_Ver10(vb::ByteSpan data);
    bool LoadFile_Ver00(const QByteArray& data);

    QString m_sFileName;
    recording::FixedRecord m_head{kHeadLen};
};
