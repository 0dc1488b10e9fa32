#include "game/screens/task/TaskPanel.h"

void TaskPanel::Open(CloseCallback closeCallback, int depth) {
    OpenWindow(std::move(closeCallback), depth, true);
}
