/*
 * Gives 1 once done, whatever the request reports, and 0 while there is no request.
 */
#include "platform/engine/AssetPackDownload.h"

namespace platform {

float AssetPackDownload::Progress() const {
    if (done_) return 1.0f;
    return request_ ? request_->Progress() : 0.0f;
}

}  // namespace platform
