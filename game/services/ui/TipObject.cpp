/*
 * Fills the banner's two lines and destroys its whole object when "End" is called by name.
 */
#include "game/services/ui/TipObject.h"

#include "platform/engine/SceneManager.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/TextureImage.h"

void TipObject::Setup(const std::string& caption, const std::string& subcaption) {
    // A banner may lack either label; that text is then dropped.
    if (Caption) Caption->SetText(caption);
    if (Subcaption) Subcaption->SetText(subcaption);
}

void TipObject::End() {
    platform::Scenes().Destroy(&Object());
}

void TipObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("End", &TipObject::End);
}
