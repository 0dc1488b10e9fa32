/*
 * Holds the common path of the server operations: a public entry passes its task to Start, which
 * runs it on the hub, and the task builds a parameter map and awaits Request or Send. The hub's
 * handle and the time mark are shared through one state object obtained from the engine, so an
 * engine must exist before any operation is called.
 */
#include "game/server/ServerAPI.h"

#include <utility>

#include "game/services/CoroutineHub.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"

struct ServerAPI::SharedState {
    platform::Handle<CoroutineHub> coroutineHub;
    std::shared_ptr<bool> timeSynchronizing = std::make_shared<bool>(false);
};

ServerAPI::SharedState& ServerAPI::State() {
    return platform::Engine::Require().Single<SharedState>();
}

// A handle may still give a hub whose object is already destroyed; both cases count as no hub,
// which lets Initial replace it.
CoroutineHub* ServerAPI::coroutineHub() {
    CoroutineHub* hub = State().coroutineHub.Get();
    if (!hub || hub->Object().IsDestroyed()) return nullptr;
    return hub;
}

bool ServerAPI::timeSynchronizing() {
    return *State().timeSynchronizing;
}

const std::shared_ptr<bool>& ServerAPI::TimeSynchronizingMark() {
    return State().timeSynchronizing;
}

void ServerAPI::Initial() {
    if (coroutineHub()) return;
    // Made in the active scene and not kept: it dies with that scene, and its requests with it.
    platform::SceneObject* object = platform::CreateObject("coroutineHub");
    object->SetActive(true);
    State().coroutineHub = object->AddComponent<CoroutineHub>()->HandleOf<CoroutineHub>();
}

// The hub is looked up again after Initial; if there is still none, the task is not run and its
// callback hears nothing.
void ServerAPI::Start(platform::Task task) {
    Initial();
    if (CoroutineHub* hub = coroutineHub()) hub->RunTask(std::move(task));
}

ServerUtil::ParamPtr ServerAPI::NewParam() {
    return std::make_shared<platform::Json>(platform::Json::object());
}

ServerUtil::ParamPtr ServerAPI::NewParamWithUID() {
    auto param = NewParam();
    (*param)["UID"] = ClientData::instance().UID;
    return param;
}

// Parameters are taken by value because the coroutine outlives its caller's arguments. The outcome
// object is made before the call and shared with it, so the result is never null, even when the
// request fails.
platform::TaskOf<std::shared_ptr<ServerResponseObject>> ServerAPI::Request(std::string functionName,
                                                                           ServerUtil::ParamPtr param) {
    auto output = std::make_shared<ServerResponseObject>();
    co_await ServerUtil::RESTCall(std::move(functionName), std::move(param), output);
    co_return output;
}

platform::Task ServerAPI::Send(std::string functionName, ServerUtil::ParamPtr param, callback_sro cb) {
    std::shared_ptr<ServerResponseObject> output =
        co_await Request(std::move(functionName), std::move(param));
    if (cb) cb(std::move(output));
}

// Only warns: the request still goes out, and Send then drops its outcome.
void ServerAPI::RequireCallback(const char* operation, bool present) {
    if (!present)
        platform::Log::Warning(std::string("ServerAPI.") + operation + " called without a callback");
}

void ServerAPI::LogUnreadable(const std::string& why) {
    platform::Log::Warning("Reply is no record: " + why);
}
