// probe: small checks from outside. Usage: probe SUBCOMMAND ARGS...
#include "tests/tools/probe.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <map>

namespace probe {

namespace {

struct Command {
    int nArgs;
    const char* usage;
    Handler fn;
};

std::map<QString, Command>& Commands() {
    static std::map<QString, Command> c;
    return c;
}

void PrintUsage() {
    std::fprintf(stderr, "usage: probe SUBCOMMAND ARGS...\n");
    for (const auto& [name, c] : Commands())
        std::fprintf(stderr, "  probe %s %s\n", qPrintable(name), c.usage);
}

}  // namespace

Registrar::Registrar(const char* name, int nArgs, const char* usage, Handler fn) {
    Commands()[QString::fromLatin1(name)] = Command{nArgs, usage, std::move(fn)};
}

QJsonValue Number(double v) {
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
        return QJsonValue(static_cast<qint64>(v));
    return QJsonValue(v);
}

double ParseNumber(const QString& s) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok) throw Error("not a number: " + s.toStdString());
    return v;
}

int32_t ParseInt32(const QString& s) {
    const double v = ParseNumber(s);
    if (std::trunc(v) != v || v < INT32_MIN || v > INT32_MAX)
        throw Error("not a whole 32-bit number: " + s.toStdString());
    return static_cast<int32_t>(v);
}

}  // namespace probe

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        probe::PrintUsage();
        return 2;
    }
    const QString name = args.takeFirst();
    const auto it = probe::Commands().find(name);
    if (it == probe::Commands().end() || (it->second.nArgs >= 0 && args.size() != it->second.nArgs)) {
        probe::PrintUsage();
        return 2;
    }
    try {
        const QJsonValue v = it->second.fn(args);
        QJsonDocument doc = v.isArray()    ? QJsonDocument(v.toArray())
                            : v.isObject() ? QJsonDocument(v.toObject())
                                           : QJsonDocument(QJsonArray{v});
        QByteArray out = doc.toJson(QJsonDocument::Compact);
        // A single value is printed bare, not as the one-element array it had to travel in.
        if (!v.isArray() && !v.isObject()) out = out.mid(1, out.size() - 2);
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "probe %s: %s\n", qPrintable(name), e.what());
        return 2;
    }
}
