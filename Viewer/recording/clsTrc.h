#pragma once
// The trace file (.trc) of one recording: exam record, CTG channels and event marks. Version 3.0
// is written; every older version (2.7 down to 0.9, and headerless recordings) is read and turns
// into 3.0 at its next save. The object is bound to the stores it fills and saves; it owns none.
//
// Every reader works on the file's bytes in memory and checks each offset and size the head
// gives against the length in 64-bit arithmetic: a damaged file is refused with "<file> : read
// fail!", never read past its end, and a refused load leaves the stores empty.
#include <QString>
#include <cstdint>

#include "Viewer/recording/FixedRecord.h"
#include "common/vb/Bytes.h"

class clsCTG;
class clsEventList;
class clsExamInfo;
namespace recording {
class FolderNames;
}
namespace trc {
struct Scratch;
class FileBytes;
}  // namespace trc

class clsTrc {
public:
    clsTrc();

    // Full path of the trace file.
    QString sFileName;

    void SetFileName(const QString& sNewFileName) { sFileName = sNewFileName; }
    void SetCTG(clsCTG& NewCTG) { m_CTG = &NewCTG; }
    void SetEventList(clsEventList& NewEventList) { m_EventList = &NewEventList; }
    void SetExamInfo(clsExamInfo& NewExamInfo) { m_ExamInfo = &NewExamInfo; }

    // Keeps the head as it is (ResetInfo clears it).
    void Reset() {}
    // The head of a new file.
    void ResetInfo();
    // The bound exam record into the head.
    void SetFileInfo();
    // The head into the bound exam record, as far as version nVer holds the fields.
    void GetFileInfo(int32_t nVer);

    bool SaveAsFile(const QString& sNewFileName);
    bool SaveFile() { return SaveToFile(sFileName); }
    // Writes the bound stores as a version 3.0 file under the backup rule; sFileName stays.
    bool SaveToFile(const QString& sNewFileName);
    // Reads sFileName, whatever its version, into the bound stores and exam record. With
    // bCheckFile the file is first checked with messages to the user.
    bool LoadFile(bool bCheckFile);
    // LoadFile(false) of sFileName, or, when it cannot be read, of the newest readable copy beside
    // it (recording::LoadNewestReadable, which sets *pFileRefused); sFileName stays. The path read,
    // or an empty text when nothing could be read (the stores are then empty). With bOwnFile (a
    // live bed's own trace, which this program writes as version 3.0 only) a file reads only as a
    // whole version 3.0 file: bytes that would read as a headerless recording are a damaged file,
    // never a recording. pNames: the folder's names as already listed (recording::SpareCopies).
    QString LoadNewest(bool bOwnFile = false, bool* pFileRefused = nullptr,
                       const recording::FolderNames* pNames = nullptr);
    // Reads only the head of sFileName into the bound exam record (files of version 2.3 and
    // files without the magic are refused).
    bool LoadFileHeadInfo();
    // major x 10 + minor of sFileName; 0 for a headerless recording; -1 when the file cannot be
    // read or its version cannot be determined.
    [[nodiscard]] int32_t GetFileVer();

    // The file the bound stores make (what SaveToFile writes); refreshes the head first.
    [[nodiscard]] QByteArray Encode();
    [[nodiscard]] const recording::FixedRecord& Head() const { return m_head; }

private:
    bool CheckFormat(int32_t nVer);
    // A file that starts like a trace but ends inside its head: a cut file, not a recording.
    [[nodiscard]] static bool IsCutHead(const QString& sFile);
    [[nodiscard]] bool CheckFormatOf(vb::ByteSpan data, int64_t nLength, int32_t nVer) const;
    // head holds the file's first bytes (its whole head when the file has one).
    bool LoadFile_Ver30(vb::ByteSpan head, trc::FileBytes& file, trc::Scratch& out);
    bool LoadFile_Ver2627(vb::ByteSpan data, int32_t nVer, trc::Scratch& out);
    bool LoadFile_Ver24(vb::ByteSpan data, trc::Scratch& out) { return LoadBlocks(data, 24, out); }
    bool LoadFile_Ver23(vb::ByteSpan data, trc::Scratch& out) { return LoadBlocks(data, 23, out); }
    bool LoadFile_Ver22(vb::ByteSpan data, trc::Scratch& out) { return LoadBlocks(data, 22, out); }
    bool LoadFile_Ver21(vb::ByteSpan data, trc::Scratch& out) { return LoadBlocks(data, 21, out); }
    bool LoadFile_Ver20(vb::ByteSpan data, trc::Scratch& out) { return LoadBlocks(data, 20, out); }
    bool LoadFile_Ver10(vb::ByteSpan data, trc::Scratch& out) { return LoadBlocks(data, 10, out); }
    bool LoadFile_Ver09(vb::ByteSpan data, int64_t nLength, trc::Scratch& out);
    bool LoadFile_Ver00(vb::ByteSpan data, int64_t nLength, trc::Scratch& out);
    // The readers of versions 2.4 down to 1.0, which differ only in their table row.
    bool LoadBlocks(vb::ByteSpan data, int32_t nVer, trc::Scratch& out);
    static bool ReadEvents23(vb::ByteSpan data, int64_t nAt, int64_t m, trc::Scratch& out);
    // Hands a successful read to the stores.
    void Commit(trc::Scratch& in);
    void ClearStores();
    bool ReadFail(const QString& sSource) const;

    // The most dots and marks the bound stores take.
    [[nodiscard]] int64_t DotCap() const;
    [[nodiscard]] int64_t EventCap() const;

    recording::FixedRecord m_head;
    // The patient ID and name of a version 2.3 head as the file holds them (16-bit text); the
    // head's code-page fields keep only what the code page can say.
    QString m_sID23, m_sName23;
    clsCTG* m_CTG = nullptr;
    clsEventList* m_EventList = nullptr;
    clsExamInfo* m_ExamInfo = nullptr;
};
