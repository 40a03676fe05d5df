/*
 * Keeps one replaceable factory and builds each serial link through it.
 */
#include "Vido/SerialLink.h"

namespace vido {

namespace {

SerialLinkFactory& Factory() {
    // Constructed on first use, so registering from another static initialiser works.
    static SerialLinkFactory f;
    return f;
}

}  // namespace

void SetSerialLinkFactory(SerialLinkFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<SerialLink> MakeSerialLink(int32_t nCommProtocol, QObject* owner) {
    return Factory() ? Factory()(nCommProtocol, owner) : nullptr;
}

}  // namespace vido
