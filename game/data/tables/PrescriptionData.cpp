/*
 * Loads the recipe rows from JSON text into the engine's single instance and finds one by its id.
 */
#include "game/data/tables/PrescriptionData.h"

#include "platform/engine/Engine.h"

PrescriptionData& PrescriptionData::GetInstance() {
    return platform::Engine::Require().Single<PrescriptionData>();
}

platform::Status PrescriptionData::SetPrescriptionDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

// Gives null after the warning when no row has the id, so check the result before use.
const PrescriptionData::PrescriptionDataInfo* PrescriptionData::GetPrescriptionDataInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const PrescriptionDataInfo& r) { return r.id == id; },
        "Missing Prescription Infomation: ", id);
}
