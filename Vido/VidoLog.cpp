#include "Vido/VidoLog.h"

#include "common/funlib/WholeFile.h"
#include "common/platform/Ports.h"
#include "common/vb/CodePage.h"

namespace vido {

bool Debugging() {
    const platform::AppPort* app = platform::GetAppPort();
    return app && app->DebugLevel() != 0;
}

QString StatNum(int64_t n) {
    return (n < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(n < 0 ? -n : n) + u' ';
}

void WriteStatLines(const QString& sFile, const QStringList& lines) {
    // The program folder may be written by others: a link planted at the name is replaced, never
    // written through.
    (void)mdlFunLib::WriteWhole(sFile,
                                vb::ToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

}  // namespace vido
