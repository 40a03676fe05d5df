#pragma once
// The partogram of an exam: observations during labour (time, dilatation, station, blood
// pressure, heart rate, contractions, remarks, doctor) and their file <stem>.ptg, a 1024-byte head
// with the record count followed by 120-byte records.
#include <QString>
#include <cstdint>
#include <memory>

#include "Viewer/recording/FixedRecord.h"
#include "common/vb/Bytes.h"
#include "common/vb/Date.h"
#include "common/vb/KeyedCollection.h"

class clsPTG {
public:
    vb::Date tTime = vb::kNullDate;
    float fDilatation = -99.0F;  // cm; -99 no value
    float fStation = -99.0F;     // cm; -99 no value
    QString sBP;
    int32_t nFHR = 255;  // bpm; 255 no value
    QString sContraction;
    QString sRemarks;
    QString sDoctor;

    // The time in the user's date format with hours and minutes.
    [[nodiscard]] QString ShowTime() const;
};

// The observations of one exam in list order (the keyed collection of the system) and their file.
class cltPTG : private vb::KeyedCollection<clsPTG> {
    using Base = vb::KeyedCollection<clsPTG>;

public:
    static constexpr int kHeadLen = 1024;
    static constexpr int kRecordLen = 120;

    cltPTG();

    // Full path of the .ptg file.
    QString sFileName;

    // A new entry with the creation values, under sKey when it is not empty; nullptr (list
    // unchanged) when the key is already present.
    clsPTG* Add(const QString& sKey = QString());
    // Appends the given entry itself, without key.
    clsPTG* AddPTG(std::unique_ptr<clsPTG> NewPTG) { return Base::Add(std::move(NewPTG)); }
    // By 1-based position or key (nullptr when there is no such entry); Clear removes the last first.
    using Base::begin;
    using Base::Clear;
    using Base::Count;
    using Base::end;
    using Base::Item;
    using Base::Remove;

    // Magic "ptg ", head length 1024, version 1.0, count 0, reserved area blanks.
    void ResetInfo();
    // Writes the list under the backup rule; an empty list deletes the file instead.
    bool SaveFile();
    // Replaces the list with the file's entries; on any failure the list stays empty.
    bool LoadFile();

    // The file's bytes for the current list.
    [[nodiscard]] QByteArray Encode();
    [[nodiscard]] const recording::FixedRecord& Head() const { return m_head; }

private:
    [[nodiscard]] QString GetFileVer(vb::ByteSpan data) const;
    bool LoadFile_Ver10(vb::ByteSpan data);

    recording::FixedRecord m_head{kHeadLen};
};
