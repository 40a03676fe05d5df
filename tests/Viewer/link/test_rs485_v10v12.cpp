// Fetal-monitor protocol versions 0x10 and 0x12: their heads, where each package's fields lie, the
// Info package of 0x10, and the half-rate waves of 0x12 doubled into one second.
#include <gtest/gtest.h>

#include <vector>

#include "Viewer/link/clsRS485.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/FetalFramesV10V12.h"
#include "tests/support/QStringPrint.h"

namespace {

using namespace testsupport;

constexpr uint8_t kType10 = 11;  // fetal AP, maternal ECG, SpO2 and NIBP in version 0x10

class Versions : public linktest::LinkWorld {
protected:
    // For version 0x10 the payload must hold an Info package, because the monitor type, and with
    // it the modules, is read from there.
    void Identified(const QByteArray& payload) {
        ASSERT_TRUE(gRS485->InitDevice(*bed, vb::AsSpan(payload)));
        bed->bLinked = true;
    }
    bool Decode(const QByteArray& p) { return gRS485->Decode(*bed, vb::AsSpan(p)); }
    // Returns the second that the last Decode staged. Reset drops what the buffer held but not the
    // staged samples, so after AddBuf they begin at position 0.
    static std::vector<int> Staged(clsWave& wave) {
        wave.Reset();
        wave.AddBuf(true);
        std::vector<uint8_t> out(static_cast<size_t>(wave.nDataRate));
        wave.GetBuf(out.data(), wave.nDataRate, 0);
        return {out.begin(), out.end()};
    }
};

TEST_F(Versions, V10InfoPackageCarriesTypeStatusAndEvents) {
    Identified(V10Payload({V10Info(kType10, 0, 0)}));
    // Type 11 stands for the module bits 1 + 4 + 8 + 16 = 0x1D, so FM(IP), bit 2, is absent.
    EXPECT_EQ(bed->nConfig, 0x1D);
    EXPECT_TRUE(Decode(V10Payload({V10Info(kType10, 0x06, 0x02)})));
    // Status 0x06 is 0110 in binary: print status 0, print error 1, alarm status 1, the same bit
    // layout as in version 0x11.
    EXPECT_EQ(bed->nPrintStatus, 0);
    EXPECT_EQ(bed->nPrintError, 1);
    EXPECT_EQ(bed->nAlarmStatus, 1);
    EXPECT_EQ(bed->nEvent, 0x02);
    EXPECT_EQ(bed->nBedNo, 255);

    // The type is checked before status and events are stored. Otherwise status 0x01 would set the
    // print status to 1 and event 0x08 would turn nEvent into 0x0A.
    EXPECT_FALSE(Decode(V10Payload({V10Info(7, 0x01, 0x08)})));
    EXPECT_EQ(LastMsg(), "Info package : MonitorType no match(7)");
    EXPECT_EQ(LastSource(), "Device255:clsRS485.Decode_V10");
    EXPECT_EQ(bed->nPrintStatus, 0);
    EXPECT_EQ(bed->nEvent, 0x02);

    EXPECT_FALSE(Decode(V10Payload({V10Info(kType10, 0, 0).left(4)})));
    EXPECT_EQ(LastMsg(), "Info package : Subscript Overflow");
}

TEST_F(Versions, V10HeadChecks) {
    Identified(V10Payload({V10Info(kType10, 0, 0)}));
    // Changed after the identification: bed 255 would accept any number, bed 4 must refuse 9.
    bed->nDeviceNo = 4;
    EXPECT_FALSE(Decode(V10Payload({}, 9)));
    EXPECT_EQ(LastMsg(), "Head package : DeviceNo no match(9)");
    QByteArray p = V10Payload({}, 4);
    // Byte 1 is the version; the monitor number 4 still matches, so the version check is the one
    // that fails.
    p[1] = 0x1A;
    // Cleared so that the 4 found below can only come from this call.
    bed->nBedNo = 0;
    EXPECT_FALSE(Decode(p));
    EXPECT_EQ(LastMsg(), "Head package : Protocol version no match(1A)");
    EXPECT_EQ(bed->nBedNo, 4) << "the bed number is written before the version is checked";
}

TEST_F(Versions, V10PackagesOneByteLaterWithoutAfm) {
    Identified(V10Payload({V10Info(kType10, 0, 0)}));
    env.app.debug = 1;
    // A value that must not survive: the version-0x10 FMAP package carries no AFM, and decoding it
    // sets the field to 255.
    bed->RTNum.nAFM = 9;
    const QByteArray ecg = V10ECG(conECGRate, conRESPRate, 3, 72, 18, 165, 170, 0x7A);
    // One byte more than the 316 of version 0x11.
    ASSERT_EQ(ecg.size(), 317);
    const QByteArray payload = V10Payload(
        {ecg, V10FMAP(141, 152, 33, 0x5E), V10SpO2(conPlethRate, 10, 97, 88, 1), V10NIBP(0x78, 0x4B, 0x5C)});
    // Without an Info package no monitor type is checked.
    ASSERT_TRUE(Decode(payload)) << LastMsg().toStdString();
    // The head takes 2 bytes and the ECG package has 2 bytes ahead of its 250 ECG and 60
    // respiration bytes, so the heart rate lies at 2 + 2 + 310 = 314.
    EXPECT_EQ(static_cast<uint8_t>(payload[314]), 72);
    const clsRTNum& r = bed->RTNum;
    EXPECT_EQ(r.nECGHR, 72);
    EXPECT_EQ(r.nRR, 18);
    EXPECT_EQ(r.nTemp1, 165);
    EXPECT_EQ(r.nTemp2, 170);
    EXPECT_EQ(r.nLeadName, 10);
    EXPECT_EQ(r.nLeadStatus, 1);
    EXPECT_EQ(r.nTemp2Sensor, 1);
    EXPECT_EQ(r.nUS1, 141);
    EXPECT_EQ(r.nUS2, 152);
    EXPECT_EQ(r.nTOCO, 33);
    EXPECT_EQ(r.nAFM, 255);
    EXPECT_EQ(r.nUS1Quality, 2);
    EXPECT_EQ(r.nUS2Quality, 3);
    EXPECT_EQ(r.nUS1Cable, 1);
    EXPECT_EQ(r.nUS2Cable, 0);
    EXPECT_EQ(r.nTOCOCable, 1);
    EXPECT_EQ(r.nSpO2, 97);
    EXPECT_EQ(r.nPR, 88);
    EXPECT_EQ(r.nSpO2Sensor, 1);
    EXPECT_EQ(r.nNewSYS, 120);
    EXPECT_EQ(r.nNewDIA, 75);
    EXPECT_EQ(r.nNewMAP, 92);
    const std::vector<int> ecgWave = Staged(bed->ECGWave);
    EXPECT_EQ(ecgWave[0], 3);
    EXPECT_EQ(ecgWave[1], 5);
    // The pleth samples rise by one from 10, so the last of the 60 is 10 + 59 = 69.
    EXPECT_EQ(Staged(bed->PlethWave)[59], 69);
    EXPECT_EQ(bed->DevInfo.Item(QStringLiteral("(AP)AFM")), nullptr);
    EXPECT_EQ(bed->DevInfo.Item(1)->sKey, "(Info)DeviceNo");
    EXPECT_NE(bed->DevInfo.Item(QStringLiteral("(NIBP)SYS")), nullptr);
}

TEST_F(Versions, V10StyleFiveIsBloodPressureNotTheIpModule) {
    Identified(V10Payload({V10Info(23, 0, 0)}));  // a type with the IP module
    EXPECT_TRUE(bed->bHaveFMIP);
    // The bed has the IP module but not NIBP. Read as an IP package, style 5 would not end in the
    // NIBP message expected here.
    EXPECT_FALSE(Decode(V10Payload({V10NIBP(1, 2, 3)})));
    EXPECT_EQ(LastMsg(), "NIBP package : Config no match");
}

TEST_F(Versions, V12HalfRateWavesAreDoubled) {
    Identified(V12Payload(linktest::kType, linktest::kAll, {}));
    EXPECT_EQ(bed->nProtocolVer, 0x12);
    // The 255 is placed between valid samples to show how a gap is doubled; the loop fills up to
    // the 31 samples of a half-rate second.
    QByteArray resp = BytesOf({10, 20, 255, 40});
    for (int i = 4; i < 31; ++i) resp += BytesOf({100 + i});
    QByteArray pleth;
    for (int i = 0; i < 31; ++i) pleth += BytesOf({2 * i});
    const QByteArray ecg = V12ECG(conECGRate, 5, resp, 81, 17, 160, 161, 0x33);
    const QByteArray spo2 = V12SpO2(pleth, 96, 77, 1);
    ASSERT_EQ(ecg.size(), 163);
    ASSERT_EQ(spo2.size(), 35);
    const QByteArray payload =
        V12Payload(linktest::kType, linktest::kAll, {ecg, spo2, FMAPPackage(1, 2, 3, 4, 5)});
    ASSERT_TRUE(Decode(payload)) << LastMsg().toStdString();
    const clsRTNum& r = bed->RTNum;
    // The head has 7 bytes, and the heart rate lies at offset 158 of the 163-byte package,
    // followed by four more values.
    EXPECT_EQ(static_cast<uint8_t>(payload[7 + 158]), 81);
    EXPECT_EQ(r.nECGHR, 81);
    EXPECT_EQ(r.nRR, 17);
    EXPECT_EQ(r.nTemp1, 160);
    EXPECT_EQ(r.nLeadName, 3);
    EXPECT_EQ(r.nLeadStatus, 1);
    EXPECT_EQ(r.nSpO2, 96);
    EXPECT_EQ(r.nPR, 77);
    EXPECT_EQ(r.nSpO2Sensor, 1);
    EXPECT_EQ(r.nUS1, 1);  // the FMAP package after them starts where their lengths end
    const std::vector<int> ecgWave = Staged(bed->ECGWave);
    EXPECT_EQ(ecgWave[0], 5);
    // The ECG comes at full rate, one byte per sample: 5 + 124 = 129. Nothing is skipped as in
    // version 0x11.
    EXPECT_EQ(ecgWave[124], 129);
    const std::vector<int> respWave = Staged(bed->RespWave);
    // Received samples go to the even places and the mean of two neighbours between them: 10 and
    // 20 give 15. Where either neighbour is 255 the place between is 255 too, not a mean.
    EXPECT_EQ(std::vector<int>(respWave.begin(), respWave.begin() + 7),
              (std::vector<int>{10, 15, 20, 255, 255, 255, 40}));
    EXPECT_EQ(respWave[58], 129);
    // The last place has no mean: it takes the 31st sample itself, here 130.
    EXPECT_EQ(respWave[59], 130);
    const std::vector<int> plethWave = Staged(bed->PlethWave);
    for (int i = 0; i < 59; ++i) EXPECT_EQ(plethWave[static_cast<size_t>(i)], i);
    // A mean would be 59; the 31st sample, 2 x 30 = 60, is stored instead.
    EXPECT_EQ(plethWave[59], 60);
}

TEST_F(Versions, V12HeadAndLengths) {
    Identified(V12Payload(linktest::kType, linktest::kAll, {}));
    const QByteArray ecg = V12ECG(conECGRate, 5, QByteArray(31, '\x01'), 81, 17, 160, 161, 0x33);
    // One byte short of the 163 of a full package; the SpO2 package below is likewise cut from 35
    // to 34.
    EXPECT_FALSE(Decode(V12Payload(linktest::kType, linktest::kAll, {ecg.left(162)})));
    EXPECT_EQ(LastMsg(), "ECG package : Subscript Overflow");
    EXPECT_EQ(LastSource(), "Device255:clsRS485.Decode_V12");
    EXPECT_FALSE(Decode(
        V12Payload(linktest::kType, linktest::kAll, {V12SpO2(QByteArray(31, '\x01'), 1, 2, 3).left(34)})));
    EXPECT_EQ(LastMsg(), "MSpO2 package : Subscript Overflow");
    EXPECT_FALSE(Decode(V12Payload(7, linktest::kAll, {})));
    EXPECT_EQ(LastMsg(), "Info package : MonitorType no match(7)");
    // The same ECG package uncut is accepted, so the refusal above was due to its length alone.
    EXPECT_TRUE(Decode(V12Payload(linktest::kType, linktest::kAll, {ecg})));
}

}  // namespace
