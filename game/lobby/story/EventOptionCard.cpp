/*
 * Fills a choice card and shows it, then passes a tap, bound under the operation name "OnClick",
 * to the story window above it.
 */
#include "game/lobby/story/EventOptionCard.h"

#include "game/lobby/story/EventMode.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

void EventOptionCard::Setup(int i, const std::string& text) {
    index = i;
    message = text;
    if (platform::TextLabel* label = msgLabel.Get()) label->SetText(text);
    Object().SetActive(true);
}

void EventOptionCard::OnClick() {
    // Without an EventMode among the parents the tap does nothing.
    if (EventMode* window = Object().GetComponentInParent<EventMode>()) window->NextTo(index);
}

void EventOptionCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnClick", &EventOptionCard::OnClick);
}
