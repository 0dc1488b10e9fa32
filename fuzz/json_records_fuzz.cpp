// JSON mapped onto real records: [which][JSON text]. The player-data reply, a session as stored, and
// every master-data table's rows through the table's own set operation.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/data/player/ClientData.h"
#include "game/server/ServerUtil.h"
#include "game/server/api/PlayerRecords.h"
#include "platform/core/JsonRecord.h"

namespace {
// The list is built on first use and then kept. Its order gives the selector bytes their meaning:
// a reordered table list makes stored seeds reach other tables until the corpus is rebuilt.
const std::vector<std::string_view>& Tables() {
    static const std::vector<std::string_view> tables = ClientData::MasterTableFiles();
    return tables;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // The modulo keeps every byte in range: with 10 tables, byte 15 gives 15 % 13 = 2, the
    // session, and byte 16 gives 3, the first table.
    const size_t which = in.Byte() % (Tables().size() + 3);
    const std::string_view text = in.Rest();
    switch (which) {
        case 0: {
            auto reply = platform::FromJsonText<APIData::UserDataResponse>(text);
            // Text that parses is also written out again, so the writer runs on the fuzzed values
            // too.
            if (reply) (void)platform::ToJsonText(*reply);
            break;
        }
        case 1: {
            auto reply = platform::FromJsonText<APIData::GetPlayersUserDataResponse>(text);
            if (reply) (void)platform::ToJsonText(*reply);
            break;
        }
        case 2: {
            auto session = platform::FromJsonText<ServerUtil::Session>(text);
            if (session) (void)platform::ToJsonText(*session);
            break;
        }
        // Only 3 and above get here, so the subtraction cannot wrap. A refused table is a normal
        // outcome.
        default:
            (void)ClientData::SetMasterTable(Tables()[which - 3], text);
    }
    return 0;
}
