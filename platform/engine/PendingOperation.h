#pragma once
// Something that finishes later: an HTTP request, a scene load, an asset load. Tasks await it.
#include <memory>

namespace platform {

class PendingOperation {
public:
    virtual ~PendingOperation() = default;
    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

using PendingOperationPtr = std::shared_ptr<PendingOperation>;

}  // namespace platform
