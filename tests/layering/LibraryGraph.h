#pragma once
// Reads the libraries of a source tree (each folder's calvora_library line: its name, its folders and
// the libraries it names in DEPS) and checks every include of their sources against that graph and
// against the order the libraries may depend on each other in.
#include <QString>
#include <QStringList>

namespace layering {

// Every include that crosses into a library outside the including library's declared dependencies
// (direct or through them), and every declared dependency that runs against the order. One line each,
// empty when the tree holds to its graph.
[[nodiscard]] QStringList Violations(const QString& sourceRoot);

}  // namespace layering
