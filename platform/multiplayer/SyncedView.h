#pragma once
// A scene object's identity on the realtime service. A view id names its owner: actor × 1000 + n
// for a view a player allocated, 1 … 999 for a scene view, which the room's master client owns.
// The owner's client serializes the observed components into the view's stream; every other client
// reads them back. Remote calls go by method name to every component of the object that declares
// an operation of that name taking a `RemoteCall`.
//
//   auto* view = object->AddComponent<SyncedView>();
//   view->SetViewID(client.AllocateViewID());
//   view->AddObserved(fighterNetwork);                        // a NetworkObservable component
//   view->RPC("Arena_SkillQ", RemoteCallTarget::Others, position, rotation, skillId, power);
//   // on each receiver: void Arena_SkillQ(const RemoteCall& call) { if (!call.Read(p, r, id, power)) return;
//   }
#include <memory>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/multiplayer/NetPlayer.h"
#include "platform/multiplayer/NetValue.h"

namespace platform::net {

class MultiplayerClient;
class SyncedView;

inline constexpr int kViewIdsPerActor = 1000;

enum class ViewSynchronization { Off, Reliable, Unreliable, UnreliableOnChange };
enum class RemoteCallTarget { All, Others };
// Who may call a view's methods: its owner only, or any member (a shared scene channel).
enum class RpcSenders { Owner, AnyMember };

struct MessageInfo {
    std::shared_ptr<const NetPlayer> sender;
    SyncedView* view = nullptr;
};

// One received call, valid while it is dispatched. Read checks the argument count and every kind,
// logging what does not fit (through the receiving client, which limits a flood of such lines). It is
// one pointer to what the dispatch holds, so that it travels to the handlers inside a std::any without
// an allocation.
class RemoteCall {
public:
    struct Parts {
        const std::string* method;
        const Json* args;
        MessageInfo info;
        MultiplayerClient* receiver = nullptr;
        int from = 0;
    };
    RemoteCall();
    explicit RemoteCall(const Parts& parts) : parts_(&parts) {}
    const std::string& Method() const { return *parts_->method; }
    const Json& Args() const { return *parts_->args; }
    const MessageInfo& Info() const { return parts_->info; }
    const NetPlayer* Sender() const { return parts_->info.sender.get(); }
    // A handler that will not take the call says why: "Remote call "M" from actor N dropped: why", a line
    // a second for each sender and call.
    void Refuse(const char* why) const;

    template <typename... T>
    bool Read(T&... out) const {
        if (Args().size() != sizeof...(T)) return WrongCount(sizeof...(T));
        size_t i = 0;
        bool ok = true;
        ((ok = ok && ReadOne(i++, out)), ...);
        return ok;
    }

private:
    template <typename T>
    bool ReadOne(size_t i, T& out) const {
        if (FromValue(Args()[i], out)) return true;
        WrongKind(i, ExpectedKind<T>());
        return false;
    }
    bool WrongCount(size_t expected) const;
    void WrongKind(size_t index, const char* expected) const;
    void Report(std::string line) const;

    const Parts* parts_;
};

// The items of one view's stream packet: written in order on the owner, read in the same order
// elsewhere. A read of the wrong kind logs an error and fails every later read of the packet.
class SyncStream {
public:
    // Writing into `items` (an array), over what it held: a list kept from packet to packet is refilled in
    // place (the same items of the same kinds each time reuse their storage). Items past the last one
    // written are dropped when the stream ends.
    SyncStream(Json& items, int viewId) : write_(&items), read_(nullptr), viewId_(viewId) {
        if (!items.is_array()) items = Json::array();
    }
    // Reading from `items`, which `from` sent to `receiver` (the client that limits a flood of read errors).
    SyncStream(const Json& items, int viewId, bool, MultiplayerClient* receiver = nullptr, int from = 0)
        : write_(nullptr), read_(&items), viewId_(viewId), receiver_(receiver), from_(from) {}
    ~SyncStream() {
        if (write_) write_->get_ref<Json::array_t&>().resize(next_);
    }
    SyncStream(const SyncStream&) = delete;
    SyncStream& operator=(const SyncStream&) = delete;

    bool IsWriting() const { return write_ != nullptr; }
    bool IsReading() const { return read_ != nullptr; }
    size_t Count() const { return write_ ? next_ : read_->size(); }
    bool Failed() const { return failed_; }

