/*
 * Implements the parts of remote calls and view streams that need the client or the log.
 * RemoteCall and SyncStream turn a failed read into one line, sent through the receiving client
 * when there is one and straight to the log otherwise. ArgumentList lends out a kept argument list
 * for the length of one call. SyncedView derives ownership from its id and the current room, and
 * hands its calls to the client it is registered with; without a client it owns nothing and sends
 * nothing.
 */
#include "platform/multiplayer/SyncedView.h"

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace platform::net {

RemoteCall::RemoteCall() {
    // Shared empty parts, so that a default-made call can be asked for its method and arguments
    // without a null check.
    static const std::string noMethod;
    static const Json none = Json::array();
    static const Parts nothing{&noMethod, &none, {}};
    parts_ = &nothing;
}

bool RemoteCall::WrongCount(size_t expected) const {
    Report("Remote call \"" + Method() + "\" takes " + std::to_string(expected) + " arguments, received " +
           std::to_string(Args().size()));
    return false;
}

void RemoteCall::WrongKind(size_t index, const char* expected) const {
    Report("Remote call \"" + Method() + "\": argument " + std::to_string(index + 1) + " is " +
           KindName(Args()[index]) + ", expected " + expected);
}

void RemoteCall::Refuse(const char* why) const {
    const int actor = Sender() ? Sender()->ActorNumber() : 0;
    std::string line =
        "Remote call \"" + Method() + "\" from actor " + std::to_string(actor) + " dropped: " + why;
    if (parts_->receiver)
        parts_->receiver->LogReceived(MultiplayerClient::Drop::Refused, parts_->from, Method(), LogLevel::Warning,
                                      std::move(line));
    else
        Log::Warning(line);
}

void RemoteCall::Report(std::string line) const {
    if (parts_->receiver)
        parts_->receiver->LogReceived(MultiplayerClient::Drop::BadArguments, parts_->from, Method(),
                                      LogLevel::Error, std::move(line));
    else
        Log::Error(line);
}

bool SyncStream::Fail(const char* expected, const std::string& found) {
    // Later reads return false at once, so one bad item gives one line for the packet. The
    // position stays on the bad item, counted from 1 in the message.
    failed_ = true;
    std::string line = "Stream of view " + std::to_string(viewId_) + ": item " + std::to_string(next_ + 1) +
                       " is " + found + ", expected " + expected;
    if (receiver_)
        receiver_->LogReceived(MultiplayerClient::Drop::BadStream, from_, {}, LogLevel::Error, std::move(line));
    else
        Log::Error(line);
    return false;
}

ArgumentList::ArgumentList(KeptArguments& kept, size_t count)
    : kept_(kept.busy ? nullptr : &kept), list_(kept_ ? &kept.list : &own_) {
    if (kept_) kept_->busy = true;
    if (!list_->is_array()) *list_ = Json::array();
    list_->get_ref<Json::array_t&>().resize(count);
}

ArgumentList::~ArgumentList() {
    if (kept_) kept_->busy = false;
}

SyncedView::~SyncedView() {
    if (client_) client_->UnregisterView(*this);
}

void SyncedView::SetViewID(int id) {
    // Must come before viewId_ changes, while the view still carries the id it was registered
    // under.
    if (client_) client_->UnregisterView(*this);
    viewId_ = id;
    lastSent_ = Json();
    if (id != 0) MultiplayerClient::Get().RegisterView(*this);
}

int SyncedView::OwnerActorNr() const {
    if (viewId_ <= 0 || !client_) return 0;
    // Integer division drops the view's own number: 2001 / 1000 is actor 2.
    if (!IsSceneView()) return viewId_ / kViewIdsPerActor;
    const Room* room = client_->CurrentRoom();
    return room ? room->RoomHostId() : 0;
}

std::shared_ptr<const NetPlayer> SyncedView::Owner() const {
    const Room* room = client_ ? client_->CurrentRoom() : nullptr;
    return room ? room->GetPlayer(OwnerActorNr()) : nullptr;
}

bool SyncedView::IsMine() const {
    if (!client_ || viewId_ <= 0) return false;
    // Offline, a view with a positive id counts as this client's own, whatever actor the id names.
    if (client_->OfflineMode()) return true;
    int owner = OwnerActorNr();
    return owner != 0 && owner == client_->LocalPlayer().ActorNumber();
}

void SyncedView::AddObserved(Component* component) {
    if (component) observed_.push_back(component->HandleOf<Component>());
}

bool SyncedView::MaySend(const std::string& method, int actor) const {
    // A master-only method ignores the view's owner and its sender setting, and nobody may call it
    // without a room.
    if (masterOnly_.count(method)) {
        const Room* room = client_ ? client_->CurrentRoom() : nullptr;
        return room && room->RoomHostId() == actor;
    }
    return senders_ == RpcSenders::AnyMember || actor == OwnerActorNr();
}

bool SyncedView::ReachesNobody(RemoteCallTarget target) const {
    return target == RemoteCallTarget::Others && client_ && client_->OfflineMode();
}

bool SyncedView::SendRpc(const std::string& method, RemoteCallTarget target, const Json& args) {
    if (!client_) {
        Log::Error("Remote call \"" + method + "\" on a view without an id");
        return false;
    }
    return client_->SendRpc(*this, method, target, args);
}

void SyncedView::WhenDestroyed() {
    // The same step as in the destructor, taken as soon as the component is destroyed in the
    // scene.
    if (client_) client_->UnregisterView(*this);
}

}  // namespace platform::net
