#pragma once
// Debug buttons that load the scene of build index 0 to 4 in place of the current scenes.
#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"

class SceneLoader : public platform::Component {
public:
    void LoadScene0() { Load(0); }
    void LoadScene1() { Load(1); }
    void LoadScene2() { Load(2); }
    void LoadScene3() { Load(3); }
    void LoadScene4() { Load(4); }

    static void DeclareOperations(platform::OperationTable& ops);

private:
    void Load(int buildIndex);
};
