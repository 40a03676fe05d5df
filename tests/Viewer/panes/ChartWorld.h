#pragma once
// What a chart needs around it: the settings objects it reads (defaults of an empty settings
// store), the language texts it prints, the value descriptors, the C locale, and a recording bound
// to a renderer. Pictures are images.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <memory>
#include <optional>
#include <vector>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/mdlDefine.h"
#include "tests/support/ChartSettings.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace charttest {

using testsupport::ChartSettings;

// Appends n dots with this FHR1 value and a UA of 20; the other channels have no value.
inline void AddDots(clsCTG& ctg, int n, int fhr = 140) {
    for (int i = 0; i < n; ++i) ctg.AddData(static_cast<uint8_t>(fhr), 255, 20, 255, 255, 255);
}

class ChartWorld : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        settings.emplace();
        gAppAttr->SetDateFormat(3);
        draw.SetCTG(ctg, events, exam);
    }
    void TearDown() override {
        settings.reset();
        QLocale::setDefault(m_savedLocale);
    }

    // Appends dots with these FHR1 values; the other channels have no value.
    void AddFHR1(const std::vector<int>& values) {
        for (const int v : values) ctg.AddData(static_cast<uint8_t>(v), 255, 255, 255, 255, 255);
    }

    // Geometry and a full draw on an image of w x h pixels.
    QImage DrawAll(int w, int h, int32_t nFixTimeLen = 0) {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        const ChartPicture pic(p);
        draw.DrawCTGInit(pic, nFixTimeLen);
        draw.DrawCTG(pic, true);
        return img;
    }

    testsupport::TestEnv env;
    std::optional<ChartSettings> settings;
    const testsupport::ScopedLang lang{{11, "Demo"},  {127, "Date"}, {128, "Time"},  {311, "Name"},
                                       {360, "FHR1"}, {361, "FHR2"}, {362, "UA"},    {363, "MHR"},
                                       {364, "SpO2"}, {365, "NIBP"}, {366, "SYS"},   {367, "DIA"},
                                       {368, "MAP"},  {369, "RR"},   {370, "Temp1"}, {371, "Temp2"},
                                       {372, "Temp"}, {545, "C"},    {546, "F"}};
    clsCTG ctg{100000};
    clsEventList events{64};
    clsExamInfo exam;
    clsDrawCTG draw;

private:
    QLocale m_savedLocale;
};

}  // namespace charttest
