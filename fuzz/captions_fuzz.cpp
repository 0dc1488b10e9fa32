// The caption file "LanguageTC.json" as the client reads it: enciphered as the master data stores it,
// read by the caption table, then looked up, formatted and reversed. [key part][JSON text].
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/services/Caption.h"
#include "game/services/LanguageLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    fuzz::SharedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const BuildSettings settings;
    fuzz::Input in(data, size);
    const std::string key(in.Part());
    const std::string text(in.Rest());
    auto cipher = DeEncode::EncryptString(text, settings.localDataKey, settings.localDataIV);
    if (!cipher) return 0;
    LocalDatabase::AddTable(LanguageLoader::kFileName, *cipher);
    LanguageLoader& loader = LanguageLoader::GetInstance();
    loader.InitLanguageFile();
    (void)loader.GetCaption(key);
    (void)Caption::Get(key, {"1", "{0}", "{1}{2}"});
    // The same text merged as new entries (the form downloaded additions take).
    loader.AddNewEntries(text);
    std::vector<std::string> values = {key, text.substr(0, 16)};
    (void)loader.GenerateRevMap(&values);
    return 0;
}
