// The stage files of story areas, "QuestData/<area>.json", as the client reads them: the text is
// enciphered as the master data stores it, registered as the area's table and read through the stage
// cache. [area byte][JSON text]. A file that reads gives stages that each look up by their own id.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/StageInfoData.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const BuildSettings settings;
    fuzz::Input in(data, size);
    const int area = in.Byte();
    auto cipher = DeEncode::EncryptString(in.Rest(), settings.localDataKey, settings.localDataIV);
    if (!cipher) return 0;
    LocalDatabase::AddTable("QuestData/" + std::to_string(area) + ".json", *cipher);
    StageInfoData::ForceLoadStages(area);
    if (const auto* stages = StageInfoData::GetStageInfos(area))
        for (const auto& stage : *stages)
            if (!StageInfoData::GetStageInfo(area, stage.id)) fuzz::Fail("a stage read is not found by its id");
    return 0;
}
