// Movement strategies, turns, walks and waits of the AI.
#include "game/fighters/ai/ActionAI.h"

platform::Task ActionAI::MoveStrategyStandby() {
    for (;;)
        co_await platform::NextFrame{};
}
platform::Task ActionAI::MoveStrategyClose() {
    co_return;
}
platform::Task ActionAI::MoveStrategyKeepAtkDistance() {
    co_return;
}
platform::Task ActionAI::MoveStrategyFollowSomeone(platform::Handle<ActionActor>) {
    co_return;
}
platform::Task ActionAI::MoveStrategyFollow() {
    co_return;
}
platform::Task ActionAI::MoveStrategyFollowAllySinger() {
    co_return;
}
platform::Task ActionAI::MoveStrategyFlee() {
    co_return;
}
platform::Task ActionAI::TowardTo(platform::Vector3) {
    co_return;
}
platform::Task ActionAI::TowardToDir(platform::Vector3) {
    co_return;
}
platform::Task ActionAI::MoveTo(platform::Vector3) {
    co_return;
}
platform::Task ActionAI::MoveToward(platform::Vector3, float) {
    co_return;
}
platform::Task ActionAI::WaitSeconds(float) {
    co_return;
}
platform::Task ActionAI::WaitRoutine(platform::Task, float) {
    co_return;
}