    template <typename T>
    void SendNext(const T& value) {
        if (!write_) return;
        auto& items = write_->get_ref<Json::array_t&>();
        if (next_ < items.size())
            AssignValue(items[next_], value);
        else
            items.push_back(ToValue(value));
        ++next_;
    }
    template <typename T>
    bool ReceiveNext(T& out) {
        if (!read_ || failed_) return false;
        if (next_ >= read_->size()) return Fail(ExpectedKind<T>(), "the end of the packet");
        if (!FromValue((*read_)[next_], out)) return Fail(ExpectedKind<T>(), KindName((*read_)[next_]));
        ++next_;
        return true;
    }

private:
    bool Fail(const char* expected, const std::string& found);
    Json* write_;
    const Json* read_;
    int viewId_;
    MultiplayerClient* receiver_ = nullptr;
    int from_ = 0;
    size_t next_ = 0;
    bool failed_ = false;
};

// A component whose state a view streams.
class NetworkObservable {
public:
    virtual ~NetworkObservable() = default;
    virtual void SyncViewState(SyncStream& stream, const MessageInfo& info) = 0;
};

// A kept argument list of one set of argument kinds, and its use by one call: a call made while the list
// is in use (from inside a handler of the same kinds) gets a list of its own.
struct KeptArguments {
    Json list;
    bool busy = false;
};
class ArgumentList {
public:
    ArgumentList(KeptArguments& kept, size_t count);
    ~ArgumentList();
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;
    Json& operator*() { return *list_; }

private:
    KeptArguments* kept_;
    Json own_;
    Json* list_;
};

class SyncedView : public Component {
public:
    SyncedView() = default;
    ~SyncedView() override;

    int ViewID() const { return viewId_; }
    // Registers the id with this engine's multiplayer client (0 unregisters).
    void SetViewID(int id);
    bool IsSceneView() const { return viewId_ > 0 && viewId_ < kViewIdsPerActor; }
    // The actor the id names; the master client's for a scene view; 0 without an id or a room.
    int OwnerActorNr() const;
    std::shared_ptr<const NetPlayer> Owner() const;
    bool IsMine() const;

    ViewSynchronization Synchronization() const { return synchronization_; }
    void SetSynchronization(ViewSynchronization s) { synchronization_ = s; }
    const std::vector<Handle<Component>>& ObservedComponents() const { return observed_; }
    void AddObserved(Component* component);
    void ClearObserved() { observed_.clear(); }

    RpcSenders CallSenders() const { return senders_; }
    void SetCallSenders(RpcSenders senders) { senders_ = senders; }
    // Methods that only the master client may call, whoever owns the view.
    void AddMasterOnly(const std::string& method) { masterOnly_.insert(method); }
    bool MaySend(const std::string& method, int actor) const;

    template <typename... A>
    bool RPC(const std::string& method, RemoteCallTarget target, const A&... args) {
        // Nobody would read the arguments: the call is still checked, but they are not built.
        if (ReachesNobody(target)) return SendRpc(method, target, Json());
        // The arguments are written into a list kept for these argument kinds, in place: a call made
        // every second allocates nothing for them.
        thread_local KeptArguments kept;
        ArgumentList list(kept, sizeof...(A));
        [[maybe_unused]] size_t i = 0;
        (AssignValue((*list)[i++], args), ...);
        return SendRpc(method, target, *list);
    }
    // A call to the others in an offline room.
    bool ReachesNobody(RemoteCallTarget target) const;
    bool SendRpc(const std::string& method, RemoteCallTarget target, const Json& args);

    // A copy takes the settings and the observed list (remapped), never the id or the registration.
    static constexpr auto CopyMembers() {
        return std::tuple_cat(CopyRemapped(&SyncedView::observed_),
                              CopyFresh(&SyncedView::client_, &SyncedView::viewId_, &SyncedView::lastSent_,
                                        &SyncedView::streamItems_));
    }

protected:
    void WhenDestroyed() override;

private:
    friend class MultiplayerClient;
    MultiplayerClient* client_ = nullptr;
    int viewId_ = 0;
    ViewSynchronization synchronization_ = ViewSynchronization::Reliable;
    RpcSenders senders_ = RpcSenders::Owner;
    std::set<std::string> masterOnly_;
    std::vector<Handle<Component>> observed_;
    Json lastSent_;
    // The items of this view's last packet, refilled in place for the next.
    Json streamItems_;
};

}  // namespace platform::net
