/*
 * Holds one operation table per component type in a process-wide map, filled on demand by Ensure.
 */
#include "platform/engine/NamedOperations.h"

#include <memory>

namespace platform {

namespace {
std::unordered_map<std::type_index, std::unique_ptr<OperationTable>>& Tables() {
    // Built on first use, so it exists whenever a caller asks.
    static std::unordered_map<std::type_index, std::unique_ptr<OperationTable>> tables;
    return tables;
}
}  // namespace

const OperationTable* OperationRegistry::For(std::type_index type) {
    auto& t = Tables();
    auto it = t.find(type);
    return it == t.end() ? nullptr : it->second.get();
}

const OperationTable* OperationRegistry::Store(std::type_index type, OperationTable table) {
    auto& slot = Tables()[type];
    // The first table stored wins, so pointers already handed out stay valid.
    if (!slot) slot = std::make_unique<OperationTable>(std::move(table));
    return slot.get();
}

}  // namespace platform
