#include "game/fighters/ProjectileGenerator.h"

#include "platform/engine/NamedOperations.h"
#include "platform/engine/TemplateComponents.h"

void ProjectileGenerator::RegisterTemplateType(platform::TemplateComponents&) {}
void ProjectileGenerator::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Generate", &ProjectileGenerator::Generate);
}
void ProjectileGenerator::Init() {}
void ProjectileGenerator::Generate() {}
