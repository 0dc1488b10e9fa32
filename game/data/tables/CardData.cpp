#include "game/data/tables/CardData.h"

#include <utility>

#include "platform/engine/Engine.h"

CardData::CardDataInfo::CardDataInfo(int id, std::string name, std::string atlasName, std::string iconName,
                                     std::string image, int atkAlpha, int atkBeta, int atkGamma, int defAlpha,
                                     int defBeta, int defGamma, int pskill1, int pskill2, int pskill3,
                                     int pskill1RequireLV, int pskill2RequireLV, int pskill3RequireLV)
    : name(std::move(name)),
      atlasName(std::move(atlasName)),
      iconName(std::move(iconName)),
      image(std::move(image)),
      atkAlpha(atkAlpha),
      atkBeta(atkBeta),
      atkGamma(atkGamma),
      defAlpha(defAlpha),
      defBeta(defBeta),
      defGamma(defGamma),
      pskill1(pskill1),
      pskill1RequireLV(pskill1RequireLV),
      pskill2(pskill2),
      pskill2RequireLV(pskill2RequireLV),
      pskill3(pskill3),
      pskill3RequireLV(pskill3RequireLV) {
    this->id = id;
}

CardData::CardData() {
    using C = CardDataInfo;
    Table = std::vector<C>{
        C(0, "無卡片", "atlas", "icon", "image", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        C(1, "防禦小蘭", "CARD_01", "0001", "image", 0, 0, 0, 100, 100, 100, 0, 0, 0, 0, 0, 0),
        C(2, "壞掉小蘭", "CARD_01", "0002", "image", 100, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        C(3, "無口系", "CARD_01", "0003", "image", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        C(4, "看板娘", "CARD_01", "0004", "image", 1000, 1000, 1000, 1000, 1000, 1000, 0, 0, 0, 0, 0, 0),
    };
}

CardData& CardData::GetInstance() {
    return platform::Engine::Require().Single<CardData>();
}

platform::Status CardData::SetCardDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const CardData::CardDataInfo* CardData::GetCardDataInfo(int id) const {
    if (id == 0) return nullptr;
    return TableRows::FirstOrWarn(
        Table, [id](const CardDataInfo& r) { return r.id == id; }, "Missing Card Infomation: ", id);
}
