#pragma once
// The battle's remote calls over the battle scene's one shared network view, each declared once below:
// its name, the kinds of its arguments, whether it goes to all members or to the others, who may send
// it, and in which match states and rooms it is taken. Senders and handlers are both made from that
// line, so a call cannot be sent with other arguments than its handler reads, and every handler gets the
// sender and state rules without writing them:
//
//   // the handler: the call's arguments, then who sent it
//   void ArenaMain::Arena_ShieldBreak(std::string targetName, const platform::net::MessageInfo& info);
//   ArenaCalls::Bind<"Arena_ShieldBreak">(ops, &ArenaMain::Arena_ShieldBreak);   // in DeclareOperations
//   ArenaCalls::Send<"Arena_ShieldBreak">(*this, name);                          // from any battle component
//
// A received call whose arguments lack the declared kinds, whose sender the rule refuses, or that comes
// in a match state or a room it does not belong to, is logged and dropped before its handler runs; the
// battle goes on. The misspelt call names ("Arena_WaitiForChangingTimeOut") are
// the wire names and stay as they are.
#include <algorithm>
#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"

namespace arena_calls {

enum class Kind : uint8_t { Int, Float, Bool, Byte, Text, TextArray, Vector3 };

// Who may send a call.
enum class Sender : uint8_t {
    AnyMember,
    // Master-only on the shared view: refused when sent elsewhere and dropped by every receiver.
    RoomHost,
    // The first argument must name the sender's own fighter, "User" + its actor number.
    OwnFighter,
    // The master client names any team; another member only its own "Team" (first argument).
    OwnTeamUnlessMaster,
    // The one client that reports a hit (source, target, …, skill id[, song power]): the hit player's
    // own, the attacker's for a hit on a computer-controlled fighter, the master between two of those.
    // A song skill, and any song power, only the master reports.
    HitReporter,
};

// The match states a call is taken in, a bit each; a call that arrives in another state is dropped.
enum States : uint8_t {
    InWaiting = 1 << 0,
    InMatchMaking = 1 << 1,
    InReady = 1 << 2,
    InGameStart = 1 << 3,
    InBossCamera = 1 << 4,
    InResult = 1 << 5,
    InReturnLobby = 1 << 6,
    InFight = InGameStart | InBossCamera,
    InAnyState = 0x7f,
};

// The rooms a call belongs to.
enum class Rooms : uint8_t { AnyRoom, StagesOnly };

struct Kinds {
    std::array<Kind, 5> kind{};
    size_t count = 0;
    constexpr Kinds(std::initializer_list<Kind> list) {
        for (Kind k : list)
            kind[count++] = k;
    }
};

struct Call {
    std::string_view name;
    Kinds args;
    platform::net::RemoteCallTarget target;
    Sender sender;
    uint8_t states = InAnyState;
    Rooms rooms = Rooms::AnyRoom;
};

using enum Kind;
using enum Sender;
using enum Rooms;
inline constexpr auto All = platform::net::RemoteCallTarget::All;
inline constexpr auto Others = platform::net::RemoteCallTarget::Others;

// clang-format off
inline constexpr Call kCalls[] = {
    // Start, matchmaking and the room change.
    {"Arena_SignUpMatchStart",        {Text},                        All,    RoomHost, InWaiting},
    {"Arena_SignUpMatchResult",       {Text, TextArray, TextArray},  All,    RoomHost, InMatchMaking},
    // The master on the server's cancellation, or any member whose own cancel the server accepted.
    {"Arena_SignUpMatchCancel",       {},                            All,    AnyMember,    InMatchMaking},
    {"Arena_WaitiForChangingTimeOut", {},                            All,    RoomHost, InWaiting},
    // Warm-up, spawning and the start.
    {"Arena_GameWarmUp",              {},                            All,    RoomHost, InWaiting},
    // Once per member and warm-up (the handler counts each member once).
    {"Arena_BeReady",                 {},                            All,    AnyMember,    InReady},
    {"Arena_GameStart",               {},                            All,    RoomHost, InReady},
    // Sent from inside the sender's warm-up, which every receiver has finished by then.
    {"Arena_SpawnPlayer",             {Int, Text},                   Others, AnyMember,    InReady},
    // The master's warm-up runs its own spawns before it leaves Waiting; the script spawns in the fight.
    {"Arena_SpawnNPC",                {Int, Int, Int},               All,    RoomHost},
    {"Arena_SpawnSceneObject",        {Text},                        All,    RoomHost},
    // The end.
    {"Arena_Victory",                 {},                            All,    RoomHost},
    {"Arena_Defeat",                  {},                            All,    RoomHost},
    // A singer's own client may give up its own team; the handler takes the first verdict in GameStart.
    {"Arena_PVPLose",                 {Int},                         All,    OwnTeamUnlessMaster},
    // A member that has the stage's verdict reports no more hits; it follows its last report.
    {"Arena_ReportsClosed",           {},                            All,    AnyMember,    InResult, StagesOnly},
    // Hits, buffs, songs, shields, tips. A hit reported in the fight may still arrive after the verdict.
    {"Arena_BeHitted",                {Text, Text, Vector3, Int, Int}, All,  HitReporter,  InFight | InResult},
    // A hit its reporter saw meet a counter stance: source, target, source position, skill id.
    {"Arena_BeCountered",             {Text, Text, Vector3, Int},    All,    HitReporter,  InFight | InResult},
    {"Arena_Chat",                    {Text},                        All,    AnyMember},
    // The capture-point watcher and the capture are the master's.
    {"Arena_RespawnBuffPoint",        {Int, Int},                    All,    RoomHost, InFight},
    {"Arena_ConquestBuffPoint",       {Text, Text},                  All,    RoomHost, InFight},
    // The handlers change only the sender's own fighter.
    {"Arena_AddBuff",                 {Int},                         All,    AnyMember},
    {"Arena_RemoveBuff",              {Int},                         All,    AnyMember},
    {"Arena_SyncSingPower",           {Int, Int},                    All,    OwnTeamUnlessMaster},
    // Looks only: an effect on a singer, the song's end for one team; any client that sees a singer fall
    // sends the latter.
    {"Arena_SingFX",                  {Text, Text},                  All,    AnyMember},
    {"Arena_StopSong",                {Int},                         All,    AnyMember},
    // Bought from the server by any member, in stages only.
    {"Arena_ReviveInBattle",          {},                            All,    AnyMember,    InFight, StagesOnly},
    {"Arena_OutOfGame",               {Text},                        All,    OwnFighter,   InFight | InResult},
    {"Arena_ShieldBreak",             {Text},                        All,    RoomHost},
    {"Arena_ShowTip",                 {Bool, Text, Text},            All,    RoomHost},
    {"Arena_EventBuff",               {Byte, Int, Int},              All,    RoomHost},
    // The stage script's own calls.
    {"Arena_AddEventQueueTimer",      {Float, Int, Int},             All,    RoomHost},
    {"Arena_ActiveEvent",             {Int},                         Others, RoomHost},
    {"Arena_OpenEvent",               {Int},                         Others, RoomHost},
    {"Arena_CloseEvent",              {Int, Bool},                   Others, RoomHost},
};
// clang-format on

// A call name as a template argument.
template <size_t N>
struct Name {
    char text[N]{};
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

constexpr int IndexOf(std::string_view name) {
    for (size_t i = 0; i < std::size(kCalls); ++i)
        if (kCalls[i].name == name) return static_cast<int>(i);
    return -1;
}

template <Name N>
constexpr const Call& Declared() {
    constexpr int index = IndexOf(N.view());
    static_assert(index >= 0, "not a battle call");
    return kCalls[index];
}

template <typename T>
inline constexpr bool kKindKnown = false;
template <typename T>
constexpr Kind KindOf();
#define ARENA_CALL_KIND(T, K)                   \
    template <>                                 \
    inline constexpr bool kKindKnown<T> = true; \
    template <>                          \
    constexpr Kind KindOf<T>() {         \
        return K;                        \
    }
ARENA_CALL_KIND(int32_t, Int)
ARENA_CALL_KIND(float, Float)
ARENA_CALL_KIND(bool, Bool)
ARENA_CALL_KIND(uint8_t, Byte)
ARENA_CALL_KIND(std::string, Text)
ARENA_CALL_KIND(const char*, Text)
ARENA_CALL_KIND(std::vector<std::string>, TextArray)
ARENA_CALL_KIND(platform::Vector3, Vector3)
#undef ARENA_CALL_KIND

template <typename... A>
constexpr bool Matches(const Call& call) {
    if (sizeof...(A) != call.args.count) return false;
    size_t i = 0;
    bool ok = true;
    ((ok = ok && kKindKnown<std::decay_t<A>> && KindOf<std::decay_t<A>>() == call.args.kind[i++]), ...);
    return ok;
}

// The sender rule of the declaration, on the raw arguments (already of the declared kinds).
bool SenderAllowed(const Call& call, const platform::net::RemoteCall& received);
// Why the call may not be taken now (the match state or the room's kind), or null.
const char* NotNow(const Call& call);
// The shared view takes calls from every member; the master-only calls only from the master client.
void ConfigureView(platform::net::SyncedView& view);

template <Name N, typename C, typename Method, typename... Args, size_t... I>
void Receive(C& component, Method handler, const platform::net::RemoteCall& received, std::tuple<Args...>*,
             std::index_sequence<I...>) {
    std::tuple<std::decay_t<Args>...> values;
    if (!received.Read(std::get<I>(values)...))
        return received.Refuse("its arguments lack the declared kinds");
    if (!SenderAllowed(Declared<N>(), received)) return received.Refuse("that sender may not send it");
    if (const char* why = NotNow(Declared<N>())) return received.Refuse(why);
    (component.*handler)(std::move(std::get<I>(values))..., received.Info());
}

template <typename F>
struct HandlerOf;
template <typename C, typename... P>
struct HandlerOf<void (C::*)(P...)> {
    using Class = C;
    using Params = std::tuple<P...>;
};

template <Name N, typename C, typename Params, size_t... I>
void BindImpl(platform::OperationTable& ops, auto handler, std::index_sequence<I...>) {
    using Last = std::tuple_element_t<sizeof...(I), Params>;
    static_assert(std::is_same_v<Last, const platform::net::MessageInfo&>,
                  "a battle call handler ends with const MessageInfo&");
    static_assert(Matches<std::tuple_element_t<I, Params>...>(Declared<N>()),
                  "the handler's parameters differ from the call's declared arguments");
    using Method = void (C::*)(std::tuple_element_t<I, Params>..., const platform::net::MessageInfo&);
    Method method = handler;
    ops.AddFunction(std::string(N.view()), [method](platform::Component& c, const std::any& arg) {
        if (const auto* received = std::any_cast<platform::net::RemoteCall>(&arg))
            Receive<N, C>(static_cast<C&>(c), method, *received,
                          static_cast<std::tuple<std::tuple_element_t<I, Params>...>*>(nullptr),
                          std::index_sequence<I...>{});
        else
            platform::Log::Warning(std::string("Battle call \"") + std::string(N.view()) +
                                   "\" reached without a remote call; ignored");
    });
}

}  // namespace arena_calls

namespace ArenaCalls {

using arena_calls::Name;

// Makes the declared call N's handler: `handler` takes the call's arguments in order, then the
// message information.
template <Name N, typename H>
void Bind(platform::OperationTable& ops, H handler) {
    using Traits = arena_calls::HandlerOf<H>;
    constexpr size_t count = std::tuple_size_v<typename Traits::Params>;
    static_assert(count >= 1, "a battle call handler ends with const MessageInfo&");
    arena_calls::BindImpl<N, typename Traits::Class, typename Traits::Params>(
        ops, handler, std::make_index_sequence<count - 1>{});
}

// Sends the declared call N through the view on `from`'s object, to its declared target.
template <Name N, typename... A>
bool Send(const platform::Component& from, const A&... args) {
    static_assert(arena_calls::Matches<A...>(arena_calls::Declared<N>()),
                  "the arguments differ from the call's declared arguments");
    auto* view = from.Object().GetComponent<platform::net::SyncedView>();
    if (!view) {
        platform::Log::Error(std::string("Battle call \"") + std::string(N.view()) + "\": no network view");
        return false;
    }
    static const std::string name(N.view());
    return view->RPC(name, arena_calls::Declared<N>().target, args...);
}

inline void ConfigureView(platform::net::SyncedView& view) {
    arena_calls::ConfigureView(view);
}

}  // namespace ArenaCalls
