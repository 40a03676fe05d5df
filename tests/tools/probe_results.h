#pragma once
// The analysis result record and peak list as JSON, shared by the result-file and analysis probes.
#include <QJsonArray>
#include <QJsonObject>

class clsCTGExpInfo;
class cltCTGPeak;

namespace probe {

[[nodiscard]] QJsonObject ExpInfoJson(const clsCTGExpInfo& info);
[[nodiscard]] QJsonArray PeaksJson(const cltCTGPeak& peaks);

}  // namespace probe
